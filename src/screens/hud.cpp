/*
 * Draws the in-game screens from the shared game and assets state: the result panel over the
 * background, the paused note over the last frame, and the heads-up text. ComposePanelLines
 * formats level, lives and score into a PanelLines that both this result panel and the menu's
 * end-of-game panel draw in block text, each centred on its own panel. DrawHud prints with the HUD
 * font instead.
 */
#include "screens/hud.h"
#include "game/state.h"
#include "gfx/font.h"
#include "screens/block_font.h"

#include <cstdio>

// The in-game panel stands three pixels right of the menu's, so its texts
// centre on 323.
constexpr int panelCentre = 323;

// Each 128-byte buffer holds far more than a label plus any int needs, so snprintf never
// truncates; a score of 1234 gives "SCORE 1234".
void ComposePanelLines(PanelLines& lines)
{
    snprintf(lines.level, sizeof lines.level, "LEVEL %d", game.level);
    snprintf(lines.lives, sizeof lines.lives, "LIVES %d", game.lives);
    snprintf(lines.score, sizeof lines.score, "SCORE %d", game.score);
}

void DrawResultPanel()
{
    // The background goes down first from the top-left corner, so the panel and its text sit over
    // it rather than over the last play frame.
    SDL_BlitSurface(assets.backgroundImage, nullptr, assets.screen, nullptr);
    SDL_Rect at = { 163, 100, 0, 0 };
    SDL_BlitSurface(assets.panelImage, nullptr, assets.screen, &at);

    PanelLines lines;
    ComposePanelLines(lines);
    // Only panelResult gives "WELL DONE!"; any other panelState gives "GO FOR IT!".
    DrawBlockText(243, 144, game.panelState == panelResult ? "WELL DONE!" : "GO FOR IT!", assets.screen);
    DrawBlockTextCentred(lines.level, panelCentre, 176, assets.screen);
    DrawBlockTextCentred(lines.lives, panelCentre, 192, assets.screen);
    DrawBlockText(235, 208, "PRESS ENTER", assets.screen);
    DrawBlockTextCentred(lines.score, panelCentre, 240, assets.screen);
}

void DrawPausedNote()
{
    // The band, 208 wide from x 219, is centred on 323 (219 + 104), and its 48 rows from y 176
    // take in both text lines at 184 and 200.
    SDL_Rect band = { 219, 176, 208, 48 };
    SDL_FillRect(assets.screen, &band, 0);
    DrawBlockTextCentred("PAUSED", panelCentre, 184, assets.screen);
    DrawBlockTextCentred("PRESS P", panelCentre, 200, assets.screen);
}

void DrawHud()
{
    char levelText[128];
    char livesText[128];
    char scoreText[128];
    char wallText[128];
    snprintf(levelText, sizeof levelText, "Level: %d", game.level);
    snprintf(livesText, sizeof livesText, "Lives: %d", game.lives);
    snprintf(scoreText, sizeof scoreText, "%d", game.score);
    snprintf(wallText, sizeof wallText, "%d", game.wallTimer);

    // Each composed text is the format itself; none can hold a '%'.
    SDL_Surface* screen = assets.screen;
    FontInfo* font = assets.hudFont;
    FontPrintWith(screen, font, 2, 291, levelText);
    FontPrintWith(screen, font, 2, 319, livesText);
    FontPrintWith(screen, font, 2, 344, "Score:");
    FontPrintWith(screen, font, 2, 369, scoreText);
    FontPrintWith(screen, font, 490, 2, "Bonus:");
    // "Wall", "+10" and "+20" all print at (490, 30), each drawn over the one before, so when
    // several flags are set the last drawn lies on top.
    if (game.wallActive == 1) {
        FontPrintWith(screen, font, 490, 60, wallText);
        FontPrintWith(screen, font, 490, 30, "Wall");
    }
    if (game.bonus10Shown == 1)
        FontPrintWith(screen, font, 490, 30, "+10");
    if (game.bonus20Shown == 1)
        FontPrintWith(screen, font, 490, 30, "+20");
}
