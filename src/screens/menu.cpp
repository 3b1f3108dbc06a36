/*
 * Draws the menu shown between games: the title, the eleven letters of scrollText bobbing on a
 * sine wave, a rating for the last game's score, the music credit and, when panelState is
 * panelResult, the end-of-game panel. Each letter keeps its own phase in scrollPhase, advanced by
 * the frame's time on every draw, so each call to DrawMenuScreen moves the wave on. RatingFor
 * scans the fixed table for the row whose inclusive range holds the score.
 */
#include "screens/menu.h"
#include "game/extended.h"
#include "game/state.h"
#include "screens/block_font.h"
#include "screens/hud.h"

#include <cmath>

const char scrollText[scrollLength + 1] = "PRESS ENTER";

const RatingRow ratingTable[ratingRows] = {
    { 0, 20, "WHAT WAS THAT?!" },
    { 21, 40, "STILL MUCH TO LEARN." },
    { 41, 60, "MASTERING IS NOT EASY." },
    { 61, 80, "QUITE A WEAK SHOW." },
    { 81, 100, "YOU MUST PRACTISE." },
    { 101, 200, "AGAIN! DO IT AGAIN!" },
    { 201, 400, "CLOSE, BUT NO CIGAR" },
    { 401, 600, "YOU ARE ON THE CORRECT PATH." },
    { 601, 800, "I LIKE WHAT I'M SEEING." },
    { 801, 1000, "WOW! THAT WAS SOMETHING!" },
    { 1001, 1200, "UNBELIEVEABLE!" },
    { 1201, 1500, "GODLIKE!" },
    { 1501, 2000, "DID YOU CHEAT?!?!!" },
};

// The game is silent; the credit owns up to it.
const char creditLine[] = "THE PLAYER'S OWN HUMMING";

// The ranges meet without gaps from 0 to 2000, so the first match is the only one: 150 falls in
// 101..200 and gets "AGAIN! DO IT AGAIN!", while a negative score or one over 2000 gets nullptr.
const char* RatingFor(int score)
{
    for (const RatingRow& row : ratingTable) {
        if (score >= row.lowest && score <= row.highest)
            return row.message;
    }
    return nullptr;
}

// The menu's panel stands in the middle of the screen.
constexpr int menuCentre = 320;

static void DrawWave()
{
    for (int i = 0; i < scrollLength; i++) {
        char letter[2] = { scrollText[i], 0 };
        // The angle is the letter's index plus its phase, so neighbouring letters sit one radian
        // apart on the wave; y swings 5 pixels either side of 236, so an angle of pi/2 puts the
        // letter at 241.
        Extended angle = ExtAdd(ExtFromInt(i), ExtFromDouble(scrollPhase[i]));
        Extended wave = ExtMul(ExtFromInt(5), ExtFromDouble(sin(ExtToDouble(angle))));
        int y = ExtToInt(ExtAdd(ExtFromInt(236), wave));
        // Letters stand 16 pixels apart from x 235.
        DrawBlockText(235 + 16 * i, y, letter, assets.screen);

        // Wraps at 360 although the phase is in radians, so the wave jumps
        // once every 3600 time units of menu.
        Extended phase =
            ExtAdd(ExtFromDouble(scrollPhase[i]), ExtMul(ExtFromFloat(game.frameDelta), ExtFromDouble(0.1)));
        // Each draw adds a tenth of frameDelta to the phase, so a frameDelta of 16 moves it on by
        // 1.6.
        scrollPhase[i] = ExtToDouble(phase);
        if (scrollPhase[i] >= 360)
            scrollPhase[i] = 0;
    }
}

static void DrawEndOfGamePanel()
{
    SDL_Rect at = { 160, 100, 0, 0 };
    SDL_BlitSurface(assets.panelImage, nullptr, assets.screen, &at);

    PanelLines lines;
    ComposePanelLines(lines);
    // A gameCompleted of zero shows game over with level, lives and score; any other value shows
    // the congratulations and the score alone.
    if (game.gameCompleted == 0) {
        DrawBlockText(251, 144, "GAME OVER", assets.screen);
        DrawBlockTextCentred(lines.level, menuCentre, 176, assets.screen);
        DrawBlockTextCentred(lines.lives, menuCentre, 192, assets.screen);
        DrawBlockText(232, 208, "PRESS ENTER", assets.screen);
        DrawBlockTextCentred(lines.score, menuCentre, 240, assets.screen);
    } else {
        DrawBlockText(192, 176, "CONGRATULATIONS!", assets.screen);
        DrawBlockText(208, 192, "GAME COMPLETED", assets.screen);
        DrawBlockTextCentred(lines.score, menuCentre, 224, assets.screen);
    }
}

void DrawMenuScreen()
{
    SDL_Rect titleAt = { 66, 50, 0, 0 };
    SDL_BlitSurface(assets.titleImage, nullptr, assets.screen, &titleAt);

    DrawWave();

    // A rating shows only after a game has been played, and only when RatingFor finds a row for
    // the score.
    if (game.gamePlayed == 1) {
        const char* rating = RatingFor(game.score);
        if (rating)
            DrawBlockTextCentred(rating, menuCentre, 327, assets.screen);
    }

    DrawBlockText(256, 359, "MUSIC BY", assets.screen);
    DrawBlockTextCentred(creditLine, menuCentre, 375, assets.screen);

    // Drawn last, so the panel lies over the wave and the credit.
    if (game.panelState == panelResult)
        DrawEndOfGamePanel();
}
