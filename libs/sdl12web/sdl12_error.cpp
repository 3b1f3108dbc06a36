// SDL's last error, which the surfaces, the layer and the image loader all
// set, and the game prints; a file of its own so that none of them depends
// on another for it.
#include "SDL.h"

#include <cstdarg>
#include <cstdio>

static char errorText[256];

int SDL_SetError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(errorText, sizeof errorText, format, args);
    va_end(args);
    return -1;
}

const char* SDL_GetError()
{
    return errorText;
}

void SDL_ClearError()
{
    errorText[0] = '\0';
}
