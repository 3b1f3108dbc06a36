/*
 * Plays level 1 from the menu to its end twice on the real loop, with the autopilot steering, and
 * checks that the level is cleared, the panel reads WELL DONE and LEVEL 2, and both runs give the
 * same frame count and screen checksums.
 */
#include "support.h"
#include "autopilot_player.h"

#include "game/game_rand.h"
#include "game/levels.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <vector>

// From the menu through level 1 on the real loop, as a player would.
static std::vector<Uint64> PlayLevelOne(int* framesPlayed)
{
    StartTestWorld();
    // Reseeding each run is what lets the second play match the first frame for frame.
    GameSrand(1);
    std::vector<Uint64> checksums;
    Autopilot pilot;

    AutopilotPress(SDLK_RETURN);
    RunUntilFrame();
    EXPECT_EQ(game.panelState, 2);
    RunUntilFrame(); // the first frame of the ready panel
    EXPECT_EQ(game.lives, 4);
    EXPECT_EQ(game.score, 1);

    // The 20000-frame cap ends a run that never clears the level, so the level check fails instead
    // of hanging.
    while (game.level == 1 && pilot.frames < 20000) {
        AutopilotFrame(pilot);
        checksums.push_back(ScreenChecksum());
        EXPECT_EQ(game.inMenu, 0) << "lost the game at frame " << pilot.frames;
        if (game.inMenu)
            break;
    }
    *framesPlayed = pilot.frames;
    return checksums;
}

TEST(FullGame, TheAutopilotClearsLevelOneAndSeesWellDone)
{
    int frames = 0;
    std::vector<Uint64> first = PlayLevelOne(&frames);
    ASSERT_EQ(game.level, 2) << "after " << frames << " frames";
    RecordProperty("frames", frames);
    EXPECT_EQ(game.panelState, 1);
    EXPECT_EQ(game.bricksLeft, 0);
    EXPECT_GE(game.score, 1 + 24);

    // One more frame draws the panel before its text is read.
    RunUntilFrame();
    EXPECT_TRUE(ShowsBlockText(243, 144, "WELL DONE!"));
    EXPECT_TRUE(ShowsBlockText(267, 176, "LEVEL 2"));

    // The same input gives the same frames.
    int framesAgain = 0;
    std::vector<Uint64> second = PlayLevelOne(&framesAgain);
    EXPECT_EQ(framesAgain, frames);
    EXPECT_TRUE(first == second);
}
