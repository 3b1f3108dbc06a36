/*
 * Checks how levels are set up and drawn: StartLevel builds workingMap and brickTable for
 * game.level and puts bat and ball back, but only while game.levelSetupPending is set, and
 * RedrawBrickLayer paints a map's cells onto assets.brickLayer. SetUp calls StartTestWorld before
 * each test, and several tests call StartLevel without setting the pending flag, so they rely on
 * that fresh world leaving a start pending.
 */
#include "support.h"

#include "game/levels.h"
#include "game/state.h"

#include <gtest/gtest.h>

class Levels : public testing::Test {
protected:
    void SetUp() override { StartTestWorld(); }
};

TEST_F(Levels, EveryMapHasItsBrickCountAndHitTotalAndStaysBetweenTheWalls)
{
    // Per level, bricks counts the non-zero cells and hits is the sum of all cell values.
    const int bricks[levelCount] = { 16, 42, 37, 56, 68, 84, 62, 94, 84, 118 };
    const int hits[levelCount] = { 24, 54, 55, 163, 172, 310, 232, 324, 262, 420 };
    for (int level = 1; level <= levelCount; level++) {
        SCOPED_TRACE(level);
        game.level = level;
        game.levelSetupPending = 1;
        game.bricksLeft = 0;
        StartLevel();
        EXPECT_EQ(game.bricksLeft, bricks[level - 1]);
        int total = 0;
        for (int i = 0; i < fieldCells; i++) {
            int column = i % fieldColumns;
            total += workingMap.cells[i];
            EXPECT_GE(workingMap.cells[i], 0);
            EXPECT_LE(workingMap.cells[i], 4);
            // Only columns 5 to 14 may hold bricks, so the outer five columns on each side stay
            // empty.
            if (column < 5 || column > 14) {
                EXPECT_EQ(workingMap.cells[i], 0) << "cell " << i;
            }
            if (workingMap.cells[i] != 0) {
                EXPECT_EQ(brickTable.bricks[i].hitsLeft, workingMap.cells[i]);
            }
        }
        EXPECT_EQ(total, hits[level - 1]);
    }
}

TEST_F(Levels, LevelOneBuildsTheRecordsOfItsCells)
{
    StartLevel();
    // Cell 20*6+6 is row 6, column 6 of 32x16 cells: left 6*32 = 192, top 6*16 = 96.
    const Brick& twoHits = brickTable.bricks[20 * 6 + 6];
    EXPECT_EQ(twoHits.left, 192);
    EXPECT_EQ(twoHits.top, 96);
    EXPECT_EQ(twoHits.right, 224);
    EXPECT_EQ(twoHits.bottom, 112);
    EXPECT_EQ(twoHits.kind, 2);
    EXPECT_EQ(twoHits.hitsLeft, 2);
    EXPECT_EQ(brickTable.bricks[20 * 6 + 5].kind, 0);
    const Brick& corner = brickTable.bricks[0];
    EXPECT_EQ(corner.left, 0);
    EXPECT_EQ(corner.top, 0);
    EXPECT_EQ(corner.right, 32);
    EXPECT_EQ(corner.bottom, 16);
    EXPECT_EQ(corner.kind, 0);
    // The last cell is column 19 of the bottom row: left 19*32 = 608, bottom 15*16 = 240.
    const Brick& last = brickTable.bricks[fieldCells - 1];
    EXPECT_EQ(last.left, 608);
    EXPECT_EQ(last.bottom, 240);
}

TEST_F(Levels, StartingALevelPutsBatAndBallBackWhateverTheyWere)
{
    game.level = 4;
    game.batX = 12;
    game.ballX = 400;
    game.ballY = 20;
    game.ballDX = 2;
    game.ballDY = 1;
    game.score = 77;
    game.lives = 2;
    StartLevel();
    EXPECT_EQ(game.levelSetupPending, 0);
    EXPECT_EQ(game.batX, 250);
    EXPECT_EQ(game.ballX, 170);
    EXPECT_EQ(game.ballY, 370);
    EXPECT_EQ(game.ballDX, -2);
    EXPECT_EQ(game.ballDY, -2);
    EXPECT_EQ(game.score, 77);
    EXPECT_EQ(game.lives, 2);

    // Only a pending start does anything.
    game.batX = 12;
    StartLevel();
    EXPECT_EQ(game.batX, 12);
}

TEST_F(Levels, ALevelRestartedAfterAnAbandonedGameIsWhole)
{
    StartLevel();
    workingMap.cells[20 * 6 + 6] = 0;
    brickTable.bricks[20 * 6 + 6].kind = 0;
    game.bricksLeft = 0;
    game.levelSetupPending = 1;
    // The damaged cell comes back, so a restart rebuilds from the level's own layout, not from the
    // damaged working map.
    StartLevel();
    EXPECT_EQ(workingMap.cells[20 * 6 + 6], 2);
    EXPECT_EQ(brickTable.bricks[20 * 6 + 6].kind, 2);
    EXPECT_EQ(game.bricksLeft, 16);
}

TEST_F(Levels, LevelElevenMarksTheGameCompletedAndLeavesTheLastField)
{
    game.level = 10;
    StartLevel();
    // The map is copied so a byte-for-byte compare can prove level 11 leaves it untouched.
    LevelMap before = workingMap;
    game.level = 11;
    game.levelSetupPending = 1;
    game.batX = 5;
    StartLevel();
    EXPECT_EQ(game.gameCompleted, 1);
    // The start stays pending, which is why the bat is not moved back.
    EXPECT_EQ(game.levelSetupPending, 1);
    EXPECT_EQ(game.batX, 5);
    EXPECT_EQ(memcmp(&before, &workingMap, sizeof before), 0);
}

TEST_F(Levels, RedrawShowsEachCellWithTheImageOfItsValue)
{
    LevelMap map{};
    map.cells[0] = 0; // empty: stays transparent
    map.cells[1] = 3;
    map.cells[2] = 2;
    map.cells[3] = 7; // not a brick value: draws nothing
    map.cells[20 * 14 + 19] = 4;
    RedrawBrickLayer(map);

    SDL_Surface* layer = assets.brickLayer;
    EXPECT_TRUE(ShowsImage(layer, 32, 0, assets.brickImages[3]));
    EXPECT_TRUE(ShowsImage(layer, 64, 0, assets.brickImages[2]));
    EXPECT_TRUE(ShowsImage(layer, 608, 224, assets.brickImages[4]));
    // Columns 0 and 3 (x 0-31 and 96-127) hold 0 and 7, and rows from y 240 on lie below the
    // field, so every sampled pixel stays 0.
    for (int y : { 0, 8, 15, 240, 399 })
        for (int x : { 0, 16, 31, 96, 127 })
            EXPECT_EQ(ReadValue(layer, x, y), 0u) << x << "," << y;
}
