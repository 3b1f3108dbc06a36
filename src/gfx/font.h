// Proportional bitmap fonts. A font image marks its glyphs in its top row:
// pixel (0,0) is the marker colour, and every run of other pixels in row 0
// is one glyph, numbered from '!' upwards. The bottom-left pixel is the
// transparent colour.
#pragma once
#include <SDL.h>

struct FontInfo {
    int height;
    SDL_Surface* surface;
    SDL_Rect glyphs[256];
};

// Loading and lifetime.
FontInfo* FontLoad(const char* path);
FontInfo* FontFromSurface(SDL_Surface* surface);
void FontFree(FontInfo* font);
FontInfo* FontRecolor(FontInfo* font, Uint8 red, Uint8 green, Uint8 blue);

void FontSetCurrent(FontInfo* font);
FontInfo* FontCurrent();

int FontGlyphWidth(FontInfo* font, int code);
int FontTextWidthWith(FontInfo* font, const char* text);

// printf-style forms; all share one 1024-byte buffer, so they are not reentrant.
void FontPrintWith(SDL_Surface* dest, FontInfo* font, int x, int y, const char* format, ...);
void FontPrintLeftWith(SDL_Surface* dest, FontInfo* font, int y, const char* format, ...);
void FontPrintCenteredWith(SDL_Surface* dest, FontInfo* font, int y, const char* format, ...);
void FontPrintRightWith(SDL_Surface* dest, FontInfo* font, int y, const char* format, ...);
void FontPrintJustifiedWith(SDL_Surface* dest, FontInfo* font, int y, const char* format, ...);

// A new colour-keyed surface holding the text; the caller owns it.
SDL_Surface* FontRenderToSurfaceWith(FontInfo* font, const char* text);
