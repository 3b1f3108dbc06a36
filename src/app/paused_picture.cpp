#include "app/paused_picture.h"
#include "game/state.h"

// A copy rather than the screen itself: setting the video mode again for a
// new screen size may hand back a cleared surface.
static SDL_Surface* pausedPicture = nullptr;

void KeepPausedPicture()
{
    if (assets.screen == nullptr)
        return;
    if (pausedPicture != nullptr && (pausedPicture->w != assets.screen->w || pausedPicture->h != assets.screen->h ||
                                     pausedPicture->format->BitsPerPixel != assets.screen->format->BitsPerPixel)) {
        SDL_FreeSurface(pausedPicture);
        pausedPicture = nullptr;
    }
    if (pausedPicture == nullptr)
        pausedPicture = SDL_ConvertSurface(assets.screen, assets.screen->format, SDL_SWSURFACE);
    else
        SDL_BlitSurface(assets.screen, nullptr, pausedPicture, nullptr);
}

void ShowPausedPicture()
{
    if (pausedPicture == nullptr || assets.screen == nullptr)
        return;
    SDL_BlitSurface(pausedPicture, nullptr, assets.screen, nullptr);
    SDL_Flip(assets.screen);
}

int AsksForRepaint(const SDL_Event& event)
{
    return event.type == SDL_VIDEOEXPOSE || event.type == SDL_VIDEORESIZE;
}
