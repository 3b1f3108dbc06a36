#include "windows/screen_fit.h"

#include "platform.h"

#include <sdl12_windows.h>

int ScaleIsWhole(int screenWidth, int screenHeight)
{
    if (screenWidth < gameScreenWidth || screenHeight < gameScreenHeight)
        return 0;
    // The scale is the smaller of the two ratios; the side that sets it must
    // be a whole multiple of the picture's.
    if (screenWidth * gameScreenHeight <= screenHeight * gameScreenWidth)
        return screenWidth % gameScreenWidth == 0;
    return screenHeight % gameScreenHeight == 0;
}

// Linear filtering smears every edge at a whole scale, where nearest is
// exact.
void ChooseScaleMethodFor(int screenWidth, int screenHeight)
{
    SDL12_SetSmoothScaling(!ScaleIsWhole(screenWidth, screenHeight));
}
