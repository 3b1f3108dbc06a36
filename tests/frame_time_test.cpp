// Long frames: a slow machine's frames are played in short steps, a stall is
// played as one ordinary frame. Frames up to 41 ms play exactly as before.
#include "support.h"

#include "app/clock.h"
#include "app/main_loop.h"
#include "autopilot_player.h"
#include "game/bonus.h"
#include "game/game_rand.h"
#include "game/levels.h"
#include "game/play.h"
#include "game/state.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>

TEST(FrameParts, ShortFramesAreOneStepAndLongerOnesEqualStepsOfAtMostSixteen)
{
    for (Uint32 ms = 1; ms <= 250; ms++) {
        SCOPED_TRACE(testing::Message() << ms << " ms");
        Uint32 parts[maxFrameParts];
        int count = FrameParts(ms, parts);
        ASSERT_GE(count, 1);
        ASSERT_LE(count, maxFrameParts);
        if (ms <= 41) {
            EXPECT_EQ(count, 1);
            EXPECT_EQ(parts[0], ms);
            continue;
        }
        Uint32 sum = 0;
        Uint32 longest = 0;
        Uint32 shortest = ms;
        for (int i = 0; i < count; i++) {
            sum += parts[i];
            longest = std::max(longest, parts[i]);
            shortest = std::min(shortest, parts[i]);
        }
        EXPECT_EQ(sum, ms);
        EXPECT_LE(longest, 16u);
        EXPECT_LE(longest - shortest, 1u);
        // No more steps than it takes.
        EXPECT_GT(ms, 16u * static_cast<Uint32>(count - 1));
    }
}

// The loop never asks for more than the stall limit, but FrameParts holds
// for any length: near 2^32 rounding up must not wrap to no parts at all.
TEST(FrameParts, AnyLengthGivesAtMostTheMostPartsAddingUpToIt)
{
    for (Uint32 ms : { 0u, 41u, 42u, 255u, 256u, 257u, 1000u, 3600000u, 0x7FFFFFFFu, 0xFFFFFFEFu, 0xFFFFFFF0u,
                       0xFFFFFFF1u, 0xFFFFFFFEu, 0xFFFFFFFFu }) {
        SCOPED_TRACE(ms);
        Uint32 parts[maxFrameParts];
        const int count = FrameParts(ms, parts);
        ASSERT_GE(count, 1);
        ASSERT_LE(count, maxFrameParts);
        uint64_t sum = 0;
        Uint32 longest = 0;
        Uint32 shortest = 0xFFFFFFFFu;
        for (int i = 0; i < count; i++) {
            sum += parts[i];
            longest = std::max(longest, parts[i]);
            shortest = std::min(shortest, parts[i]);
        }
        EXPECT_EQ(sum, ms);
        EXPECT_LE(longest - shortest, 1u);
        if (ms > 41) {
            EXPECT_EQ(count, static_cast<int>(std::min<uint64_t>((uint64_t{ ms } + 15) / 16, maxFrameParts)));
        }
    }
}

TEST(FrameParts, OnlyAFrameOverAQuarterSecondIsAStall)
{
    const Uint32 rows[][2] = { { 10, 10 },  { 41, 41 },   { 150, 150 },    { 250, 250 },
                               { 251, 16 }, { 1000, 16 }, { 3600000, 16 }, { 0xFFFFFFFFu, 16 } };
    for (const auto& row : rows)
        EXPECT_EQ(PlayedFrameMs(row[0]), row[1]) << row[0];
}

// Level 1 in play, its first frame drawn, the generator at its default seed.
class LongFrames : public testing::Test {
protected:
    OffscreenSwap swap;

    // Tests that try several settings call SetUp again for each one.
    void SetUp() override
    {
        AutopilotDrawOnScreen(swap);
        StartTestWorld();
        GameSrand(1);
        swap = AutopilotDrawOffscreen();
        game.inMenu = 0;
        game.panelState = 0;
        game.newGameRequested = 0;
        Frame(16);
    }
    void TearDown() override { AutopilotDrawOnScreen(swap); }

    static void Frame(Uint32 ms)
    {
        manualClock.now += ms;
        RunFrame();
    }

    // Puts the bat where the ball, drifting sideways through a frame of up
    // to 150 ms, still lands on it.
    static void BatUnderBall() { game.batX = game.ballX - (game.ballDX > 0 ? 16 : 48); }

    // How deep the ball stands inside the deepest brick still standing.
    static int DeepestInBrick()
    {
        int deepest = 0;
        for (const Brick& b : brickTable.bricks) {
            if (b.kind == 0)
                continue;
            int across = std::min(game.ballX + 16, b.right) - std::max(game.ballX, b.left);
            int down = std::min(game.ballY + 16, b.bottom) - std::max(game.ballY, b.top);
            deepest = std::max(deepest, std::min(across, down));
        }
        return deepest;
    }
};

