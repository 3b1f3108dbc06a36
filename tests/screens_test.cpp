/*
 * Checks the menu, result panels, HUD and sprites as drawn on assets.screen against the committed
 * font and image surfaces. Each test in the Screens fixture starts from a reset world and a screen
 * filled with raw value 0, sets fields of the global game state, calls one drawing routine, and
 * compares screen regions through ShowsCell, ShowsBlockText, ShowsHudText and IsBlank. Tests that
 * draw more than once refill the screen before each pass, so nothing left by an earlier pass can
 * satisfy a later check.
 */
#include "support.h"

#include "app/main_loop.h"
#include "game/state.h"
#include "gfx/font.h"
#include "screens/block_font.h"
#include "screens/hud.h"
#include "screens/layers.h"
#include "screens/menu.h"

#include <gtest/gtest.h>
#include <cstring>

// The same for the HUD font: each glyph's columns, rows 1 and down.
static bool ShowsHudText(int x, int y, const char* text)
{
    FontInfo* font = assets.hudFont;
    for (int i = 0; text[i]; i++) {
        const SDL_Rect& g = font->glyphs[static_cast<unsigned char>(text[i])];
        // A space only moves x on: ShowsCell fails a cell in which it finds no drawn pixel, so a
        // blank glyph would never pass.
        if (text[i] != ' ' && !ShowsCell(assets.screen, x, y, font->surface, g.x, 1, g.w, font->height - 1))
            return false;
        x += g.w;
    }
    return true;
}

// Compares raw values with 0, the value the screen is filled with, so a pixel drawn in any colour
// counts as not blank.
static bool IsBlank(SDL_Surface* surface, int x, int y, int w, int h)
{
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++)
            if (ReadValue(surface, i, j) != 0)
                return false;
    return true;
}

class Screens : public testing::Test {
protected:
    // Runs before every test: each test gets a freshly started game and a screen of raw 0 for
    // IsBlank to test against.
    void SetUp() override
    {
        StartTestWorld();
        SDL_FillRect(assets.screen, nullptr, 0);
    }
};

TEST_F(Screens, BlockTextCellsFollowTheSheetsOrder)
{
    struct Row {
        const char* text;
        int cellX, cellY;
    };
    // Each row pairs a one-byte text with the 16x16 block-font cell it must draw at (40, 20); the
    // last two rows put lower case on the capital's cell.
    const Row rows[] = { { "\x9c", 448, 0 }, { "?", 496, 16 }, { "0", 256, 16 },
                         { "@", 0, 0 },      { "Z", 416, 0 },  { "z", 416, 0 } };
    for (const Row& row : rows) {
        SDL_FillRect(assets.screen, nullptr, 0);
        DrawBlockText(40, 20, row.text, assets.screen);
        EXPECT_TRUE(ShowsCell(assets.screen, 40, 20, assets.blockFont, row.cellX, row.cellY, 16, 16)) << row.text;
    }
    SDL_FillRect(assets.screen, nullptr, 0);
    DrawBlockText(40, 20, " ", assets.screen);
    DrawBlockText(40, 40, "", assets.screen);
    EXPECT_TRUE(IsBlank(assets.screen, 40, 20, 32, 40));
}

TEST_F(Screens, LowerCaseDrawsAsCapitalsAndUnknownBytesRepeatTheCellBefore)
{
    SDL_Surface* expected = CopyScreen();
    DrawBlockText(0, 0, "GO", expected);
    DrawBlockText(0, 16, "AAB", expected);
    // The leading unknown byte in the third line draws nothing yet still takes its 16 pixels, so
    // its A is expected at x 16.
    DrawBlockText(16, 32, "A", expected);
    DrawBlockText(0, 0, "Go", assets.screen);
    DrawBlockText(0, 16, "A\\B", assets.screen);
    DrawBlockText(0, 32, "\\A", assets.screen); // nothing before it to repeat
    EXPECT_TRUE(SameRegion(assets.screen, 0, 0, expected, 0, 0, 64, 48));
    SDL_FreeSurface(expected);
}

