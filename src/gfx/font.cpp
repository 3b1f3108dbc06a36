/*
 * Loads bitmap fonts whose glyphs are marked as runs along the image's top row, then measures and
 * draws text with them. FontScanGlyphs turns the image into a table of glyph rectangles indexed by
 * byte value and sets the colour key, and every measuring, drawing and rendering function reads
 * that table. Functions without a font argument use a module-wide current font, which FontLoad,
 * FontFromSurface and FontSetCurrent replace, so loading a font also makes it current. The printf
 * forms format into one shared static buffer, so each text is drawn before the next call
 * overwrites it.
 */
#include "gfx/font.h"
#include "gfx/font_test_api.h"

#include "gfx/image.h"
#include "gfx/pixel.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Used by every function without a font parameter and dereferenced unchecked, so a font must be
// loaded or set before any of them is called.
static FontInfo* currentFont = nullptr;
// Shared by the whole FontPrint family: printing must not allocate per frame.
static char printBuffer[1024];

// The values are narrowed into SDL_Rect's 16-bit fields.
static SDL_Rect MakeRect(int x, int y, int w, int h)
{
    SDL_Rect rect;
    rect.x = static_cast<Sint16>(x);
    rect.y = static_cast<Sint16>(y);
    rect.w = static_cast<Uint16>(w);
    rect.h = static_cast<Uint16>(h);
    return rect;
}

// ---------------------------------------------------------------- loading

static void FontScanGlyphs(FontInfo* font)
{
    // The top row is a ruler: pixel (0, 0) gives the gap colour, and each run of any other colour
    // is one glyph, numbered in order from 33 ('!'). Rectangles start at row 1 so the ruler is not
    // drawn, and their height is the whole surface's, which drawing cuts to font->height. Codes
    // with no run keep the zeroed rectangle from calloc and draw nothing.
    SDL_Surface* surface = font->surface;
    const int width = surface->w;
    const int height = surface->h;

    LockSurfaceIfNeeded(surface);

    const Uint32 marker = GetPixel(surface, 0, 0);
    int x = 0;
    // Codes run from 33 to 255, so at most 223 runs are read and any further runs are ignored.
    int code = 33;
    // A run starting in the last column is never recorded.
    while (x < width - 1 && code <= 255) {
        // Gap columns are skipped one at a time; two glyphs with no gap column between them merge
        // into one run, whatever their colours.
        if (GetPixel(surface, x, 0) == marker) {
            x += 1;
            continue;
        }
        const int start = x;
        // An unclosed run reads one column past the edge (a harmless
        // "x too big" line) and ends there whatever comes back.
        while (GetPixel(surface, x, 0) != marker && x < width) {
            x += 1;
        }
        // A run over columns 3 to 7 stops with x at 8, giving a rectangle at x 3 of width 5.
        font->glyphs[code] = MakeRect(start, 1, x - start, height);
        code += 1;
    }

    // The space has no run: it is as wide as '!' and is never drawn.
    font->glyphs[32] = MakeRect(0, 0, font->glyphs[33].w, height);
    // The height counts the ruler row too; FontSetHeight can lower it.
    font->height = height;

    // The bottom-left pixel is taken as the transparent background; FontRecolor and
    // FontRenderToSurfaceWith read the same pixel for their keys.
    const Uint32 key = GetPixel(surface, 0, height - 1);
    SDL_SetColorKey(surface, SDL_SRCCOLORKEY, key);

    UnlockSurfaceIfNeeded(surface);
}

FontInfo* FontLoad(const char* path)
{
    // calloc zeroes the glyph table, so codes 0 to 31 and any code without a run have zero width.
    // The caller owns the result and releases it with FontFree.
    FontInfo* font = static_cast<FontInfo*>(calloc(1, sizeof(FontInfo)));
    if (font == nullptr) {
        return nullptr;
    }
    SDL_Surface* image = ImageLoad(path);
    if (image == nullptr) {
        free(font);
        return nullptr;
    }
    font->surface = image;
    FontScanGlyphs(font);
    FontSetCurrent(font);
    return font;
}

// The surface is taken over: its colour key is set here and FontFree frees it with the record. On
// allocation failure it stays with the caller.
FontInfo* FontFromSurface(SDL_Surface* surface)
{
    FontInfo* font = static_cast<FontInfo*>(calloc(1, sizeof(FontInfo)));
    if (font == nullptr) {
        return nullptr;
    }
    font->surface = surface;
    FontScanGlyphs(font);
    FontSetCurrent(font);
    return font;
}

// The current font pointer is left as it is, so a freed current font must be replaced before the
// functions without a font argument run again.
void FontFree(FontInfo* font)
{
    SDL_FreeSurface(font->surface);
    free(font);
}

