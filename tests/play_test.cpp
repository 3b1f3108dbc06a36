/*
 * Exercises PlayStep on the shared game state, one frame per call: ball motion by frame time, the
 * walls, the bat's clamp and bounce, score and lives, the lost ball, the wall bonus, game
 * completion and the brick scan. The Play fixture starts each test with frameDelta at 0, which
 * leaves the ball where it is put, so most tests check only the collision rules at that spot.
 * BrickScan builds real level maps through StartLevel and reads the results back from workingMap,
 * brickTable and debrisTable.
 */
#include "support.h"

#include "game/bonus.h"
#include "game/levels.h"
#include "app/main_loop.h"
#include "game/play.h"
#include "game/state.h"

#include <gtest/gtest.h>

// A play step in the open middle of the field, with no time passing unless
// a test says so, and a score that gives no extra life.
class Play : public testing::Test {
protected:
    void SetUp() override
    {
        StartTestWorld();
        game.inMenu = 0;
        game.panelState = 0;
        game.score = 5;
        game.frameDelta = 0.0f;
        game.batX = 250;
    }
};

// Each row gives the distance moved in that many milliseconds at vertical speed 1 and at speed 2;
// for example 50 ms moves 5 and 11, not 5 and 10.
TEST_F(Play, TheBallMovesByTheMotionTable)
{
    struct Row {
        int ms;
        int one;
        int two;
    };
    const Row rows[] = {
        { 5, 0, 1 },  { 8, 0, 1 },  { 9, 1, 2 },  { 10, 1, 2 }, { 13, 1, 3 },
        { 17, 2, 4 }, { 20, 2, 4 }, { 25, 2, 5 }, { 30, 3, 7 }, { 50, 5, 11 },
    };
    for (const Row& row : rows) {
        // The sign sets both axes' direction, and the size sets only the vertical speed; ballDX is
        // always 2 or -2, so x always moves by the speed-2 column.
        for (int direction : { 1, 2, -1, -2 }) {
            SCOPED_TRACE(testing::Message() << row.ms << " ms, direction " << direction);
            game.frameDelta = FrameDeltaFromMs(row.ms);
            game.ballX = 300;
            game.ballY = 200;
            game.ballDX = direction > 0 ? 2 : -2;
            game.ballDY = direction;
            PlayStep();
            int expected = direction == 1 || direction == -1 ? row.one : row.two;
            EXPECT_EQ(game.ballY - 200, direction > 0 ? expected : -expected);
            EXPECT_EQ(game.ballX - 300, direction > 0 ? row.two : -row.two);
        }
    }
}

// A 1000 ms frame carries the ball far past the right edge, and it still ends at 464 with dx
// turned, so the move is applied whole before the wall clamps it.
TEST_F(Play, ALongFrameJumpsTheWholeDistanceBeforeTheWallsAreTested)
{
    game.frameDelta = FrameDeltaFromMs(1000);
    game.ballX = 300;
    game.ballY = 200;
    game.ballDX = 2;
    game.ballDY = 0;
    PlayStep();
    EXPECT_EQ(game.ballX, 464);
    EXPECT_EQ(game.ballDX, -2);
}

TEST_F(Play, WallsStopTheBallAndTurnIt)
{
    struct Row {
        int x, y, endX, endY, dx, dy;
    };
    const Row rows[] = {
        // The left wall touched: bounced.
        { 160, 200, 160, 200, 2, -2 },
        { 161, 200, 161, 200, -2, -2 },
        // The right edge at 479: still inside.
        { 463, 200, 463, 200, -2, -2 },
        { 464, 200, 464, 200, 2, -2 },
        { 470, 200, 464, 200, 2, -2 },
        { 300, 0, 300, 0, -2, 2 },
        { 300, -3, 300, 0, -2, 2 },
        { 300, 1, 300, 1, -2, -2 },
    };
    // With no time passing, each row tests only the wall checks: x 160 turns dx but 161 does not,
    // 464 turns it and 470 is pulled back to 464, y 0 turns dy and -3 is pulled back to 0.
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.x << "," << row.y);
        game.ballX = row.x;
        game.ballY = row.y;
        game.ballDX = -2;
        game.ballDY = -2;
        PlayStep();
        EXPECT_EQ(game.ballX, row.endX);
        EXPECT_EQ(game.ballY, row.endY);
        EXPECT_EQ(game.ballDX, row.dx);
        EXPECT_EQ(game.ballDY, row.dy);
    }
}

