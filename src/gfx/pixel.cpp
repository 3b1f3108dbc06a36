#include "gfx/pixel.h"

#include <cstddef>
#include <cstdio>

namespace {

const int screenWidth = 640;
const int screenHeight = 400;

Uint8* PixelAddress(SDL_Surface* surface, int x, int y)
{
    return static_cast<Uint8*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch +
           static_cast<ptrdiff_t>(x) * surface->format->BytesPerPixel;
}

bool MustLock(SDL_Surface* surface)
{
    return SDL_MUSTLOCK(surface);
}

}

void LockSurfaceIfNeeded(SDL_Surface* surface)
{
    // A failed lock is ignored: there is nothing sensible to do about it here.
    if (MustLock(surface)) {
        SDL_LockSurface(surface);
    }
}

void UnlockSurfaceIfNeeded(SDL_Surface* surface)
{
    if (MustLock(surface)) {
        SDL_UnlockSurface(surface);
    }
}

Uint32 GetPixel(SDL_Surface* surface, int x, int y)
{
    // Only a diagnostic: the font scan asks for column w at the end of an
    // open glyph run and ignores the answer, so return 0 without reading.
    if (x < 0) {
        puts("x too small in GetPixel!");
        return 0;
    }
    if (x >= surface->w) {
        puts("x too big in GetPixel!");
        return 0;
    }

    const Uint8* p = PixelAddress(surface, x, y);
    switch (surface->format->BytesPerPixel) {
    case 1:
        return *p;
    case 2:
        return *reinterpret_cast<const Uint16*>(p);
    case 3:
        // SDL keeps a three-byte pixel in the machine's byte order, as the
        // first three bytes of a 32-bit word would be on a little-endian
        // machine and the last three on a big-endian one.
        if (SDL_BYTEORDER == SDL_LIL_ENDIAN) {
            return static_cast<Uint32>(p[0] | p[1] << 8 | p[2] << 16);
        }
        return static_cast<Uint32>(p[0] << 16 | p[1] << 8 | p[2]);
    case 4:
        return *reinterpret_cast<const Uint32*>(p);
    default:
        return 0xFFFFFFFFu;
    }
}

void PutPixel(SDL_Surface* surface, int x, int y, Uint32 pixel)
{
    Uint8* p = PixelAddress(surface, x, y);
    switch (surface->format->BytesPerPixel) {
    case 1:
        *p = static_cast<Uint8>(pixel);
        break;
    case 2:
        *reinterpret_cast<Uint16*>(p) = static_cast<Uint16>(pixel);
        break;
    case 3:
        if (SDL_BYTEORDER == SDL_LIL_ENDIAN) {
            p[0] = static_cast<Uint8>(pixel & 0xFF);
            p[1] = static_cast<Uint8>((pixel >> 8) & 0xFF);
            p[2] = static_cast<Uint8>((pixel >> 16) & 0xFF);
        } else {
            p[0] = static_cast<Uint8>((pixel >> 16) & 0xFF);
            p[1] = static_cast<Uint8>((pixel >> 8) & 0xFF);
            p[2] = static_cast<Uint8>(pixel & 0xFF);
        }
        break;
    case 4:
        *reinterpret_cast<Uint32*>(p) = pixel;
        break;
    default:
        break;
    }
}

void PutPixelRGB(SDL_Surface* surface, int x, int y, Uint8 red, Uint8 green, Uint8 blue)
{
    PutPixel(surface, x, y, SDL_MapRGB(surface->format, red, green, blue));
}

void PutPixelClipped(SDL_Surface* surface, int x, int y, Uint8 red, Uint8 green, Uint8 blue)
{
    // Clipped to the screen, not the surface: callers only ever draw on the screen.
    if (x < 0 || x >= screenWidth || y < 0 || y >= screenHeight) {
        return;
    }
    PutPixelRGB(surface, x, y, red, green, blue);
}

void DrawCircle(SDL_Surface* surface, int cx, int cy, int radius, Uint8 red, Uint8 blue, Uint8 green)
{
    int x = 0;
    int y = radius;
    int d = 1 - radius;
    int dE = 3;
    int dSE = 5 - 2 * radius;

    // Do-while so that even a degenerate radius plots its first points.
    do {
        // The conditions keep axis and diagonal points from being plotted twice.
        PutPixelClipped(surface, cx + x, cy + y, red, green, blue);
        if (x != 0) {
            PutPixelClipped(surface, cx - x, cy + y, red, green, blue);
        }
        if (y != 0) {
            PutPixelClipped(surface, cx + x, cy - y, red, green, blue);
        }
        if (x != 0 && y != 0) {
            PutPixelClipped(surface, cx - x, cy - y, red, green, blue);
        }
        if (x != y) {
            PutPixelClipped(surface, cx + y, cy + x, red, green, blue);
            if (x != 0) {
                PutPixelClipped(surface, cx + y, cy - x, red, green, blue);
            }
            if (y != 0) {
                PutPixelClipped(surface, cx - y, cy + x, red, green, blue);
            }
            if (x != 0 && y != 0) {
                PutPixelClipped(surface, cx - y, cy - x, red, green, blue);
            }
        }

        if (d < 0) {
            d += dE;
            dE += 2;
            dSE += 2;
        } else {
            d += dSE;
            dE += 2;
            dSE += 4;
            y -= 1;
        }
        x += 1;
    } while (x <= y);
}