TEST_F(Screens, BlockTextCentres)
{
    // Centring takes half the text's width, at 16 pixels a letter, from the given x: 15 letters
    // are 240 pixels, so 320 - 120 = 200; 10 letters at 323 give 243; an empty text leaves x as
    // given.
    EXPECT_EQ(BlockTextCenterX("WHAT WAS THAT?!", 320), 200);
    EXPECT_EQ(BlockTextCenterX("GO FOR IT!", 323), 243);
    EXPECT_EQ(BlockTextCenterX("", 320), 320);
}

TEST_F(Screens, TheRatingCoversZeroToTwoThousand)
{
    struct Row {
        int score;
        const char* message;
    };
    // Several rows sit on the edges of bands, so an off-by-one at those borders fails; 2001 and -1
    // lie outside every band and get nullptr.
    const Row rows[] = {
        { 0, "WHAT WAS THAT?!" },
        { 20, "WHAT WAS THAT?!" },
        { 21, "STILL MUCH TO LEARN." },
        { 100, "YOU MUST PRACTISE." },
        { 101, "AGAIN! DO IT AGAIN!" },
        { 1500, "GODLIKE!" },
        { 1501, "DID YOU CHEAT?!?!!" },
        { 2000, "DID YOU CHEAT?!?!!" },
        { 2001, nullptr },
        { -1, nullptr },
    };
    for (const Row& row : rows) {
        const char* got = RatingFor(row.score);
        if (row.message)
            EXPECT_STREQ(got, row.message) << row.score;
        else
            EXPECT_EQ(got, nullptr) << row.score;
    }
    for (int i = 1; i < ratingRows; i++)
        EXPECT_EQ(ratingTable[i].lowest, ratingTable[i - 1].highest + 1);
}

TEST_F(Screens, TheMenuRatesTheLastScoreOnlyOnceAGameWasPlayed)
{
    // Before any game was played, the rating row at y 327 must stay blank even with a score set.
    game.score = 57;
    DrawMenuScreen();
    EXPECT_TRUE(IsBlank(assets.screen, 0, 327, 640, 16));
    EXPECT_TRUE(ShowsImage(assets.screen, 66, 50, assets.titleImage));
    EXPECT_TRUE(ShowsBlockText(256, 359, "MUSIC BY"));
    EXPECT_TRUE(ShowsBlockText(128, 375, "THE PLAYER'S OWN HUMMING"));

    game.gamePlayed = 1;
    SDL_FillRect(assets.screen, nullptr, 0);
    DrawMenuScreen();
    // 22 letters are 352 pixels, so the rating is centred on 320 at 320 - 176 = 144.
    EXPECT_TRUE(ShowsBlockText(144, 327, "MASTERING IS NOT EASY."));

    game.score = 2001;
    SDL_FillRect(assets.screen, nullptr, 0);
    DrawMenuScreen();
    EXPECT_TRUE(IsBlank(assets.screen, 0, 327, 640, 16));
}

TEST_F(Screens, PressEnterWavesLetterByLetter)
{
    // The wave starts at x 235, the centre of 323 for 11 letters (323 - 88), and steps 16 pixels,
    // so letter 4, the second S, stands at 299.
    DrawMenuScreen();
    // Phases at 0: letter i stands at 236 + 5 sin(i), truncated.
    EXPECT_TRUE(ShowsBlockText(235, 236, "P"));
    EXPECT_TRUE(ShowsBlockText(251, 240, "R")); // sin 1 = 0.84
    EXPECT_TRUE(ShowsBlockText(299, 232, "S")); // sin 4 = -0.76

    // A frame of no time leaves the wave where it was.
    game.frameDelta = 0.0f;
    SDL_Surface* before = CopyScreen();
    double phases[scrollLength];
    memcpy(phases, scrollPhase, sizeof phases);
    SDL_FillRect(assets.screen, nullptr, 0);
    DrawMenuScreen();
    EXPECT_TRUE(SameRegion(assets.screen, 0, 220, before, 0, 220, 640, 40));
    // Bit for bit: not even a -0.0 for a 0.0 may come out of a frame of no time.
    EXPECT_EQ(memcmp(phases, scrollPhase, sizeof phases), 0); // NOLINT(bugprone-suspicious-memory-comparison)
    SDL_FreeSurface(before);
}

