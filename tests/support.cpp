/*
 * Gives the tests one game start-up per process, a reset world, a way to drive the main loop and
 * inject keys, and pixel reads and comparisons at any surface depth. The image checks build on
 * each other: ShowsBlockText finds each character's cell and calls ShowsCell, which reads raw
 * values through ReadValue, while SameRegion compares colours through ReadRGB.
 */
#include "support.h"
#include "autopilot_player.h"

#include "app/clock.h"
#include "app/main_loop.h"
#include "platform.h"
#include "game/bonus.h"
#include "game/levels.h"
#include "game/state.h"
#include "screens/block_font.h"
#include "screens/menu.h"

#include <gtest/gtest.h>
#include <cstddef>
#include <cstring>

// If StartUp fails, the assertion returns before the flag is set, so the next call tries start-up
// again.
void EnsureGameStarted()
{
    static bool started = false;
    if (started)
        return;
    int code = StartUp();
    ASSERT_EQ(code, 0) << "start-up failed: " << SDL_GetError();
    started = true;
}

void StartTestWorld()
{
    EnsureGameStarted();
    AutopilotResetWorld();
}

int RunUntilFrame()
{
    // Passes that only handle an event are run again; the first pass with any other result is
    // returned.
    for (;;) {
        LoopResult r = MainLoopStep();
        if (r != LoopHandledEvent)
            return r;
    }
}

void PushKey(SDLKey key)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

void PushQuit()
{
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

void HoldKey(SDLKey key, bool down)
{
    // Writes straight into the key-state array SDL returns, with no event pushed, so only code
    // that reads that array sees the key held.
    SDL_GetKeyState(nullptr)[key] = down ? 1 : 0;
}

Uint32 ReadValue(SDL_Surface* surface, int x, int y)
{
    if (SDL_MUSTLOCK(surface))
        SDL_LockSurface(surface);
    // The row offset is taken in ptrdiff_t, so y times pitch is not worked out in int.
    Uint8* row = static_cast<Uint8*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch;
    const ptrdiff_t at = 3 * static_cast<ptrdiff_t>(x);
    Uint32 pixel = 0;
    switch (surface->format->BytesPerPixel) {
    case 1:
        pixel = row[x];
        break;
    case 2:
        pixel = reinterpret_cast<Uint16*>(row)[x];
        break;
    case 3:
        // In the machine's byte order, as SDL stores it.
        if (SDL_BYTEORDER == SDL_LIL_ENDIAN)
            pixel = static_cast<Uint32>(row[at] | row[at + 1] << 8 | row[at + 2] << 16);
        else
            pixel = static_cast<Uint32>(row[at] << 16 | row[at + 1] << 8 | row[at + 2]);
        break;
    default:
        pixel = reinterpret_cast<Uint32*>(row)[x];
        break;
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    return pixel;
}

Uint32 ReadRGB(SDL_Surface* surface, int x, int y)
{
    Uint32 pixel = ReadValue(surface, x, y);
    Uint8 r, g, b;
    SDL_GetRGB(pixel, surface->format, &r, &g, &b);
    // Packs the format's channels, so full red comes back as 0xFF0000 whatever the surface depth.
    return static_cast<Uint32>(r << 16 | g << 8 | b);
}

bool SameRegion(SDL_Surface* a, int x, int y, SDL_Surface* b, int bx, int by, int w, int h)
{
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++)
            if (ReadRGB(a, x + i, y + j) != ReadRGB(b, bx + i, by + j))
                return false;
    return true;
}

SDL_Surface* CopyScreen()
{
    return SDL_ConvertSurface(assets.screen, assets.screen->format, SDL_SWSURFACE);
}

bool ShowsCell(SDL_Surface* target, int x, int y, SDL_Surface* image, int sx, int sy, int w, int h)
{
    SDL_PixelFormat* f = target->format;
    // The cell is blitted onto one surface filled with 0 and one with all bits set, both in
    // target's format and palette; a pixel that differs between them is where the colour key let
    // the fill show through.
    SDL_Surface* under[2];
    for (int k = 0; k < 2; k++) {
        under[k] = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask);
        if (f->palette)
            SDL_SetColors(under[k], f->palette->colors, 0, f->palette->ncolors);
        SDL_FillRect(under[k], nullptr, k == 0 ? 0u : 0xFFFFFFFFu);
        SDL_Rect source = { static_cast<Sint16>(sx), static_cast<Sint16>(sy), static_cast<Uint16>(w),
                            static_cast<Uint16>(h) };
        SDL_BlitSurface(image, &source, under[k], nullptr);
    }
    bool same = true;
    int drawn = 0;
    for (int j = 0; j < h && same; j++) {
        for (int i = 0; i < w && same; i++) {
            Uint32 a = ReadValue(under[0], i, j);
            if (a != ReadValue(under[1], i, j))
                continue; // left out by the colour key
            drawn++;
            same = ReadValue(target, x + i, y + j) == a;
        }
    }
    SDL_FreeSurface(under[0]);
    SDL_FreeSurface(under[1]);
    // A cell with no drawn pixel fails, so a cell that is all key colour cannot pass.
    return same && drawn > 0;
}

bool ShowsImage(SDL_Surface* target, int x, int y, SDL_Surface* image)
{
    return ShowsCell(target, x, y, image, 0, 0, image->w, image->h);
}

bool ShowsBlockText(int x, int y, const char* text)
{
    for (int i = 0; text[i]; i++, x += 16) {
        if (text[i] == ' ')
            continue;
        const void* found = memchr(blockFontChars, text[i], sizeof blockFontChars);
        if (!found)
            return false;
        // The character's place k in blockFontChars picks its cell, 32 to a row: k 33 gives (16,
        // 16).
        int k = static_cast<int>(static_cast<const unsigned char*>(found) - blockFontChars);
        if (!ShowsCell(assets.screen, x, y, assets.blockFont, (k % 32) * 16, (k / 32) * 16, 16, 16))
            return false;
    }
    return true;
}

bool UnderEmulation()
{
    // Only whether the variable is set counts; any value, the empty one included, turns it on.
    return getenv("BRICKFALL_UNDER_QEMU") != nullptr;
}