// Truncating scale by factor/255: a value of 200 with a factor of 128 gives 25600 / 255 = 100; a
// factor of 255 keeps the value and 0 gives 0.
static Uint8 ScaleChannel(Uint8 value, Uint8 factor)
{
    return static_cast<Uint8>(static_cast<int>(value) * static_cast<int>(factor) / 255);
}

// The new font copies the glyph table and height and gets its own surface, in which every non-key
// pixel has its colour channels scaled by red, green and blue and its alpha kept. The source ends
// with the same key it started with.
FontInfo* FontRecolor(FontInfo* font, Uint8 red, Uint8 green, Uint8 blue)
{
    FontInfo* recolored = static_cast<FontInfo*>(calloc(1, sizeof(FontInfo)));
    if (recolored == nullptr) {
        return nullptr;
    }
    recolored->height = font->height;
    memcpy(recolored->glyphs, font->glyphs, sizeof(recolored->glyphs));

    SDL_Surface* source = font->surface;
    // Converting a keyed surface that has an alpha channel clears the alpha
    // of its key pixels, so the copy's key would match no pixel of the
    // source; lift the key for the copy so that it is exact.
    const Uint32 flags = source->flags;
    // Both flags are saved with the old key value, so the source gets them back exactly after the
    // copy.
    const Uint32 keyFlags = flags & (SDL_SRCCOLORKEY | SDL_RLEACCEL);
    const Uint32 sourceKey = source->format->colorkey;
    if (keyFlags & SDL_SRCCOLORKEY) {
        SDL_SetColorKey(source, 0, 0);
    }
    // Same format and flags as the source, so pixel values read from the source can be decoded
    // with the copy's format.
    SDL_Surface* copy = SDL_ConvertSurface(source, source->format, flags);
    if (keyFlags & SDL_SRCCOLORKEY) {
        SDL_SetColorKey(source, keyFlags, sourceKey);
    }
    if (copy == nullptr) {
        free(recolored);
        return nullptr;
    }

    LockSurfaceIfNeeded(copy);
    LockSurfaceIfNeeded(source);

    // The conversion ran without a key, so this bottom-left pixel holds the same value as the
    // source's; pixels equal to it stay as copied.
    const Uint32 key = GetPixel(copy, 0, copy->h - 1);
    for (int x = 0; x < source->w; x++) {
        for (int y = 0; y < source->h; y++) {
            const Uint32 pixel = GetPixel(source, x, y);
            if (pixel == key) {
                continue;
            }
            Uint8 r = 0;
            Uint8 g = 0;
            Uint8 b = 0;
            Uint8 a = 0;
            SDL_GetRGBA(pixel, copy->format, &r, &g, &b, &a);
            const Uint32 mapped =
                SDL_MapRGBA(copy->format, ScaleChannel(r, red), ScaleChannel(g, green), ScaleChannel(b, blue), a);
            PutPixel(copy, x, y, mapped);
        }
    }

    UnlockSurfaceIfNeeded(copy);
    UnlockSurfaceIfNeeded(source);

    // Keyed on the unchanged background, so the recoloured glyphs blit with the same transparency
    // as the original font.
    SDL_SetColorKey(copy, SDL_SRCCOLORKEY, key);
    recolored->surface = copy;
    return recolored;
}

// ---------------------------------------------------------------- current font and metrics

void FontSetCurrent(FontInfo* font)
{
    currentFont = font;
}

FontInfo* FontCurrent()
{
    return currentFont;
}

int FontHeight(FontInfo* font)
{
    return font->height;
}

// Negative heights are ignored. Drawing only ever cuts glyph rectangles down to this height, so a
// larger value does not change drawn glyphs, but it does make FontRenderToSurfaceWith's surfaces
// taller.
void FontSetHeight(FontInfo* font, int height)
{
    if (height >= 0) {
        font->height = height;
    }
}

// The code indexes the glyph table unchecked, so it must be a byte value, as the text functions
// pass it.
int FontGlyphWidth(FontInfo* font, int code)
{
    return font->glyphs[code].w;
}

int FontTextWidthWith(FontInfo* font, const char* text)
{
    // The space's glyph already carries the width of '!'.
    int width = 0;
    // Bytes are read as unsigned, so characters above 127 index slots 128 to 255 and never a
    // negative one.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; p++) {
        width += FontGlyphWidth(font, *p);
    }
    return width;
}

int FontTextWidth(const char* text)
{
    return FontTextWidthWith(currentFont, text);
}

// Only the byte ' ' counts, the same byte FontDrawJustifiedWith splits on with strchr; tabs stay
// part of a word.
int CountSpaces(const char* text)
{
    int count = 0;
    for (const char* p = text; *p != 0; p++) {
        if (*p == ' ') {
            count += 1;
        }
    }
    return count;
}