TEST_F(Play, TheBatIsKeptInsideThePlayfield)
{
    // Pairs of start and end x: the bat ends between 162 and 416 inclusive.
    const int cases[][2] = { { 100, 162 }, { 161, 162 }, { 162, 162 }, { 300, 300 },
                             { 415, 415 }, { 416, 416 }, { 500, 416 } };
    for (const auto& c : cases) {
        game.batX = c[0];
        PlayStep();
        EXPECT_EQ(game.batX, c[1]) << "from " << c[0];
    }
}

TEST_F(Play, TheBatSendsTheBallUpByWhereItLands)
{
    struct Row {
        int x, y, dy;
    };
    // With the bat at 200, a ball from x 200 to 264 and y 364 or lower bounces: 200 to 215 and 248
    // to 264 give dy -1, 216 to 247 give -2, and 199, 265 or y 363 leave dy at 2.
    const Row rows[] = {
        { 199, 370, 2 },  { 200, 370, -1 }, { 215, 370, -1 }, { 216, 370, -2 }, { 247, 370, -2 }, { 248, 370, -1 },
        { 264, 370, -1 }, { 265, 370, 2 },  { 230, 363, 2 },  { 230, 364, -2 }, { 230, 380, -2 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.x << "," << row.y);
        game.batX = 200;
        game.ballX = row.x;
        game.ballY = row.y;
        game.ballDX = 2;
        game.ballDY = 2;
        PlayStep();
        EXPECT_EQ(game.ballDY, row.dy);
        EXPECT_EQ(game.ballDX, 2);
    }
}

TEST_F(Play, EveryHundredGivesALifeOnceAndABonusThatJumpsOverItGivesNone)
{
    // Start score, end score, end lives: a multiple of 100, 0 included, rises by one and gives one
    // life, so the next step no longer sees a multiple; 99 and 103 stay as they are.
    const int cases[][3] = { { 0, 1, 4 }, { 100, 101, 4 }, { 1900, 1901, 4 }, { 99, 99, 3 }, { 103, 103, 3 } };
    for (const auto& c : cases) {
        game.score = c[0];
        game.lives = 3;
        game.ballX = 300;
        game.ballY = 200;
        PlayStep();
        EXPECT_EQ(game.score, c[1]) << "from " << c[0];
        EXPECT_EQ(game.lives, c[2]) << "from " << c[0];
    }
}

TEST_F(Play, ALostBallCostsALifeThenTheGame)
{
    game.lives = 1;
    game.ballX = 300;
    game.ballY = 390;
    game.ballDX = 2;
    game.ballDY = 2;
    game.batX = 400;
    // The ball at y 390 is past the bat at 400 to 464, so the last life goes: ball and bat are
    // reset, panel 2 shows, and the menu does not open yet.
    PlayStep();
    EXPECT_EQ(game.lives, 0);
    EXPECT_EQ(game.ballX, 170);
    EXPECT_EQ(game.ballY, 370);
    EXPECT_EQ(game.batX, 160);
    EXPECT_EQ(game.panelState, 2);
    EXPECT_EQ(game.inMenu, 0);
    EXPECT_EQ(game.ballDX, 2);
    EXPECT_EQ(game.ballDY, 2);

    // Play resumes: the bat is clamped and the falling ball lands on its left end.
    game.panelState = 0;
    game.frameDelta = FrameDeltaFromMs(10);
    // 10 ms moves the ball by 2 on each axis to 172,372, which is 10 past the clamped bat's left
    // end, within the first 16 columns that give dy -1.
    PlayStep();
    EXPECT_EQ(game.batX, 162);
    EXPECT_EQ(game.ballX, 172);
    EXPECT_EQ(game.ballY, 372);
    EXPECT_EQ(game.ballDY, -1);

    game.frameDelta = 0.0f;
    game.ballY = 384;
    game.ballX = 300;
    // At y 384 away from the bat with no lives left, the game goes to the menu and the ball is not
    // reset.
    PlayStep();
    EXPECT_EQ(game.inMenu, 1);
    EXPECT_EQ(game.panelState, 1);
    EXPECT_EQ(game.lives, 0);
    EXPECT_EQ(game.ballY, 384);
}

