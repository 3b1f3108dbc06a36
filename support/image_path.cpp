#include "image_path.h"

#include "gfx/font.h"
#include "gfx/image.h"

#include <SDL.h>
#include <cstdio>

// Texts that reach every glyph code, the space and the unrecorded ones, and
// lines wide enough to run off a small target in every direction.
static const char* const sampleTexts[] = {
    "",
    " ",
    "Score 0012345  Lives 3",
    "!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~",
    "A  B   C    D",
    "Justified text with a lot of words that will not fit on the line at all",
};

constexpr long maxFontPixels = 1L << 20;

// The target the game would draw on: 16-bit, 565, smaller than most images.
static SDL_Surface* MakeTarget()
{
    return SDL_CreateRGBSurface(SDL_SWSURFACE, 64, 48, 16, 0xF800, 0x07E0, 0x001F, 0);
}

static void Blit(SDL_Surface* image, SDL_Surface* target)
{
    SDL_Rect at = { 5, 3, 0, 0 };
    SDL_BlitSurface(image, nullptr, target, &at);
    // Partly off the top-left corner: clipping on both axes.
    SDL_Rect off = { -7, -5, 0, 0 };
    SDL_BlitSurface(image, nullptr, target, &off);
}

static void UseAsFont(FontInfo* font, SDL_Surface* target)
{
    char allCodes[256];
    for (int code = 1; code < 256; code++)
        allCodes[code - 1] = static_cast<char>(code);
    allCodes[255] = 0;

    int total = 0;
    for (int code = 0; code < 256; code++)
        total += FontGlyphWidth(font, code);
    total += FontTextWidthWith(font, allCodes);
    for (const char* text : sampleTexts) {
        total += FontTextWidthWith(font, text);
        FontPrintWith(target, font, 2, 2, "%s", text);
        FontPrintWith(target, font, -30, target->h - 4, "%s", text);
        FontPrintLeftWith(target, font, 10, "%s", text);
        FontPrintCenteredWith(target, font, 20, "%s", text);
        FontPrintRightWith(target, font, 30, "%s", text);
        FontPrintJustifiedWith(target, font, 40, "%s", text);
    }
    FontPrintWith(target, font, 0, 0, "%s", allCodes);
    FontPrintJustifiedWith(target, font, 1, "%s %d", allCodes, total);
    SDL_Surface* rendered = FontRenderToSurfaceWith(font, sampleTexts[2]);
    if (rendered != nullptr) {
        SDL_BlitSurface(rendered, nullptr, target, nullptr);
        SDL_FreeSurface(rendered);
    }
}

ImagePathResult RunImagePath(const uint8_t* data, size_t size)
{
    ImagePathResult result = {};
    SDL_ClearError();
    SDL_Surface* image = ImageLoadFromMemory(data, size);
    if (image == nullptr) {
        snprintf(result.reason, sizeof result.reason, "%s", SDL_GetError());
        return result;
    }
    result.loaded = 1;
    result.width = image->w;
    result.height = image->h;

    SDL_Surface* target = MakeTarget();
    // The font takes a copy made before any key is set, as the game's own
    // fonts come straight from the file.
    SDL_Surface* copy = SDL_ConvertSurface(image, image->format, SDL_SWSURFACE);
    if (target != nullptr) {
        Blit(image, target);
        SDL_SetColorKey(image, SDL_SRCCOLORKEY, 0);
        Blit(image, target);
    }
    SDL_FreeSurface(image);

    // A font as big as a screen or two is still read; past that the
    // per-pixel recolouring only makes each run take seconds and finds
    // nothing new, so giant images stop after loading and blitting.
    const long pixels = static_cast<long>(result.width) * result.height;
    if (copy != nullptr && pixels > maxFontPixels) {
        SDL_FreeSurface(copy);
        copy = nullptr;
    }
    if (copy != nullptr) {
        // Fonts make themselves current; the caller's current font stays.
        FontInfo* previous = FontCurrent();
        FontInfo* font = FontFromSurface(copy);
        if (font == nullptr) {
            SDL_FreeSurface(copy);
        } else {
            FontInfo* red = FontRecolor(font, 255, 0, 0);
            if (target != nullptr) {
                UseAsFont(font, target);
                if (red != nullptr)
                    UseAsFont(red, target);
            }
            if (red != nullptr)
                FontFree(red);
            FontFree(font);
        }
        FontSetCurrent(previous);
    }
    if (target != nullptr)
        SDL_FreeSurface(target);
    return result;
}
