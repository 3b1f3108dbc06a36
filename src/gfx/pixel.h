// Single-pixel access on surfaces of 1 to 4 bytes per pixel, and a circle.
// None of these lock: the caller locks once around a whole batch.
#pragma once
#include <SDL.h>

void LockSurfaceIfNeeded(SDL_Surface* surface);
void UnlockSurfaceIfNeeded(SDL_Surface* surface);

Uint32 GetPixel(SDL_Surface* surface, int x, int y);
void PutPixel(SDL_Surface* surface, int x, int y, Uint32 pixel);
void PutPixelRGB(SDL_Surface* surface, int x, int y, Uint8 red, Uint8 green, Uint8 blue);
// Clipped to the 640x400 screen area, not to the surface's own size.
void PutPixelClipped(SDL_Surface* surface, int x, int y, Uint8 red, Uint8 green, Uint8 blue);
// Note the colour order: blue comes before green.
void DrawCircle(SDL_Surface* surface, int cx, int cy, int radius, Uint8 red, Uint8 blue, Uint8 green);
