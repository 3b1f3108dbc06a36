// Not for the game: the rest of the font engine, which only the tests call
// to pin its behaviour down. Game code includes gfx/font.h alone.
#pragma once
#include "gfx/font.h"

int FontHeight(FontInfo* font);
void FontSetHeight(FontInfo* font, int height);

// Drawing and measuring; the plain forms use the current font.
int FontDrawChar(SDL_Surface* dest, int x, int y, int code);
void FontDrawText(SDL_Surface* dest, int x, int y, const char* text);
void FontDrawTextWith(SDL_Surface* dest, FontInfo* font, int x, int y, const char* text);
int FontTextWidth(const char* text);
int CountSpaces(const char* text);

void FontDrawLeft(SDL_Surface* dest, int y, const char* text);
void FontDrawLeftWith(SDL_Surface* dest, FontInfo* font, int y, const char* text);
void FontDrawCentered(SDL_Surface* dest, int y, const char* text);
void FontDrawCenteredWith(SDL_Surface* dest, FontInfo* font, int y, const char* text);
void FontDrawRight(SDL_Surface* dest, int y, const char* text);
void FontDrawRightWith(SDL_Surface* dest, FontInfo* font, int y, const char* text);
void FontDrawJustified(SDL_Surface* dest, int y, const char* text);
void FontDrawJustifiedWith(SDL_Surface* dest, FontInfo* font, int y, const char* text);

// printf-style forms on the current font, sharing the game's buffer.
void FontPrint(SDL_Surface* dest, int x, int y, const char* format, ...);
void FontPrintLeft(SDL_Surface* dest, int y, const char* format, ...);
void FontPrintCentered(SDL_Surface* dest, int y, const char* format, ...);
void FontPrintRight(SDL_Surface* dest, int y, const char* format, ...);
void FontPrintJustified(SDL_Surface* dest, int y, const char* format, ...);

SDL_Surface* FontRenderToSurface(const char* text);