TEST_F(Screens, WavePhasesGrowWithTimeAndWrapAt360)
{
    // The second phase shows a frameDelta of 1.0 adding 0.1; the first passes 360 and must come
    // out exactly 0.0, not the 0.05 that taking away 360 would leave.
    scrollPhase[0] = 359.95;
    scrollPhase[1] = 10.0;
    game.frameDelta = 1.0f;
    DrawMenuScreen();
    EXPECT_EQ(scrollPhase[0], 0.0);
    EXPECT_DOUBLE_EQ(scrollPhase[1], 10.1);
}

TEST_F(Screens, GameOverPanelShowsWhereTheGameEnded)
{
    game.gamePlayed = 1;
    game.panelState = 1;
    game.level = 3;
    game.lives = 0;
    game.score = 57;
    DrawMenuScreen();
    // The lines under the title sit on the centre of 320: SCORE 57 is 8 letters, 128 pixels, so
    // 320 - 64 = 256.
    EXPECT_TRUE(ShowsBlockText(251, 144, "GAME OVER"));
    EXPECT_TRUE(ShowsBlockText(264, 176, "LEVEL 3"));
    EXPECT_TRUE(ShowsBlockText(264, 192, "LIVES 0"));
    EXPECT_TRUE(ShowsBlockText(232, 208, "PRESS ENTER"));
    EXPECT_TRUE(ShowsBlockText(256, 240, "SCORE 57"));
    EXPECT_TRUE(ShowsBlockText(144, 327, "MASTERING IS NOT EASY."));
    EXPECT_TRUE(ShowsCell(assets.screen, 160, 100, assets.panelImage, 0, 0, 320, 40));
}

TEST_F(Screens, CompletionPanelShowsOnlyTheScore)
{
    game.gamePlayed = 1;
    game.panelState = 1;
    game.gameCompleted = 1;
    game.score = 2101;
    DrawMenuScreen();
    // SCORE 2101 is 10 letters, 160 pixels, so it starts at 320 - 80 = 240.
    EXPECT_TRUE(ShowsBlockText(192, 176, "CONGRATULATIONS!"));
    EXPECT_TRUE(ShowsBlockText(208, 192, "GAME COMPLETED"));
    EXPECT_TRUE(ShowsBlockText(240, 224, "SCORE 2101"));
    EXPECT_FALSE(ShowsBlockText(251, 144, "GAME OVER"));
    EXPECT_FALSE(ShowsBlockText(232, 208, "PRESS ENTER"));
    EXPECT_TRUE(IsBlank(assets.screen, 0, 327, 640, 16));
}

