// Start-up and shut-down in the web build, in place of the desktop's
// src/app/startup.cpp (whose display handling is X11's): SDL, the video
// mode, and the images and fonts of src/app/assets.cpp.
#include "app/startup.h"
#include "game/state.h"

#include <SDL.h>
#include <cstdio>

void ShutDown()
{
    FreeAssets();
    assets.screen = nullptr;
    SDL_Quit();
}

int StartUp()
{
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) != 0) {
        printf("Unable to init SDL: %s\n", SDL_GetError());
        return 1;
    }
    assets.screen = SDL_SetVideoMode(640, 400, 16, SDL_HWSURFACE | SDL_DOUBLEBUF | SDL_FULLSCREEN);
    SDL_WM_SetCaption("Brickfall - send feedback to the Brickfall team", "");
    if (!assets.screen) {
        printf("Unable to set 640x400 video: %s\n", SDL_GetError());
        return 1;
    }
    return FinishStartUp();
}
