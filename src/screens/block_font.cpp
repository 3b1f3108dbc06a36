#include "screens/block_font.h"
#include "game/state.h"

#include <cstring>

// One row of the table per row of the font sheet, 16 cells each.
// clang-format off
const unsigned char blockFontChars[64] = {
    '@', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O',
    'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', '[', 0x9C, ']', 0xF5, 0xAB,
    ' ', '!', '"', '#', '$', '%', '&', '\'', '(', ')', '*', '+', ',', '-', '.', '/',
    '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', ':', ';', '<', '=', '>', '?',
};
// clang-format on

void DrawBlockText(int x, int y, const char* text, SDL_Surface* surface)
{
    // A character missing from the sheet repeats the cell before it; a
    // missing first character has no cell before it and draws nothing.
    SDL_Rect cell = { 0, 0, 16, 16 };
    bool haveCell = false;
    for (const char* p = text; *p; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 'a' && c <= 'z')
            c = static_cast<unsigned char>(c - 'a' + 'A');
        const void* found = memchr(blockFontChars, c, sizeof blockFontChars);
        if (found) {
            int k = static_cast<int>(static_cast<const unsigned char*>(found) - blockFontChars);
            cell.x = static_cast<Sint16>((k % 32) * 16);
            cell.y = static_cast<Sint16>((k / 32) * 16);
            haveCell = true;
        }
        if (haveCell) {
            SDL_Rect source = cell;
            SDL_Rect at = { static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0 };
            SDL_BlitSurface(assets.blockFont, &source, surface, &at);
        }
        x += 16;
    }
}

int BlockTextCenterX(const char* text, int centre)
{
    return centre - 8 * static_cast<int>(strlen(text));
}

void DrawBlockTextCentred(const char* text, int centre, int y, SDL_Surface* surface)
{
    DrawBlockText(BlockTextCenterX(text, centre), y, text, surface);
}