struct World {
    GameState game;
    LevelMap map;
    BrickTable table;
};

static World Save()
{
    return World{ game, workingMap, brickTable };
}

static void Restore(const World& w)
{
    game = w.game;
    workingMap = w.map;
    brickTable = w.table;
}

static void ExpectSameRules(const World& a, const World& b)
{
    EXPECT_EQ(a.game.ballX, b.game.ballX);
    EXPECT_EQ(a.game.ballY, b.game.ballY);
    EXPECT_EQ(a.game.ballDX, b.game.ballDX);
    EXPECT_EQ(a.game.ballDY, b.game.ballDY);
    EXPECT_EQ(a.game.score, b.game.score);
    EXPECT_EQ(a.game.lives, b.game.lives);
    EXPECT_EQ(a.game.bricksLeft, b.game.bricksLeft);
    EXPECT_EQ(a.game.panelState, b.game.panelState);
    EXPECT_EQ(a.game.wallTimer, b.game.wallTimer);
    EXPECT_EQ(a.game.bonus10Timer, b.game.bonus10Timer);
    EXPECT_EQ(0, memcmp(&a.map, &b.map, sizeof a.map));
}

TEST_F(LongFrames, ASlowFrameIsPlayedAsItsStepsAndStopsAtALostBall)
{
    // Mid-level, the ball among the bricks; then the ball about to leave the
    // playfield with the bat away, where the steps must stop at the loss.
    for (int setting = 0; setting < 2; setting++) {
        for (Uint32 ms : { 42u, 60u, 100u, 150u, 250u }) {
            SCOPED_TRACE(testing::Message() << ms << " ms, setting " << setting);
            SetUp();
            // A bonus timer counts down in the frame too, by the whole of it.
            game.bonus10Shown = 1;
            game.bonus10Timer = 150;
            if (setting == 0) {
                for (int i = 0; i < 300; i++) {
                    BatUnderBall();
                    Frame(16);
                }
            } else {
                game.ballX = 300;
                game.ballY = 375;
                game.ballDY = 2;
                game.batX = 162;
            }
            World before = Save();
            GameSrand(7);
            Frame(ms);
            World whole = Save();

            Restore(before);
            GameSrand(7);
            Uint32 parts[maxFrameParts];
            int count = FrameParts(ms, parts);
            ASSERT_GT(count, 1);
            game.frameDelta = FrameDeltaFromMs(static_cast<int32_t>(ms));
            PlayOncePerFrame();
            for (int i = 0; i < count; i++) {
                game.frameDelta = FrameDeltaFromMs(static_cast<int32_t>(parts[i]));
                PlayBallStep();
                if (game.panelState != 0 || game.inMenu != 0)
                    break;
            }
            ExpectSameRules(whole, Save());
            // The frame is still measured whole, for the bat and the debris.
            EXPECT_EQ(whole.game.frameDelta, FrameDeltaFromMs(static_cast<int32_t>(ms)));
            if (setting == 1) {
                EXPECT_EQ(whole.game.lives, before.game.lives - 1);
                EXPECT_EQ(whole.game.ballY, 370) << "the ball moved on after it was lost";
            }
            TearDown();
        }
    }
}

TEST_F(LongFrames, SteadySlowFramesNeverCarryTheBallThroughTheBatOrIntoABrick)
{
    for (Uint32 ms : { 60u, 80u, 100u, 150u }) {
        SCOPED_TRACE(testing::Message() << ms << " ms frames");
        SetUp();
        int livesAtStart = game.lives;
        int deepest = 0;
        int frames = 0;
        // A level at 16 ms takes about 67 s of play; allow three times that.
        while (game.panelState == 0 && frames < static_cast<int>(200000 / ms)) {
            BatUnderBall();
            Frame(ms);
            deepest = std::max(deepest, DeepestInBrick());
            frames++;
        }
        EXPECT_EQ(game.lives, livesAtStart) << "the ball got past the bat under it";
        // A 16 ms step moves the ball at most 3 pixels.
        EXPECT_LE(deepest, 3);
        EXPECT_EQ(game.panelState, 1) << "the level was not cleared in " << frames << " frames";
        TearDown();
    }
}