TEST_F(Screens, InGamePanelsCentreOn323OverTheBackground)
{
    struct Row {
        int panel, level, lives, score;
        const char* title;
        const char* lines[3];
        int x[3];
    };
    // The in-game panel sits 3 pixels right of the menu's: its image at x 163 and each line
    // centred on 323, so LEVEL 11, 8 letters, starts at 323 - 64 = 259.
    const Row rows[] = {
        { 2, 1, 4, 1, "GO FOR IT!", { "LEVEL 1", "LIVES 4", "SCORE 1" }, { 267, 267, 267 } },
        { 1, 11, 2, 2130, "WELL DONE!", { "LEVEL 11", "LIVES 2", "SCORE 2130" }, { 259, 267, 243 } },
        { 2, 2, 0, 345, "GO FOR IT!", { "LEVEL 2", "LIVES 0", "SCORE 345" }, { 267, 267, 251 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        game.inMenu = 0;
        game.panelState = row.panel;
        game.level = row.level;
        game.lives = row.lives;
        game.score = row.score;
        SDL_FillRect(assets.screen, nullptr, 0);
        DrawResultPanel();
        // The screen was just filled black, so DrawResultPanel itself must lay down the
        // background's left 160 columns.
        EXPECT_TRUE(ShowsCell(assets.screen, 0, 0, assets.backgroundImage, 0, 0, 160, 400));
        EXPECT_TRUE(ShowsCell(assets.screen, 163, 100, assets.panelImage, 0, 0, 320, 40));
        EXPECT_TRUE(ShowsBlockText(243, 144, row.title));
        EXPECT_TRUE(ShowsBlockText(row.x[0], 176, row.lines[0]));
        EXPECT_TRUE(ShowsBlockText(row.x[1], 192, row.lines[1]));
        EXPECT_TRUE(ShowsBlockText(235, 208, "PRESS ENTER"));
        EXPECT_TRUE(ShowsBlockText(row.x[2], 240, row.lines[2]));
    }
}

TEST_F(Screens, TheHudShowsLevelLivesScoreAndTheRunningBonus)
{
    struct Row {
        int wall, ten, twenty;
        const char* notice;
    };
    // Each row turns on at most one notice; where none is on, the notice area and the wall timer's
    // area must still match the background blitted under the HUD.
    const Row rows[] = { { 0, 0, 0, nullptr }, { 1, 0, 0, "Wall" }, { 0, 1, 0, "+10" }, { 0, 0, 1, "+20" } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.notice ? row.notice : "none");
        game.level = 7;
        game.lives = 2;
        game.score = 1234;
        game.wallActive = row.wall;
        game.wallTimer = 987;
        game.bonus10Shown = row.ten;
        game.bonus20Shown = row.twenty;
        SDL_BlitSurface(assets.backgroundImage, nullptr, assets.screen, nullptr);
        DrawHud();
        EXPECT_TRUE(ShowsHudText(2, 291, "Level: 7"));
        EXPECT_TRUE(ShowsHudText(2, 319, "Lives: 2"));
        EXPECT_TRUE(ShowsHudText(2, 344, "Score:"));
        EXPECT_TRUE(ShowsHudText(2, 369, "1234"));
        EXPECT_TRUE(ShowsHudText(490, 2, "Bonus:"));
        if (row.notice) {
            EXPECT_TRUE(ShowsHudText(490, 30, row.notice));
        } else {
            EXPECT_TRUE(ShowsCell(assets.screen, 490, 30, assets.backgroundImage, 490, 30, 140, 20));
        }
        if (row.wall) {
            EXPECT_TRUE(ShowsHudText(490, 60, "987"));
        } else {
            EXPECT_TRUE(ShowsCell(assets.screen, 490, 60, assets.backgroundImage, 490, 60, 140, 20));
        }
    }
}

TEST_F(Screens, HudTextIsPureRed)
{
    SDL_FillRect(assets.screen, nullptr, 0);
    DrawHud();
    // Every pixel in the Level line's box must have no green or blue, and more than 20 must be
    // full red, so an empty box cannot pass.
    int red = 0;
    for (int y = 291; y < 315; y++) {
        for (int x = 2; x < 100; x++) {
            Uint32 rgb = ReadRGB(assets.screen, x, y);
            EXPECT_EQ(rgb & 0x00FFFF, 0u) << x << "," << y;
            red += rgb == 0xFF0000;
        }
    }
    EXPECT_GT(red, 20);
}

TEST_F(Screens, SpritesLieOverEachOtherInOrder)
{
    // The bat is checked from its column 26 at screen x 226, so it starts at x 200; the ball must
    // show whole over it, so the ball is drawn after the bat.
    game.batX = 200;
    game.ballX = 210;
    game.ballY = 376;
    DrawSprites();
    EXPECT_TRUE(IsBlank(assets.screen, 162, 395, 30, 5));
    EXPECT_TRUE(ShowsImage(assets.screen, 210, 376, assets.ballImage));
    EXPECT_TRUE(ShowsCell(assets.screen, 226, 380, assets.batImage, 26, 0, 30, 8));

    // With the wall on, rows 11 to 15 of its image fill the strip that was blank, and the ball
    // still shows whole.
    game.wallActive = 1;
    DrawSprites();
    EXPECT_TRUE(ShowsCell(assets.screen, 162, 395, assets.wallImage, 0, 11, 315, 5));
    EXPECT_TRUE(ShowsImage(assets.screen, 210, 376, assets.ballImage));
}
