// sdl12-compat shows SDL 2's joysticks through SDL 1.2's joystick calls and
// events, in one of two ways chosen when the subsystem starts (its setting
// SDL12COMPAT_USE_GAME_CONTROLLERS): each device's own numbering, or, for
// the pads SDL 2's controller database knows, the controller layout, where
// every button has its place (A, B, Back, Start, the D-pad) but a device
// the database lacks is not shown at all. The game asks for the layout only
// when every device is known in it; a player's own setting stands.
//
// In the controller layout sdl12-compat (1.2.60 with SDL 2.26) passes on no
// events at all: SDL 2 makes its controllers' events only once its own
// game-controller subsystem is started, which sdl12-compat does not do and
// an SDL 1.2 program cannot. The state it reports is right, so those
// devices are asked for it once a pass of the loop (PollPads); a device in
// its own numbering comes as events.
//
// SDL 1.2 has no word for a device that goes away: sdl12-compat keeps its
// number and keeps it "opened", but passes on what SDL 2 does when a device
// is removed, which is to release every button and hat and centre every
// axis. Those events let go of whatever the pad was holding, and a polled
// device reads as let go.
#include "desktop/joysticks.h"
#include "desktop/sdl2_pads.h"
#include "app/input.h"
#include "platform.h"

#include <SDL.h>
#include <cstdlib>
#include <cstring>

// The devices opened in the controller layout, which are polled.
static SDL_Joystick* polledPads[maxPads];

// Where SDL 2's controller layout puts the parts (its button numbers, which
// sdl12-compat passes on as SDL 1.2's). A poll reads the first
// controllerButtons buttons.
constexpr int controllerSouth = 0;
constexpr int controllerEast = 1;
constexpr int controllerBack = 4;
constexpr int controllerStart = 6;
constexpr int controllerDpadLeft = 13;
constexpr int controllerDpadRight = 14;
static_assert(controllerDpadRight < controllerButtons, "a part beyond the buttons a poll reads");

unsigned ControllerButtonPart(int button)
{
    switch (button) {
    case controllerSouth:
        return padSouth;
    case controllerEast:
        return padEast;
    case controllerBack:
        return padBack;
    case controllerStart:
        return padStart;
    case controllerDpadLeft:
        return padDpadLeft;
    case controllerDpadRight:
        return padDpadRight;
    default:
        return 0;
    }
}

static const char* const layoutSetting = "SDL12COMPAT_USE_GAME_CONTROLLERS";

static int StartWithLayout(const char* useControllers)
{
    setenv(layoutSetting, useControllers, 1);
    return SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
}

// The layout every device is opened in, as the game's inputs have it.
static PadLayout openedLayout = padLayoutPlain;

static void SetLayouts(PadLayout layout)
{
    openedLayout = layout;
    for (int pad = 0; pad < maxPads; pad++)
        SetPadLayout(pad, layout);
}

void StartJoysticks()
{
    SetLayouts(padLayoutPlain);
    for (SDL_Joystick*& joystick : polledPads)
        joystick = nullptr;
    // Beneath sdl12-compat, SDL 2 itself, which hears of devices plugged in
    // at any time and reads each by its own layout (sdl2_pads.cpp).
    if (StartSdl2Pads())
        return;
    const char* chosen = getenv(layoutSetting);
    if (chosen != nullptr && chosen[0] != '\0') {
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
            return;
        SetLayouts(strcmp(chosen, "0") == 0 ? padLayoutPlain : padLayoutController);
    } else {
        // Every device first, each in its own numbering; the controller
        // layout only if it shows them all.
        if (!StartWithLayout("0")) {
            unsetenv(layoutSetting);
            return;
        }
        const int devices = SDL_NumJoysticks();
        if (devices > 0) {
            SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
            if (StartWithLayout("1") && SDL_NumJoysticks() == devices) {
                SetLayouts(padLayoutController);
            } else {
                SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
                StartWithLayout("0");
            }
        }
        unsetenv(layoutSetting);
    }
    for (int i = 0; i < SDL_NumJoysticks(); i++) {
        SDL_Joystick* joystick = SDL_JoystickOpen(i);
        if (i < maxPads && openedLayout == padLayoutController)
            polledPads[i] = joystick;
    }
}

unsigned PollPads()
{
    if (Sdl2PadsStarted())
        return PollSdl2Pads();
    unsigned pressed = 0;
    int updated = 0;
    for (int i = 0; i < maxPads; i++) {
        SDL_Joystick* joystick = polledPads[i];
        if (joystick == nullptr)
            continue;
        if (!updated)
            SDL_JoystickUpdate();
        updated = 1;
        unsigned parts = 0;
        for (int button = 0; button < controllerButtons; button++)
            if (SDL_JoystickGetButton(joystick, button) != 0)
                parts |= PadPartOfButton(padLayoutController, button);
        pressed |= SetPad(i, parts, SDL_JoystickGetAxis(joystick, 0));
    }
    return pressed;
}
