#include "desktop/screen_fit.h"

#include "platform.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
static char chosenHere[8] = ""; // what the game itself put there

static int PlayerChose(const char* name)
{
    const char* chosen = getenv(name);
    return chosen != nullptr && chosen[0] != '\0';
}

// The filter in SDL_RENDER_SCALE_QUALITY is still the one the game chose.
static int OwnChoiceStands()
{
    const char* quality = getenv("SDL_RENDER_SCALE_QUALITY");
    return chosenHere[0] != '\0' && quality != nullptr && strcmp(quality, chosenHere) == 0;
}

static void SetQuality(const char* quality)
{
    snprintf(chosenHere, sizeof chosenHere, "%s", quality);
    setenv("SDL_RENDER_SCALE_QUALITY", quality, 1);
}

void ChooseScaleMethod()
{
    if (PlayerChose("SDL12COMPAT_SCALE_METHOD") || (PlayerChose("SDL_RENDER_SCALE_QUALITY") && !OwnChoiceStands())) {
        chosenHere[0] = '\0';
        return;
    }
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (info == nullptr || info->current_w <= 0 || info->current_h <= 0)
        return;
    SetQuality(ScaleIsWhole(info->current_w, info->current_h) ? "nearest" : "linear");
}

// SDL 2 reads the filter when a texture is made, and sdl12-compat makes the
// one it draws the picture through in SDL_SetVideoMode (which keeps the
// window and the renderer); so a new filter takes a new video mode.
int ChooseScaleMethodFor(int screenWidth, int screenHeight)
{
    if (!OwnChoiceStands())
        return 0;
    const char* wanted = ScaleIsWhole(screenWidth, screenHeight) ? "nearest" : "linear";
    if (strcmp(chosenHere, wanted) == 0)
        return 0;
    SetQuality(wanted);
    return 1;
}
