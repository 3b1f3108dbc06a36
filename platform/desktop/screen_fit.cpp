#include "desktop/screen_fit.h"

#include "platform.h"

#include <SDL.h>
#include <cstdlib>

static const int pictureWidth = gameScreenWidth;
static const int pictureHeight = gameScreenHeight;

int ScaleIsWhole(int screenWidth, int screenHeight)
{
    if (screenWidth < pictureWidth || screenHeight < pictureHeight)
        return 0;
    // The scale is the smaller of the two ratios; the side that sets it must
    // be a whole multiple of the picture's.
    if (screenWidth * pictureHeight <= screenHeight * pictureWidth)
        return screenWidth % pictureWidth == 0;
    return screenHeight % pictureHeight == 0;
}

// Linear filtering smears every edge at a whole scale, where nearest is
// exact, and it costs more. The desktop's size is what sdl12-compat scales
// the full-screen picture to, and it is known only once SDL is initialised;
// but sdl12-compat reads its own SDL12COMPAT_SCALE_METHOD in SDL_Init and
// then hands SDL 2 its filter as a hint of normal priority, which SDL 2's
// environment variable of the same name outweighs. So the choice goes there,
// unless the player chose either.
void ChooseScaleMethod()
{
    const char* chosen = getenv("SDL12COMPAT_SCALE_METHOD");
    if (chosen != nullptr && chosen[0] != '\0')
        return;
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (info == nullptr || info->current_w <= 0 || info->current_h <= 0)
        return;
    setenv("SDL_RENDER_SCALE_QUALITY", ScaleIsWhole(info->current_w, info->current_h) ? "nearest" : "linear", 0);
}