// ---------------------------------------------------------------- drawing

static int FontDrawCharWith(SDL_Surface* dest, FontInfo* font, int x, int y, int code)
{
    // Cut to font->height so that FontSetHeight can shorten what is drawn.
    SDL_Rect source = font->glyphs[code];
    if (source.h > font->height) {
        source.h = static_cast<Uint16>(font->height);
    }
    // SDL_UpperBlit reads only the target's position and writes the clipped area back into it, so
    // a zero size is enough.
    SDL_Rect target = MakeRect(x, y, 0, 0);
    // The space's rectangle starts at (0, 0) and would copy ruler pixels, so the space is never
    // blitted and only moves the pen.
    if (code != ' ') {
        SDL_UpperBlit(font->surface, &source, dest, &target);
    }
    // The table's width, not the clipped one, so the pen keeps moving off-screen.
    return font->glyphs[code].w;
}

int FontDrawChar(SDL_Surface* dest, int x, int y, int code)
{
    return FontDrawCharWith(dest, currentFont, x, y, code);
}

void FontDrawTextWith(SDL_Surface* dest, FontInfo* font, int x, int y, const char* text)
{
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; p++) {
        x += FontDrawCharWith(dest, font, x, y, *p);
    }
}

void FontDrawText(SDL_Surface* dest, int x, int y, const char* text)
{
    FontDrawTextWith(dest, currentFont, x, y, text);
}

void FontDrawLeftWith(SDL_Surface* dest, FontInfo* font, int y, const char* text)
{
    FontDrawTextWith(dest, font, 0, y, text);
}

void FontDrawLeft(SDL_Surface* dest, int y, const char* text)
{
    FontDrawLeftWith(dest, currentFont, y, text);
}

void FontDrawCenteredWith(SDL_Surface* dest, FontInfo* font, int y, const char* text)
{
    // Halved separately: 640 and 101 give 270, not 269.
    const int width = FontTextWidthWith(font, text);
    FontDrawTextWith(dest, font, dest->w / 2 - width / 2, y, text);
}

void FontDrawCentered(SDL_Surface* dest, int y, const char* text)
{
    FontDrawCenteredWith(dest, currentFont, y, text);
}

void FontDrawRightWith(SDL_Surface* dest, FontInfo* font, int y, const char* text)
{
    // Ends one column short of the edge.
    const int width = FontTextWidthWith(font, text);
    FontDrawTextWith(dest, font, dest->w - width - 1, y, text);
}

void FontDrawRight(SDL_Surface* dest, int y, const char* text)
{
    FontDrawRightWith(dest, currentFont, y, text);
}

// Draws length bytes of text at (x, y); false when no buffer could be had.
static bool DrawWord(SDL_Surface* dest, FontInfo* font, int x, int y, const char* text, size_t length, int* width)
{
    // A zeroed copy of length bytes gives a terminated word without writing into text, which may
    // be the shared print buffer; the width is measured from the same copy.
    char* word = static_cast<char*>(calloc(length + 1, 1));
    if (word == nullptr) {
        return false;
    }
    memcpy(word, text, length);
    FontDrawTextWith(dest, font, x, y, word);
    if (width != nullptr) {
        *width = FontTextWidthWith(font, word);
    }
    free(word);
    return true;
}

void FontDrawJustifiedWith(SDL_Surface* dest, FontInfo* font, int y, const char* text)
{
    // With no spaces, or no room left to spread, the text is drawn left-aligned as it is.
    const int spaces = CountSpaces(text);
    if (spaces == 0) {
        FontDrawTextWith(dest, font, 0, y, text);
        return;
    }
    // The slack up to one column short of the right edge, as in FontDrawRightWith.
    const int extra = dest->w - FontTextWidthWith(font, text) - 1;
    if (extra <= 0) {
        FontDrawTextWith(dest, font, 0, y, text);
        return;
    }

    // For 50 spare pixels over 4 spaces, rem is 2 and per is 12; the first three gaps get 13 and
    // the last 12, adding 51 in all.
    int rem = extra % spaces;
    const int per = (extra - rem) / spaces;
    const int spaceWidth = FontGlyphWidth(font, ' ');

    int x = 0;
    const char* word = text;
    for (int i = 0; i < spaces; i++) {
        // Each of the spaces counted above is found in turn, so end is never null inside the loop;
        // two spaces in a row give an empty word that still gets a full gap.
        const char* end = strchr(word, ' ');
        int wordWidth = 0;
        // Out of memory: stop here and leave what is drawn.
        if (!DrawWord(dest, font, x, y, word, static_cast<size_t>(end - word), &wordWidth)) {
            return;
        }
        x += wordWidth + per + spaceWidth;
        // rem >= 0, not > 0: the first rem + 1 gaps widen, so the line ends
        // exactly at the surface's right edge.
        if (rem >= 0) {
            x += 1;
            rem -= 1;
        }
        word = end + 1;
    }
    // The text after the last space; its width is not needed, and if no buffer can be had it is
    // simply left undrawn.
    DrawWord(dest, font, x, y, word, strlen(word), nullptr);
}