TEST_F(LongFrames, NoSlowFrameCarriesTheBallOverTheBatsBand)
{
    // From every height above the band, at every speed, with the bat under
    // the ball: it must come back up, never fall past.
    for (Uint32 ms : { 42u, 60u, 80u, 100u, 150u, 250u }) {
        for (int32_t direction : { 1, 2 }) {
            for (int32_t y = 300; y < 364; y++) {
                SCOPED_TRACE(testing::Message() << ms << " ms, direction " << direction << ", from y " << y);
                SetUp();
                int livesBefore = game.lives;
                game.ballX = 300;
                game.ballY = y;
                game.ballDX = 2;
                game.ballDY = direction;
                BatUnderBall();
                Frame(ms);
                ASSERT_EQ(game.lives, livesBefore);
                TearDown();
            }
        }
    }
}

TEST_F(LongFrames, AStallInPlayCostsNothing)
{
    struct Row {
        const char* name;
        Uint32 ms;
    };
    const Row rows[] = { { "100 ms", 100 }, { "1 s", 1000 }, { "1 hour", 3600000 } };
    for (const Row& row : rows) {
        // Falling onto the bat: the stall must not drop it past the bat.
        SCOPED_TRACE(row.name);
        SetUp();
        game.ballX = 300;
        game.ballY = 340;
        game.ballDX = 2;
        game.ballDY = 2;
        int livesBefore = game.lives;
        BatUnderBall();
        Frame(row.ms);
        for (int i = 0; i < 20; i++)
            Frame(16);
        EXPECT_EQ(game.lives, livesBefore);
        EXPECT_LT(game.ballDY, 0) << "the bat did not send the ball back";
        EXPECT_EQ(game.panelState, 0);

        // Rising under a brick: the stall must not carry it through.
        SetUp();
        const Brick& b = brickTable.bricks[fieldColumns * 7 + 8];
        ASSERT_NE(b.kind, 0);
        int hitsBefore = b.hitsLeft;
        game.ballX = b.left + 8;
        game.ballY = b.bottom + 2;
        game.ballDX = 2;
        game.ballDY = -2;
        Frame(row.ms);
        EXPECT_EQ(b.hitsLeft, hitsBefore - 1) << "the ball went past the brick above it";
        EXPECT_GT(game.ballDY, 0);
    }
}

TEST_F(LongFrames, AFrameAfterAStallPlaysAsOneOrdinaryFrame)
{
    game.wallActive = 1;
    game.wallTimer = 1000;
    game.bonus10Shown = 1;
    game.bonus10Timer = 150;
    World before = Save();
    Frame(16);
    World ordinary = Save();
    for (Uint32 stall : { 251u, 5000u, 3600000u }) {
        SCOPED_TRACE(stall);
        Restore(before);
        manualClock.now = before.game.lastTicks;
        Frame(stall);
        ExpectSameRules(ordinary, Save());
        EXPECT_EQ(game.wallActive, 1);
        EXPECT_EQ(game.bonus10Timer, ordinary.game.bonus10Timer);
        EXPECT_EQ(game.frameDelta, FrameDeltaFromMs(16));
        EXPECT_EQ(game.lastTicks, manualClock.now) << "the next frame must measure from after the stall";
    }
}

// The bonus timers count a frame once, by its whole length truncated to
// time units, as the bat and the falling bricks move by it; the steps of a
// long frame change only the ball's path. So the 1500-unit wall lasts
// ceil(1500 / trunc(ms / 10)) frames: 15 s at 10 ms frames, longer where
// truncation drops most (24 s at 16 ms), and no jump at the 41/42 ms edge
// (before, each of a 42 ms frame's three steps of 14 ms counted 1 unit, and
// the wall lasted 21.0 s against 15.4 s at 41 ms).
TEST_F(LongFrames, TheWallLastsByTheWholeFrameAtEveryFrameLength)
{
    struct Row {
        Uint32 ms;
        Uint32 wallMs;
    };
    const Row rows[] = { { 10, 15000 }, { 16, 24000 },  { 17, 25500 }, { 41, 15375 },
                         { 42, 15750 }, { 100, 15000 }, { 250, 15000 } };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.ms << " ms frames");
        SetUp();
        // An empty field, so no brick ends the level or starts a bonus.
        for (Brick& b : brickTable.bricks)
            b.kind = 0;
        game.wallActive = 1;
        game.wallTimer = 1500;
        Uint32 frames = 0;
        while (game.wallActive == 1 && frames < 10000) {
            Frame(row.ms);
            frames++;
        }
        EXPECT_EQ(game.panelState, 0);
        printf("%3u ms frames: the wall lasts %u frames, %.3f s\n", row.ms, frames,
               static_cast<double>(frames * row.ms) / 1000.0);
        EXPECT_EQ(frames * row.ms, row.wallMs);
        TearDown();
    }
}