TEST_F(Play, TheWallSendsTheBallBackUntilItsTimeRunsOut)
{
    game.wallActive = 1;
    game.wallTimer = 500;
    game.lives = 2;
    game.ballX = 400;
    game.ballY = 390;
    game.ballDY = 2;
    // The wall pulls the ball back to 384 and turns it, and no life is lost.
    PlayStep();
    EXPECT_EQ(game.ballY, 384);
    EXPECT_EQ(game.ballDY, -2);
    EXPECT_EQ(game.lives, 2);
    EXPECT_EQ(game.panelState, 0);

    // Over the bat past the line: the bat sends it up, then the wall down.
    game.batX = 250;
    game.ballX = 270;
    game.ballY = 388;
    game.ballDY = 2;
    // Ball x 270 is 20 from the bat's left end, so the bat sets dy to -2, and the wall then turns
    // it back to 2.
    PlayStep();
    EXPECT_EQ(game.ballY, 384);
    EXPECT_EQ(game.ballDY, 2);

    // A wall that ends in this frame no longer saves the ball.
    game.wallTimer = 1;
    game.frameDelta = FrameDeltaFromMs(10);
    game.ballX = 400;
    game.ballY = 390;
    // The frame's 10 ms outlasts a wallTimer of 1: the wall goes off, its timer is set to 1500,
    // and the ball is lost.
    PlayStep();
    EXPECT_EQ(game.wallActive, 0);
    EXPECT_EQ(game.wallTimer, 1500);
    EXPECT_EQ(game.lives, 1);
    EXPECT_EQ(game.panelState, 2);
}

TEST_F(Play, ACompletedGameGoesToTheMenuEvenWhenTheBallFallsInTheSameFrame)
{
    game.gameCompleted = 1;
    game.lives = 2;
    game.ballX = 300;
    game.ballY = 395;
    // A completed game opens the menu, and lives and ball position are left as they were, even
    // though the ball is past the line.
    PlayStep();
    EXPECT_EQ(game.inMenu, 1);
    EXPECT_EQ(game.panelState, 1);
    EXPECT_EQ(game.lives, 2);
    EXPECT_EQ(game.ballX, 300);
}

// The brick scan, on real level maps. The wall is up so no random bonus
// changes the score, and no time passes, so the ball is where it is put.
class BrickScan : public Play {
protected:
    // Level setup runs only with levelSetupPending set; the wall then keeps the ball in play and
    // score 5 avoids the hundred's life.
    void StartOn(int level)
    {
        game.level = level;
        game.levelSetupPending = 1;
        StartLevel();
        game.wallActive = 1;
        game.score = 5;
    }
    void Throw(int x, int y, int dx, int dy)
    {
        game.ballX = x;
        game.ballY = y;
        game.ballDX = dx;
        game.ballDY = dy;
        PlayStep();
    }
};

TEST_F(BrickScan, AHitFromBelowDestroysTheBrickAndTurnsTheBallDown)
{
    StartOn(1);
    Throw(200, 128, 2, -2);
    // Cell 20 * 7 + 6 is row 7, column 6 of a 20-wide map; the debris starts at 192,112, which is
    // column 6 times 32 and row 7 times 16.
    EXPECT_EQ(workingMap.cells[20 * 7 + 6], 0);
    EXPECT_EQ(brickTable.bricks[20 * 7 + 6].kind, 0);
    EXPECT_EQ(game.bricksLeft, 15);
    EXPECT_EQ(game.score, 6);
    EXPECT_EQ(game.brickLayerDirty, 1);
    EXPECT_EQ(game.debrisCount, 1);
    EXPECT_EQ(debrisTable[1].x, 192.0f);
    EXPECT_EQ(debrisTable[1].y, 112.0f);
    EXPECT_EQ(debrisTable[1].active, 1);
    // The ball is nudged back by one on each axis and only dy turns.
    EXPECT_EQ(game.ballX, 199);
    EXPECT_EQ(game.ballY, 129);
    EXPECT_EQ(game.ballDX, 2);
    EXPECT_EQ(game.ballDY, 2);
}

