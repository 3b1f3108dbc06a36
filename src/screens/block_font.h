// Capital-letter text in fixed 16x16 cells from the block-font sheet.
#pragma once
#include <SDL.h>

// Glyph order of the sheet: cell k is at ((k % 32) * 16, (k / 32) * 16).
extern const unsigned char blockFontChars[64];

void DrawBlockText(int x, int y, const char* text, SDL_Surface* surface);
// The left x that centres a block-font text on the given column.
int BlockTextCenterX(const char* text, int centre);
void DrawBlockTextCentred(const char* text, int centre, int y, SDL_Surface* surface);
