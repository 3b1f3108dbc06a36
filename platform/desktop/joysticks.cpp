// sdl12-compat shows SDL 2's joysticks through SDL 1.2's joystick calls and
// events, in one of two ways chosen when the subsystem starts (its setting
// SDL12COMPAT_USE_GAME_CONTROLLERS): each device's own numbering, or, for
// the pads SDL 2's controller database knows, the controller layout, where
// every button has its place (A, B, Back, Start, the D-pad) but a device
// the database lacks is not shown at all. The game asks for the layout only
// when every device is known in it; a player's own setting stands.
//
// SDL 1.2 has no word for a device that goes away: sdl12-compat keeps its
// number and keeps it "opened", but passes on what SDL 2 does when a device
// is removed, which is to release every button and hat and centre every
// axis. Those events let go of whatever the pad was holding.
#include "desktop/joysticks.h"
#include "app/input.h"

#include <SDL.h>
#include <cstdlib>
#include <cstring>

static const char* const layoutSetting = "SDL12COMPAT_USE_GAME_CONTROLLERS";

static int StartWithLayout(const char* useControllers)
{
    setenv(layoutSetting, useControllers, 1);
    return SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
}

static void SetLayouts(PadLayout layout)
{
    for (PadLayout& padLayout : padLayouts)
        padLayout = layout;
}

void StartJoysticks()
{
    SetLayouts(padLayoutPlain);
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
    for (int i = 0; i < SDL_NumJoysticks(); i++)
        SDL_JoystickOpen(i);
}
