// A whole game replayed: the autopilot plays from the menu through all ten
// levels to the completion panel, and every level clear must come at the
// same frame, with the same score and the same frames drawn as when the
// table below was recorded. Any change to a rule or a drawing shows as the
// first level that differs. Record a new table, after a change that is
// meant, with `build/tools/autopilot --runs 1 --table`.
#include "support.h"
#include "autopilot_player.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <vector>

static const LevelClear recordedClears[10] = {
#include "replay_levels.inc"
};

TEST(Replay, TheOffscreenStandInDrawsWhatTheScreenShows)
{
    // The replay draws into a plain surface to skip the flip; the first
    // level's frames must be the same on both.
    EnsureGameStarted();
    std::vector<Uint64> onScreen;
    std::vector<Uint64> offScreen;
    RecordedGame rec;
    for (int pass = 0; pass < 2; pass++) {
        OffscreenSwap swap;
        if (pass == 1)
            swap = AutopilotDrawOffscreen();
        ASSERT_EQ(pass == 1, swap.stand != nullptr);
        AutopilotStartGame(rec);
        while (rec.clearCount == 0 && AutopilotRecordFrame(rec))
            (pass == 0 ? onScreen : offScreen).push_back(ScreenChecksum());
        AutopilotDrawOnScreen(swap);
    }
    ASSERT_EQ(rec.clearCount, 1);
    EXPECT_GT(onScreen.size(), 1000u);
    EXPECT_TRUE(onScreen == offScreen);
}

// Under emulation the whole game takes far too long for every run of CI:
// BRICKFALL_REPLAY_LEVELS=N stops after the Nth level is cleared and checks
// only those levels.
static int LevelsToReplay()
{
    const char* text = getenv("BRICKFALL_REPLAY_LEVELS");
    int levels = text != nullptr ? atoi(text) : 10;
    return levels >= 1 && levels <= 10 ? levels : 10;
}

TEST(Replay, TheWholeGamePlaysAsRecorded)
{
    const int levels = LevelsToReplay();
    EnsureGameStarted();
    OffscreenSwap swap = AutopilotDrawOffscreen();
    ASSERT_NE(swap.stand, nullptr);
    RecordedGame rec;
    AutopilotStartGame(rec);
    while (rec.pilot.frames < 400000 && (levels == 10 || rec.clearCount < levels) && AutopilotRecordFrame(rec)) {
    }
    AutopilotDrawOnScreen(swap);

    for (int i = 0; i < levels; i++) {
        const LevelClear& want = recordedClears[i];
        ASSERT_LT(i, rec.clearCount) << "level " << want.level << " was never cleared";
        const LevelClear& got = rec.clears[i];
        ASSERT_EQ(got.level, want.level);
        // Stop at the first level that differs: the later ones follow from it.
        ASSERT_EQ(got.frame, want.frame) << "level " << want.level;
        ASSERT_EQ(got.score, want.score) << "level " << want.level;
        ASSERT_EQ(got.lives, want.lives) << "level " << want.level;
        ASSERT_EQ(got.framesHash, want.framesHash) << "level " << want.level << " drew other frames";
    }
    if (levels < 10) {
        printf("replayed only the first %d of 10 levels (BRICKFALL_REPLAY_LEVELS)\n", levels);
        RecordProperty("levels", levels);
        return;
    }
    EXPECT_EQ(rec.finished, 1);
    EXPECT_EQ(game.gameCompleted, 1);
    EXPECT_EQ(game.inMenu, 1);
    EXPECT_EQ(game.panelState, 1);
}