void FontDrawJustified(SDL_Surface* dest, int y, const char* text)
{
    FontDrawJustifiedWith(dest, currentFont, y, text);
}

// ---------------------------------------------------------------- printf forms

static const char* FormatText(const char* format, va_list args)
{
    // vsnprintf truncates to 1023 bytes. Each call overwrites the buffer, so the text returned is
    // valid only until the next call.
    vsnprintf(printBuffer, sizeof(printBuffer), format, args);
    printBuffer[sizeof(printBuffer) - 1] = 0;
    return printBuffer;
}

void FontPrint(SDL_Surface* dest, int x, int y, const char* format, ...)
{
    // The arguments are used up by vsnprintf and ended before drawing, since the finished text is
    // already in printBuffer.
    va_list args;
    va_start(args, format);
    const char* text = FormatText(format, args);
    va_end(args);
    FontDrawText(dest, x, y, text);
}

void FontPrintWith(SDL_Surface* dest, FontInfo* font, int x, int y, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const char* text = FormatText(format, args);
    va_end(args);
    FontDrawTextWith(dest, font, x, y, text);
}

void FontPrintLeft(SDL_Surface* dest, int y, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const char* text = FormatText(format, args);
    va_end(args);
    FontDrawLeft(dest, y, text);
}

void FontPrintLeftWith(SDL_Surface* dest, FontInfo* font, int y, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const char* text = FormatText(format, args);
    va_end(args);
    FontDrawLeftWith(dest, font, y, text);
}

void FontPrintCentered(SDL_Surface* dest, int y, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const char* text = FormatText(format, args);
    va_end(args);
    FontDrawCentered(dest, y, text);
}

void FontPrintCenteredWith(SDL_Surface* dest, FontInfo* font, int y, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const char* text = FormatText(format, args);
    va_end(args);
    FontDrawCenteredWith(dest, font, y, text);
}

void FontPrintRight(SDL_Surface* dest, int y, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const char* text = FormatText(format, args);
    va_end(args);
    FontDrawRight(dest, y, text);
}

void FontPrintRightWith(SDL_Surface* dest, FontInfo* font, int y, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const char* text = FormatText(format, args);
    va_end(args);
    FontDrawRightWith(dest, font, y, text);
}

// The text is split into words from printBuffer; DrawWord copies each word, so the buffer is only
// read.
void FontPrintJustified(SDL_Surface* dest, int y, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const char* text = FormatText(format, args);
    va_end(args);
    FontDrawJustified(dest, y, text);
}

void FontPrintJustifiedWith(SDL_Surface* dest, FontInfo* font, int y, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const char* text = FormatText(format, args);
    va_end(args);
    FontDrawJustifiedWith(dest, font, y, text);
}

// ---------------------------------------------------------------- rendering to a surface

SDL_Surface* FontRenderToSurfaceWith(FontInfo* font, const char* text)
{
    SDL_Surface* fontSurface = font->surface;
    const SDL_PixelFormat* format = fontSurface->format;
    // Same depth and colour masks as the font but no alpha mask, sized to the text's width and the
    // font's height. The caller owns the surface.
    SDL_Surface* surface = SDL_CreateRGBSurface(fontSurface->flags, FontTextWidthWith(font, text), FontHeight(font),
                                                format->BitsPerPixel, format->Rmask, format->Gmask, format->Bmask, 0);
    if (surface == nullptr) {
        return nullptr;
    }

    LockSurfaceIfNeeded(fontSurface);
    const Uint32 key = GetPixel(fontSurface, 0, fontSurface->h - 1);
    UnlockSurfaceIfNeeded(fontSurface);

    // Filling with the key first leaves every pixel no glyph covers transparent once the key is
    // set; the glyphs' own key pixels are skipped by the keyed blit, so they stay background too.
    SDL_FillRect(surface, nullptr, key);
    FontDrawTextWith(surface, font, 0, 0, text);
    SDL_SetColorKey(surface, SDL_SRCCOLORKEY, key);
    return surface;
}

SDL_Surface* FontRenderToSurface(const char* text)
{
    return FontRenderToSurfaceWith(currentFont, text);
}
