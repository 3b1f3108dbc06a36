/*
 * Tests the bonus roll, the bonus timers and the falling debris against the shared game state, and
 * checks that the game's random generator matches glibc's rand(). RollBonus takes three draws from
 * GameRand, which GameSrand seeds, so the roll tests pick a seed whose draws give the rolls a case
 * wants and then inspect the flags and score in game. UpdateBonusTimers and UpdateDebris advance
 * by game.frameDelta, set through FrameDeltaFromMs, so each test sets it before calling them.
 * Every fixture test starts from StartTestWorld with a score of 50, and the debris tests draw onto
 * a copy of the screen cleared to 0 and freed afterwards.
 */
#include "support.h"

#include "game/bonus.h"
#include "game/game_rand.h"
#include "app/main_loop.h"
#include "game/state.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <functional>

class Bonus : public testing::Test {
protected:
    void SetUp() override
    {
        StartTestWorld();
        game.score = 50;
    }
};

// A seed whose next three draws give rolls that the predicate accepts.
static unsigned SeedFor(int level, const std::function<bool(int, int, int)>& accept)
{
    // Makes the same three draws with the same moduli as the roll, so the first seed whose rolls
    // the predicate accepts hands RollBonus exactly those rolls.
    for (unsigned seed = 1; seed < 2000000; seed++) {
        GameSrand(seed);
        int wall = GameRand() % (30 * level);
        int ten = GameRand() % (20 * level);
        int twenty = GameRand() % (40 * level);
        if (accept(wall, ten, twenty))
            return seed;
    }
    // The test is marked failed but still runs on, with seed 1.
    ADD_FAILURE() << "no seed found";
    return 1;
}

TEST_F(Bonus, EveryRollDrawsThreeNumbersWhateverIsRunning)
{
    struct State {
        int wall, ten, twenty;
    };
    const State states[] = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } };
    for (const State& s : states) {
        // The first run from seed 77 records the fourth draw; after RollBonus from the same seed
        // the next draw must equal it, which holds only if the roll took exactly three draws in
        // that running state.
        GameSrand(77);
        GameRand();
        GameRand();
        GameRand();
        int fourth = GameRand();
        game.wallActive = s.wall;
        game.bonus10Shown = s.ten;
        game.bonus20Shown = s.twenty;
        GameSrand(77);
        RollBonus();
        EXPECT_EQ(GameRand(), fourth);
    }
}

