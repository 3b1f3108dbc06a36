// The screen and every image and font the game draws with, loaded from
// GFX/ relative to the working directory: the part of start-up that every
// target shares.
#include "app/assets.h"
#include "game/bonus.h"
#include "game/flow.h"
#include "game/state.h"
#include "gfx/font.h"
#include "gfx/image.h"
#include "platform.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cstdio>

// *failed becomes 1 after the line saying why, or startUpClosed without one
// when a close request came before the image: a file may take a moment,
// and a dozen of them many.
static SDL_Surface* LoadImage(const char* file, int* failed)
{
    if (*failed)
        return nullptr;
    if (CloseRequestWaiting()) {
        *failed = startUpClosed;
        return nullptr;
    }
    char path[256];
    snprintf(path, sizeof path, "GFX/%s", file);
    SDL_Surface* image = ImageLoad(path);
    if (!image) {
        printf("Unable to load %s: %s\n", path, IMG_GetError());
        *failed = 1;
    }
    return image;
}

int LoadAssets()
{
    int failed = 0;
    assets.blockFont = LoadImage("64font.png", &failed);
    assets.titleImage = LoadImage("VALIKKO.png", &failed);
    assets.panelImage = LoadImage("IKKUNA.png", &failed);
    assets.brickImages[0] = LoadImage("B0.png", &failed);
    assets.brickImages[1] = LoadImage("B1.png", &failed);
    assets.brickImages[2] = LoadImage("B2.png", &failed);
    assets.brickImages[3] = LoadImage("B3.png", &failed);
    assets.brickImages[4] = LoadImage("B4.png", &failed);
    assets.batImage = LoadImage("MAILA.png", &failed);
    assets.ballImage = LoadImage("PALLO.png", &failed);
    assets.backgroundImage = LoadImage("TAUSTA.png", &failed);
    assets.brickLayer = LoadImage("TAUSTA.png", &failed);
    assets.wallImage = LoadImage("ALAKIMP.png", &failed);
    if (failed)
        return failed;
    if (CloseRequestWaiting())
        return startUpClosed;

    assets.hudFontAsLoaded = FontLoad("GFX/parafont.png");
    if (!assets.hudFontAsLoaded) {
        printf("Unable to load GFX/parafont.png: %s\n", IMG_GetError());
        return 1;
    }
    // The white font stays allocated until shut-down; only its red copy is used.
    assets.hudFont = FontRecolor(assets.hudFontAsLoaded, 255, 0, 0);
    if (!assets.hudFont) {
        printf("Unable to load GFX/parafont.png: %s\n", SDL_GetError());
        return 1;
    }
    FontSetCurrent(assets.hudFont);

    SDL_FillRect(assets.brickLayer, nullptr, 0);
    SDL_SetColorKey(assets.blockFont, SDL_SRCCOLORKEY, 0);
    SDL_SetColorKey(assets.batImage, SDL_SRCCOLORKEY, 0);
    SDL_SetColorKey(assets.ballImage, SDL_SRCCOLORKEY, 0);
    SDL_SetColorKey(assets.panelImage, SDL_SRCCOLORKEY, 0);
    SDL_SetColorKey(assets.brickImages[0], SDL_SRCCOLORKEY, 0);
    SDL_SetColorKey(assets.brickLayer, SDL_SRCCOLORKEY, 0);
    return 0;
}

SDL_Surface* OpenGameScreen()
{
    assets.screen = SDL_SetVideoMode(gameScreenWidth, gameScreenHeight, gameScreenBits,
                                     SDL_HWSURFACE | SDL_DOUBLEBUF | SDL_FULLSCREEN);
    SDL_WM_SetCaption(gameCaption, "");
    return assets.screen;
}

int SdlInitFailed()
{
    printf("Unable to init SDL: %s\n", SDL_GetError());
    return 1;
}

int ScreenFailed()
{
    printf("%s: %s\n", screenFailure, SDL_GetError());
    return 1;
}

int FinishStartUp()
{
    const int loaded = LoadAssets();
    if (loaded != 0)
        return loaded;
    for (Debris& d : debrisTable) {
        d.x = 0.0f;
        d.y = 0.0f;
    }
    quitRequested = 0;
    return 0;
}

static void FreeImage(SDL_Surface** image)
{
    SDL_FreeSurface(*image);
    *image = nullptr;
}

static void FreeFont(FontInfo** font)
{
    if (*font != nullptr)
        FontFree(*font);
    *font = nullptr;
}

void FreeAssets()
{
    if (FontCurrent() == assets.hudFont || FontCurrent() == assets.hudFontAsLoaded)
        FontSetCurrent(nullptr);
    FreeFont(&assets.hudFont);
    FreeFont(&assets.hudFontAsLoaded);
    FreeImage(&assets.blockFont);
    FreeImage(&assets.titleImage);
    FreeImage(&assets.panelImage);
    for (SDL_Surface*& brick : assets.brickImages)
        FreeImage(&brick);
    FreeImage(&assets.batImage);
    FreeImage(&assets.ballImage);
    FreeImage(&assets.backgroundImage);
    FreeImage(&assets.brickLayer);
    FreeImage(&assets.wallImage);
}

void ShutDown()
{
    // A line start-up printed is out before SDL tears down what may be a
    // broken connection.
    fflush(stdout);
    StopTarget();
    FreeAssets();
    // The video surface belongs to SDL, which frees it on quitting.
    assets.screen = nullptr;
    SDL_Quit();
}
