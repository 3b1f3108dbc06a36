// The Windows target's start-up and shut-down: SDL 1.2 as the layer of
// libs/windows has it over SDL 2, full screen at the monitor's own size,
// the picture scaled and centred, with the game's controllers.
#include "app/input.h"
#include "platform.h"
#include "windows/screen_fit.h"
#include "windows/session_end.h"

#include <sdl12_windows.h>
#include <sdl2_window.h>

// Nothing runs beside SDL here.
void StopTarget() {}

int CloseRequestWaiting()
{
    return SDL12_QuitWaiting();
}

// Where SDL 2's controller layout puts the parts (its button numbers).
constexpr int controllerSouth = 0;
constexpr int controllerEast = 1;
constexpr int controllerBack = 4;
constexpr int controllerStart = 6;
constexpr int controllerDpadLeft = 13;
constexpr int controllerDpadRight = 14;
constexpr int controllerButtons = 15;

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

// SDL 2's devices are asked for their state once a pass, as on the desktop:
// a controller (XInput pads among them) by its layout, another joystick by
// the plain one (its buttons 0 and 1, first axis and hat). One that went
// away reads as let go.
unsigned PollPads()
{
    Sdl2PadsUpdate();
    unsigned pressed = 0;
    for (int pad = 0; pad < maxPads && pad < sdl2MaxPads; pad++) {
        unsigned parts = 0;
        int stickX = 0;
        const Sdl2PadKind kind = Sdl2PadOpen(pad);
        if (kind != sdl2PadNone) {
            const PadLayout layout = kind == sdl2PadController ? padLayoutController : padLayoutPlain;
            SetPadLayout(pad, layout);
            const int buttons = layout == padLayoutController ? controllerButtons : 2;
            for (int button = 0; button < buttons; button++)
                if (Sdl2PadButton(pad, button) != 0)
                    parts |= PadPartOfButton(layout, button);
            if (Sdl2PadHatLeft(pad))
                parts |= padDpadLeft;
            if (Sdl2PadHatRight(pad))
                parts |= padDpadRight;
            stickX = Sdl2PadAxisX(pad);
        }
        pressed |= SetPad(pad, parts, stickX);
    }
    return pressed;
}

// The monitor can change under the game (another resolution, another
// scale): SDL 2 keeps the window over it and the picture centred; the
// filter follows the new size, and a paused game shows its picture again.
int TendScreen()
{
    int width = 0;
    int height = 0;
    if (!SDL12_TakeScreenChange(&width, &height))
        return 0;
    ChooseScaleMethodFor(width, height);
    return 1;
}

int StartUp()
{
    // The program's manifest (brickfall.manifest) makes it aware of each
    // monitor's scale, so that Windows does not blur the picture by scaling
    // the window up; SDL 2's own hint for that fails under wine.
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) != 0)
        return SdlInitFailed();
    int width = 0;
    int height = 0;
    if (SDL12_DesktopSize(&width, &height))
        ChooseScaleMethodFor(width, height);
    if (OpenGameScreen() == nullptr)
        return ScreenFailed();
    WatchSessionEnd();
    return FinishStartUp();
}