TEST_F(Bonus, TheWallWinsOverTenAndTenOverTwenty)
{
    struct Case {
        const char* name;
        int level;
        std::function<bool(int, int, int)> rolls;
        int wallActive, ten, twenty, score;
    };
    // A roll of exactly 5 starts a bonus at any level, and the wall alone starts when it ties with
    // ten; ten adds 10 to the score of 50 and twenty adds 20.
    const Case cases[] = {
        { "wall and ten", 1, [](int w, int t, int) { return w == 5 && t == 5; }, 1, 0, 0, 50 },
        { "ten and twenty", 1, [](int w, int t, int u) { return w != 5 && t == 5 && u == 5; }, 0, 1, 0, 60 },
        { "twenty alone", 1, [](int w, int t, int u) { return w != 5 && t != 5 && u == 5; }, 0, 0, 1, 70 },
        { "nothing", 1, [](int w, int t, int u) { return w != 5 && t != 5 && u != 5; }, 0, 0, 0, 50 },
        { "wall at level ten", 10, [](int w, int, int) { return w == 5; }, 1, 0, 0, 50 },
        { "a roll of 35 at level ten is no wall", 10, [](int w, int t, int u) { return w == 35 && t != 5 && u != 5; },
          0, 0, 0, 50 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh state per case keeps the flags and score of the previous case from blocking or
        // adding to this one.
        game = GameState{};
        game.level = c.level;
        game.score = 50;
        GameSrand(SeedFor(c.level, c.rolls));
        RollBonus();
        EXPECT_EQ(game.wallActive, c.wallActive);
        EXPECT_EQ(game.bonus10Shown, c.ten);
        EXPECT_EQ(game.bonus20Shown, c.twenty);
        EXPECT_EQ(game.score, c.score);
    }
}

TEST_F(Bonus, NothingStartsWhileABonusRuns)
{
    // With every roll 5 anything could start; only the bonus already running may stay set, and the
    // score must stay 50.
    unsigned allFives = SeedFor(1, [](int w, int t, int u) { return w == 5 && t == 5 && u == 5; });
    for (int running = 0; running < 3; running++) {
        game = GameState{};
        game.score = 50;
        game.wallActive = running == 0;
        game.bonus10Shown = running == 1;
        game.bonus20Shown = running == 2;
        GameSrand(allFives);
        RollBonus();
        EXPECT_EQ(game.score, 50) << running;
        EXPECT_EQ(game.wallActive + game.bonus10Shown + game.bonus20Shown, 1) << running;
    }
}

TEST_F(Bonus, TimersCountWholeUnitsOfTheFrame)
{
    struct Row {
        int ms;
        int wall;
        int ten;
    };
    // Timers fall by whole 10 ms units with the rest dropped: 9 ms takes nothing, 10 and 16 ms
    // take 1, 25 ms takes 2.
    const Row rows[] = { { 9, 1500, 200 }, { 10, 1499, 199 }, { 16, 1499, 199 }, { 25, 1498, 198 } };
    for (const Row& row : rows) {
        game.wallActive = 1;
        game.wallTimer = 1500;
        game.bonus10Shown = 1;
        game.bonus10Timer = 200;
        game.frameDelta = FrameDeltaFromMs(row.ms);
        UpdateBonusTimers();
        EXPECT_EQ(game.wallTimer, row.wall) << row.ms;
        EXPECT_EQ(game.bonus10Timer, row.ten) << row.ms;
    }
}

TEST_F(Bonus, ABonusEndsWithItsTimerBackAtFull)
{
    // At 25 ms a timer loses 2 units, so one at 1 or 2 reaches zero or below, clears its flag and
    // resets to full: 1500 for the wall, 200 for twenty.
    game.frameDelta = FrameDeltaFromMs(25);
    game.wallActive = 1;
    game.wallTimer = 1;
    UpdateBonusTimers();
    EXPECT_EQ(game.wallActive, 0);
    EXPECT_EQ(game.wallTimer, 1500);

    game.bonus20Shown = 1;
    game.bonus20Timer = 2;
    UpdateBonusTimers();
    EXPECT_EQ(game.bonus20Shown, 0);
    EXPECT_EQ(game.bonus20Timer, 200);

    // Ten at 3 only drops to 1 and stays shown.
    game.bonus10Shown = 1;
    game.bonus10Timer = 3;
    UpdateBonusTimers();
    EXPECT_EQ(game.bonus10Shown, 1);
    EXPECT_EQ(game.bonus10Timer, 1);
}

class Falling : public Bonus {
protected:
    SDL_Surface* canvas = nullptr;
    void SetUp() override
    {
        Bonus::SetUp();
        canvas = CopyScreen();
        SDL_FillRect(canvas, nullptr, 0);
    }
    void TearDown() override { SDL_FreeSurface(canvas); }
};

TEST_F(Falling, BricksTakeSlotsFromOneAndFallFasterLower)
{
    SpawnDebris(192, 0);
    SpawnDebris(224, 199);
    EXPECT_EQ(game.debrisCount, 2);
    // Slot 0 stays unused and the first brick goes to slot 1.
    EXPECT_EQ(debrisTable[0].active, 0);

    // At 4 ms, under one unit, the first brick stays at 0.
    game.frameDelta = FrameDeltaFromMs(4);
    UpdateDebris(canvas);
    EXPECT_EQ(debrisTable[1].y, 0.0f);
    EXPECT_EQ(debrisTable[2].y, 200.0f);

    game.frameDelta = FrameDeltaFromMs(100);
    UpdateDebris(canvas);
    EXPECT_EQ(debrisTable[1].y, 20.0f);  // (1 / 200 + 2) * 10
    EXPECT_EQ(debrisTable[2].y, 230.0f); // (201 / 200 + 2) * 10 = 30.05

    SDL_FillRect(canvas, nullptr, 0);
    // A zero delta moves nothing, so this pass only draws the bricks where they now are.
    game.frameDelta = 0.0f;
    UpdateDebris(canvas);
    EXPECT_TRUE(ShowsImage(canvas, 192, 20, assets.brickImages[1]));
    EXPECT_TRUE(ShowsImage(canvas, 224, 230, assets.brickImages[1]));
}

TEST_F(Falling, ABrickPastTheBottomIsParkedAndNeverDrawnAgain)
{
    SpawnDebris(300, 416);
    game.frameDelta = 0.0f;
    UpdateDebris(canvas);
    EXPECT_EQ(debrisTable[1].y, 416.0f);
    EXPECT_EQ(debrisTable[1].active, 1);

    // One unit carries the brick from 416 past the bottom, where it is parked at 500 and
    // deactivated, and a later pass leaves it there.
    game.frameDelta = FrameDeltaFromMs(10);
    UpdateDebris(canvas);
    EXPECT_EQ(debrisTable[1].y, 500.0f);
    EXPECT_EQ(debrisTable[1].active, 0);

    UpdateDebris(canvas);
    EXPECT_EQ(debrisTable[1].y, 500.0f);
}

TEST_F(Falling, OnlyTheSlotsOfTheCurrentLevelAreDrawn)
{
    SpawnDebris(192, 100);
    // A count of 0 leaves slot 1 filled but outside the current level's slots, so it neither moves
    // nor is drawn.
    game.debrisCount = 0;
    game.frameDelta = FrameDeltaFromMs(10);
    UpdateDebris(canvas);
    EXPECT_EQ(debrisTable[1].y, 100.0f);
    // Samples every fifth pixel of the 32 by 16 area a brick at 192,100 would cover on the black
    // canvas.
    for (int y = 100; y < 116; y += 5)
        for (int x = 192; x < 224; x += 5)
            EXPECT_EQ(ReadValue(canvas, x, y), 0u);
}

// The bonus generator is glibc's rand(): where glibc is the C library, the
// two must give the same numbers from the default seed and from any other.
TEST(GameRand, GivesGlibcRandsSequence)
{
#ifndef __GLIBC__
    GTEST_SKIP() << "the C library is not glibc, so its rand() is no reference";
#else
    struct Start {
        const char* name;
        unsigned seed;
        int draws;
    };
    // Besides seeds 1 and 0, the seeds sit at the edges of 31 and 32 bits.
    const Start starts[] = {
        { "seed 1, the default", 1, 1000000 },
        { "seed 0", 0, 10000 },
        { "seed 77", 77, 10000 },
        { "seed 2^31 - 1", 2147483647u, 10000 },
        { "seed 2^31", 2147483648u, 10000 },
        { "seed 2^32 - 1", 4294967295u, 10000 },
    };
    for (const Start& s : starts) {
        SCOPED_TRACE(s.name);
        srand(s.seed);
        GameSrand(s.seed);
        int differing = 0;
        int first = -1;
        for (int i = 0; i < s.draws; i++) {
            int expected = rand();
            // Every mismatch is counted, but only the first sets first, when differing goes up
            // from zero.
            if (GameRand() != expected && differing++ == 0)
                first = i;
        }
        EXPECT_EQ(differing, 0) << "first difference at draw " << first;
    }
#endif
}
