/*
 * Blits a play frame's layers onto assets.screen through BlitAt, which places an image by its
 * top-left corner and narrows coordinates to SDL_Rect's 16-bit fields.
 */
#include "screens/layers.h"
#include "game/state.h"

static void BlitAt(SDL_Surface* image, int x, int y)
{
    SDL_Rect at = { static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0 };
    SDL_BlitSurface(image, nullptr, assets.screen, &at);
}

void BlitBrickLayer()
{
    BlitAt(assets.brickLayer, 0, 0);
}

void DrawSprites()
{
    if (game.wallActive == 1)
        BlitAt(assets.wallImage, 162, 384);
    BlitAt(assets.batImage, game.batX, game.batY);
    BlitAt(assets.ballImage, game.ballX, game.ballY);
}
