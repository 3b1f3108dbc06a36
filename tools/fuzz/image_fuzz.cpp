// libFuzzer target: arbitrary bytes through the game's whole image path.
#include "image_path.h"

#include <SDL.h>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Only software surfaces are used, but SDL's error state and pixel
    // formats want the library up; the dummy driver needs no display.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RunImagePath(data, size);
    return 0;
}