TEST_F(BrickScan, ASideHitTurnsOnlyTheHorizontalDirection)
{
    StartOn(1);
    Throw(176, 120, 2, -2);
    EXPECT_EQ(workingMap.cells[20 * 7 + 6], 0);
    // From 176,120 the hit is on the brick's side: the ball is nudged to 175,121 and only dx
    // turns.
    EXPECT_EQ(game.ballX, 175);
    EXPECT_EQ(game.ballY, 121);
    EXPECT_EQ(game.ballDX, -2);
    EXPECT_EQ(game.ballDY, -2);
}

TEST_F(BrickScan, ABallDeepInsideABrickWearsItDownWithoutTurning)
{
    StartOn(5);
    Throw(264, 238, 2, -2);
    // A kind 3 brick survives the hit with hitsLeft 3 and the cell unchanged; the ball is nudged
    // but keeps both directions.
    EXPECT_EQ(workingMap.cells[20 * 14 + 8], 3);
    EXPECT_EQ(brickTable.bricks[20 * 14 + 8].kind, 3);
    EXPECT_EQ(brickTable.bricks[20 * 14 + 8].hitsLeft, 3);
    EXPECT_EQ(game.bricksLeft, 68);
    EXPECT_EQ(game.ballX, 263);
    EXPECT_EQ(game.ballY, 239);
    EXPECT_EQ(game.ballDX, 2);
    EXPECT_EQ(game.ballDY, -2);
}

TEST_F(BrickScan, OneScanCanHitTwoBricksEachSeeingTheNudgeBeforeIt)
{
    StartOn(5);
    // Two bricks are hit in one scan, score 5 to 7, and the second hit turns dx from the ball's
    // nudged position.
    Throw(280, 238, 2, -2);
    EXPECT_EQ(workingMap.cells[20 * 14 + 8], 3);
    EXPECT_EQ(workingMap.cells[20 * 14 + 9], 3);
    EXPECT_EQ(game.score, 7);
    EXPECT_EQ(game.ballX, 278);
    EXPECT_EQ(game.ballY, 240);
    EXPECT_EQ(game.ballDX, -2);
    EXPECT_EQ(game.ballDY, 2);

    StartOn(5);
    // From y 240 only the brick at column 8 is hit, so column 9 keeps its 4.
    Throw(280, 240, 2, -2);
    EXPECT_EQ(workingMap.cells[20 * 14 + 8], 3);
    EXPECT_EQ(workingMap.cells[20 * 14 + 9], 4);
    EXPECT_EQ(game.ballX, 279);
    EXPECT_EQ(game.ballY, 241);
    EXPECT_EQ(game.ballDY, 2);
}

TEST_F(BrickScan, TheLastBrickCompletesTheLevel)
{
    StartOn(1);
    // Clears every brick but row 7, column 6, so the hit from below is the last one.
    for (int i = 0; i < fieldCells; i++) {
        if (i != 20 * 7 + 6 && workingMap.cells[i] != 0) {
            workingMap.cells[i] = 0;
            brickTable.bricks[i].kind = 0;
        }
    }
    game.bricksLeft = 1;
    game.debrisCount = 4;
    Throw(200, 128, 2, -2);
    // Finishing the level moves to level 2, shows panel 1, asks for level setup and clears the
    // debris.
    EXPECT_EQ(game.level, 2);
    EXPECT_EQ(game.panelState, 1);
    EXPECT_EQ(game.levelSetupPending, 1);
    EXPECT_EQ(game.debrisCount, 0);
    EXPECT_EQ(game.bricksLeft, 0);
    EXPECT_EQ(game.ballDY, 2);
}
