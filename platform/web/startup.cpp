// The browser's start-up and shut-down: SDL (the SDL 1.2 layer of
// libs/sdl12web), the screen, and the images and fonts every target loads.
#include "platform.h"

#include <SDL.h>

// Nothing runs beside SDL in a page.
void StopTarget() {}

// A page is closed by the browser, which ends everything at once.
int CloseRequestWaiting()
{
    return 0;
}

// The page hands the game its controllers itself (BrickfallPad), whole.
unsigned PollPads()
{
    return 0;
}

unsigned ControllerButtonPart(int)
{
    return 0;
}

// The page sizes the canvas to the window itself.
int TendScreen()
{
    return 0;
}

int StartUp()
{
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) != 0)
        return SdlInitFailed();
    if (OpenGameScreen() == nullptr)
        return ScreenFailed();
    return FinishStartUp();
}
