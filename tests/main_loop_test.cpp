#include "support.h"

#include "app/clock.h"
#include "app/main_loop.h"
#include "game/state.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

class MainLoop : public testing::Test {
protected:
    void SetUp() override { ResetWorld(); }
};

struct Flags {
    int inMenu, panelState, gameCompleted, newGameRequested, quit;
};

TEST_F(MainLoop, EnterAndEscapeMoveBetweenTheStates)
{
    struct Row {
        const char* name;
        SDLKey key;
        Flags before, after;
    };
    const Row rows[] = {
        { "Enter in the menu", SDLK_RETURN, { 1, 0, 0, 0, 0 }, { 0, 0, 0, 1, 0 } },
        { "Enter on the end-of-game panel", SDLK_RETURN, { 1, 1, 1, 0, 0 }, { 1, 0, 0, 0, 0 } },
        { "Enter on the ready panel", SDLK_RETURN, { 0, 2, 0, 0, 0 }, { 0, 0, 0, 0, 0 } },
        { "Enter on the result panel", SDLK_RETURN, { 0, 1, 0, 0, 0 }, { 0, 0, 0, 0, 0 } },
        { "Enter in play", SDLK_RETURN, { 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0 } },
        { "keypad Enter in the menu", SDLK_KP_ENTER, { 1, 0, 0, 0, 0 }, { 1, 0, 0, 0, 0 } },
        { "Escape in the menu", SDLK_ESCAPE, { 1, 0, 0, 0, 0 }, { 1, 0, 0, 0, 1 } },
        { "Escape on the end-of-game panel", SDLK_ESCAPE, { 1, 1, 1, 0, 0 }, { 1, 1, 1, 0, 1 } },
        { "Escape in play", SDLK_ESCAPE, { 0, 0, 0, 0, 0 }, { 1, 0, 0, 0, 0 } },
        { "Escape on the ready panel", SDLK_ESCAPE, { 0, 2, 0, 0, 0 }, { 1, 0, 0, 0, 0 } },
        { "Escape on the result panel", SDLK_ESCAPE, { 0, 1, 1, 0, 0 }, { 1, 0, 1, 0, 0 } },
        { "Space", SDLK_SPACE, { 0, 2, 0, 0, 0 }, { 0, 2, 0, 0, 0 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetWorld();
        game.inMenu = row.before.inMenu;
        game.panelState = row.before.panelState;
        game.gameCompleted = row.before.gameCompleted;
        game.newGameRequested = row.before.newGameRequested;
        HandleKeyDown(row.key);
        EXPECT_EQ(game.inMenu, row.after.inMenu);
        EXPECT_EQ(game.panelState, row.after.panelState);
        EXPECT_EQ(game.gameCompleted, row.after.gameCompleted);
        EXPECT_EQ(game.newGameRequested, row.after.newGameRequested);
        EXPECT_EQ(quitRequested, row.after.quit);
    }
}

TEST_F(MainLoop, EscapeFromAGameResetsOnlyWhatTheMenuNeeds)
{
    game.inMenu = 0;
    game.level = 7;
    game.levelSetupPending = 0;
    game.lives = 1;
    game.score = 345;
    game.batX = 300;
    game.ballX = 222;
    game.ballY = 111;
    game.ballDX = 2;
    game.ballDY = 1;
    game.wallActive = 1;
    game.wallTimer = 700;
    game.debrisCount = 9;
    game.bricksLeft = 12;
    game.gamePlayed = 1;
    game.newGameRequested = 0;
    ReturnToMenu();
    EXPECT_EQ(game.inMenu, 1);
    EXPECT_EQ(game.level, 1);
    EXPECT_EQ(game.levelSetupPending, 1);
    EXPECT_EQ(game.batX, 160);
    EXPECT_EQ(game.ballX, 170);
    EXPECT_EQ(game.ballY, 370);
    EXPECT_EQ(game.ballDX, -2);
    EXPECT_EQ(game.ballDY, -2);
    EXPECT_EQ(game.lives, 3);
    EXPECT_EQ(game.score, 0);
    EXPECT_EQ(game.wallActive, 1);
    EXPECT_EQ(game.wallTimer, 700);
    EXPECT_EQ(game.debrisCount, 9);
    EXPECT_EQ(game.bricksLeft, 12);
    EXPECT_EQ(game.newGameRequested, 0);
}

TEST_F(MainLoop, OneEnterOnTheEndOfGamePanelOnlyClosesIt)
{
    game.panelState = 1;
    game.gameCompleted = 1;
    PushKey(SDLK_RETURN);
    EXPECT_EQ(RunUntilFrame(), LoopDrewFrame);
    EXPECT_EQ(game.inMenu, 1);
    EXPECT_EQ(game.panelState, 0);
    EXPECT_EQ(game.gameCompleted, 0);

    PushKey(SDLK_RETURN);
    EXPECT_EQ(RunUntilFrame(), LoopDrewFrame);
    EXPECT_EQ(game.inMenu, 0);
    EXPECT_EQ(game.panelState, 2);
    EXPECT_EQ(game.gamePlayed, 1);
}

TEST_F(MainLoop, AQuitRequestStillDrainsTheQueueAndDrawsOneMoreFrame)
{
    PushKey(SDLK_ESCAPE);
    PushKey(SDLK_RETURN);
    EXPECT_EQ(RunUntilFrame(), LoopQuit);
    // The Enter behind the Escape left the menu, and that last frame was the
    // new game's first play frame.
    EXPECT_EQ(game.inMenu, 0);
    EXPECT_EQ(game.newGameRequested, 0);
    EXPECT_EQ(game.panelState, 2);
    EXPECT_EQ(game.lastTicks, 10u);
}

TEST_F(MainLoop, ACloseRequestEndsTheLoopAfterTheFrame)
{
    game.inMenu = 0;
    game.panelState = 2;
    PushQuit();
    EXPECT_EQ(RunUntilFrame(), LoopQuit);
    EXPECT_EQ(game.lastTicks, 10u);
}

TEST_F(MainLoop, EscapeAndEnterQueuedInPlayStartANewGameAtOnce)
{
    game.inMenu = 0;
    game.newGameRequested = 0;
    game.level = 4;
    game.score = 250;
    PushKey(SDLK_ESCAPE);
    PushKey(SDLK_RETURN);
    EXPECT_EQ(RunUntilFrame(), LoopDrewFrame);
    EXPECT_EQ(quitRequested, 0);
    EXPECT_EQ(game.inMenu, 0);
    EXPECT_EQ(game.level, 1);
    EXPECT_EQ(game.panelState, 2);
    EXPECT_EQ(game.bricksLeft, 16);
}

TEST_F(MainLoop, ANewGameOpensWithOnePlayFrameThenTheReadyPanel)
{
    manualClock.now = 30;
    PushKey(SDLK_RETURN);
    RunUntilFrame();
    EXPECT_EQ(game.panelState, 2);
    EXPECT_EQ(game.lives, 4);
    EXPECT_EQ(game.score, 1);
    EXPECT_EQ(game.bricksLeft, 16);
    EXPECT_EQ(game.brickLayerDirty, 0);
    // 30 ms moved the ball one step from where the level put it.
    EXPECT_EQ(game.ballX, 170 - 7);
    EXPECT_EQ(game.ballY, 370 - 7);
}

TEST_F(MainLoop, NoFrameIsMeasuredShorterThanTenMilliseconds)
{
    struct Row { Uint32 now; Uint32 slept; float delta; };
    const Row rows[] = { { 0, 10, 1.0f }, { 3, 7, 1.0f }, { 10, 0, 1.0f }, { 25, 0, 2.5f }, { 1000, 0, 100.0f } };
    for (const Row& row : rows) {
        ResetWorld();
        manualClock.now = row.now;
        RunFrame();
        EXPECT_EQ(manualClock.slept, row.slept) << row.now;
        EXPECT_EQ(game.frameDelta, row.delta) << row.now;
        EXPECT_EQ(game.lastTicks, std::max<Uint32>(row.now, 10)) << row.now;
    }
    // The floor counts from the previous frame, not from tick 0.
    manualClock.now = 1004;
    RunFrame();
    EXPECT_EQ(manualClock.slept, 6u);
    EXPECT_EQ(game.lastTicks, 1010u);
}

TEST_F(MainLoop, HeldArrowsMoveTheBatByThePreviousFrameInEveryState)
{
    HoldKey(SDLK_LEFT, true);
    RunFrame();     // the previous frame's time was 0
    EXPECT_EQ(game.batX, 160);
    manualClock.now = 30;
    RunFrame();     // moves by the 10 ms of the first frame
    EXPECT_EQ(game.batX, 155);
    RunFrame();     // and now by the 20 ms of the second
    EXPECT_EQ(game.batX, 145);
    HoldKey(SDLK_RIGHT, true);
    RunFrame();
    EXPECT_EQ(game.batX, 145);
}

// The real program, started from a folder whose GFX lacks one image.
TEST(Program, AMissingImageIsNamedAndEndsTheProgramWithCodeOne)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("brickfall-missing-" + std::to_string(getpid()));
    fs::create_directories(dir / "GFX");
    for (const auto& entry : fs::directory_iterator("GFX"))
        if (entry.path().filename() != "B3.png")
            fs::copy_file(entry.path(), dir / "GFX" / entry.path().filename());
    std::string command = "cd '" + dir.string() + "' && SDL_VIDEODRIVER=dummy '" BRICKFALL_EXE "' 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    char line[512] = {};
    std::string text;
    while (fgets(line, sizeof line, out))
        text += line;
    int status = pclose(out);
    fs::remove_all(dir);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(text.rfind("Unable to load GFX/B3.png: ", 0), 0u) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

// A close request (SDL turns SIGTERM into one) ends the real program with code 0.
TEST(Program, RunsUntilAskedToCloseThenExitsWithCodeZero)
{
    // SIGTERM is only a close request once SDL has taken the signal over:
    // wait for that, then a moment more for the loop to run.
    std::string command =
        "SDL_VIDEODRIVER=dummy '" BRICKFALL_EXE "' & pid=$!; "
        "for i in $(seq 200); do "
        "  mask=$(awk '/^SigCgt/ {print $2}' /proc/$pid/status 2>/dev/null); "
        "  [ -n \"$mask\" ] && [ $((0x$mask & 0x4000)) -ne 0 ] && break; sleep 0.05; "
        "done; sleep 1; kill -TERM $pid; wait $pid";
    int status = system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(MainLoop, TheFrameThatFindsEveryLevelClearedShowsTheCompletionPanel)
{
    // Enter on the last "WELL DONE!" panel, after a long frame in which the
    // ball has already dropped below the playfield with a spare life left.
    game.inMenu = 0;
    game.panelState = 0;
    game.newGameRequested = 0;
    game.gamePlayed = 1;
    game.level = 11;
    game.levelSetupPending = 1;
    game.lives = 2;
    game.score = 2101;
    game.ballX = 300;
    game.ballY = 390;
    game.ballDY = 2;
    RunFrame();
    EXPECT_EQ(game.gameCompleted, 1);
    EXPECT_EQ(game.inMenu, 1);
    EXPECT_EQ(game.panelState, 1);
    EXPECT_EQ(game.lives, 2);

    RunFrame();
    EXPECT_TRUE(ShowsBlockText(192, 176, "CONGRATULATIONS!"));

    // Closing that panel clears the mark, so the next game over reads so.
    HandleKeyDown(SDLK_RETURN);
    EXPECT_EQ(game.gameCompleted, 0);
    EXPECT_EQ(game.inMenu, 1);
}
