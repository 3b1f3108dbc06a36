#include "support.h"

#include "app/clock.h"
#include "app/main_loop.h"
#include "game/flow.h"
#include "game/state.h"
#include "screens/block_font.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <string>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

class MainLoop : public testing::Test {
protected:
    void SetUp() override { StartTestWorld(); }
};

namespace {
// What Enter and Escape change, and the quit request Escape may make.
struct KeyFlags {
    int inMenu, panelState, gameCompleted, newGameRequested, quit;
};
} // namespace

TEST_F(MainLoop, EnterAndEscapeMoveBetweenTheStates)
{
    struct Row {
        const char* name;
        SDLKey key;
        KeyFlags before, after;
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
        StartTestWorld();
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
    struct Row {
        Uint32 now;
        Uint32 slept;
        float delta;
    };
    const Row rows[] = { { 0, 10, 1.0f }, { 3, 7, 1.0f },    { 10, 0, 1.0f },
                         { 25, 0, 2.5f }, { 250, 0, 25.0f }, { 1000, 0, 1.6f } };
    for (const Row& row : rows) {
        StartTestWorld();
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
    RunFrame(); // the previous frame's time was 0
    EXPECT_EQ(game.batX, 160);
    manualClock.now = 30;
    RunFrame(); // moves by the 10 ms of the first frame
    EXPECT_EQ(game.batX, 155);
    RunFrame(); // and now by the 20 ms of the second
    EXPECT_EQ(game.batX, 145);
    HoldKey(SDLK_RIGHT, true);
    RunFrame();
    EXPECT_EQ(game.batX, 145);
}

// The real program, run to its end with a time limit, so a hang shows as a
// failure instead of stopping the suite.
struct ProgramRun {
    int exited = 0; // 0 when it had to be killed
    int code = -1;
    std::string out;
    std::string err;
};

// At most limit bytes: a program that fails by flooding its output should
// not flood the test log too.
static std::string ReadWhole(const std::filesystem::path& path, size_t limit = 1 << 20)
{
    std::string text;
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr)
        return text;
    char buffer[4096];
    size_t got;
    while (text.size() < limit && (got = fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, got);
    fclose(f);
    return text.substr(0, limit);
}

// Runs the game in dir with the environment changes in envArgs (as for
// env(1)), killed after 10 seconds.
static ProgramRun RunProgram(const std::filesystem::path& dir, const std::string& envArgs)
{
    namespace fs = std::filesystem;
    fs::path out = fs::temp_directory_path() / ("brickfall-out-" + std::to_string(getpid()));
    fs::path err = fs::temp_directory_path() / ("brickfall-err-" + std::to_string(getpid()));
    std::string command = "cd '" + dir.string() + "' && env " + envArgs + " timeout -s KILL 10 '" BRICKFALL_EXE "' >'" +
                          out.string() + "' 2>'" + err.string() + "'";
    int status = system(command.c_str());
    ProgramRun run;
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.exited = WIFEXITED(status) && run.code != 128 + SIGKILL && run.code != 124;
    run.out = ReadWhole(out, 4096);
    run.err = ReadWhole(err, 4096);
    fs::remove(out);
    fs::remove(err);
    return run;
}

// A copy of GFX/ in a fresh folder, with one file replaced by the given
// bytes (or left out when bytes is null).
static std::filesystem::path GfxCopyWith(const char* file, const std::string* bytes)
{
    namespace fs = std::filesystem;
    static int made = 0;
    fs::path dir =
        fs::temp_directory_path() / ("brickfall-gfx-" + std::to_string(getpid()) + "-" + std::to_string(made++));
    fs::remove_all(dir);
    fs::create_directories(dir / "GFX");
    for (const auto& entry : fs::directory_iterator("GFX"))
        if (entry.path().filename() != file)
            fs::copy_file(entry.path(), dir / "GFX" / entry.path().filename());
    if (bytes != nullptr) {
        FILE* f = fopen((dir / "GFX" / file).c_str(), "wb");
        fwrite(bytes->data(), 1, bytes->size(), f);
        fclose(f);
    }
    return dir;
}

// The smallest file that made image loading spin for ever: a valid 1x1
// header, then a text chunk cut off right after its 8-byte header.
static std::string TruncatedTextChunkPng()
{
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    PutBigEndian(header, 1);
    PutBigEndian(header, 1);
    header += std::string("\x08\x00\x00\x00\x00", 5);
    png += PngChunk("IHDR", header);
    PutBigEndian(png, 16);
    png += "tEXt";
    return png;
}

TEST(Program, AMissingImageIsNamedAndEndsTheProgramWithCodeOne)
{
    std::filesystem::path dir = GfxCopyWith("B3.png", nullptr);
    ProgramRun run = RunProgram(dir, "SDL_VIDEODRIVER=dummy");
    std::filesystem::remove_all(dir);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out.rfind("Unable to load GFX/B3.png: ", 0), 0u) << run.out;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
}

TEST(Program, ADamagedImageIsNamedAtOnceAndQuietly)
{
    ASSERT_EQ(TruncatedTextChunkPng().size(), 41u);
    std::string bat = ReadWhole("GFX/MAILA.png");
    std::string background = ReadWhole("GFX/TAUSTA.png");
    ASSERT_GT(bat.size(), 100u);
    struct Case {
        const char* file;
        std::string bytes;
    };
    const Case cases[] = {
        { "64font.png", TruncatedTextChunkPng() },                     // the first image loaded
        { "parafont.png", TruncatedTextChunkPng() },                   // the HUD font
        { "TAUSTA.png", background.substr(0, background.size() / 2) }, // cut inside the image data
        { "MAILA.png", bat.substr(0, bat.size() - 12) },               // IEND missing
        { "PALLO.png", "not an image at all\n" },
        { "B2.png", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::filesystem::path dir = GfxCopyWith(c.file, &c.bytes);
        ProgramRun run = RunProgram(dir, "SDL_VIDEODRIVER=dummy");
        std::filesystem::remove_all(dir);
        EXPECT_TRUE(run.exited) << "killed after the time limit";
        EXPECT_EQ(run.code, 1);
        std::string prefix = std::string("Unable to load GFX/") + c.file + ": ";
        EXPECT_EQ(run.out.rfind(prefix, 0), 0u) << run.out;
        EXPECT_GT(run.out.size(), prefix.size() + 1) << "no reason given";
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
        EXPECT_EQ(run.err, "");
    }
}

// With no display and no driver asked for, SDL would fall back to one that
// shows nothing and the game would run unseen for ever.
TEST(Program, WithoutADisplayItSaysSoAndEndsWithCodeOne)
{
    ProgramRun run = RunProgram(std::filesystem::current_path(), "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_TRUE(run.exited) << "killed after the time limit";
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "Unable to set 640x400 video: no display found (is DISPLAY or WAYLAND_DISPLAY set?)\n");
}

TEST_F(MainLoop, FramesAcrossTheTickCounterWrapKeepTheirLength)
{
    // SDL's tick counter wraps after 2^32 ms (49.7 days of play).
    game.lastTicks = 0xFFFFFFFAu;
    manualClock.now = 10; // 16 ms later
    RunFrame();
    EXPECT_EQ(game.frameDelta, FrameDeltaFromMs(16));
    EXPECT_EQ(game.lastTicks, 10u);
    EXPECT_EQ(manualClock.slept, 0u);

    // A short frame across the wrap still waits for the 10 ms floor.
    game.lastTicks = 0xFFFFFFFDu;
    manualClock.now = 2; // 5 ms later
    RunFrame();
    EXPECT_EQ(manualClock.slept, 5u);
    EXPECT_EQ(game.frameDelta, FrameDeltaFromMs(10));
    EXPECT_EQ(game.lastTicks, 7u);

    // And the bat moves by that frame's time, not by some 2^32 ms.
    HoldKey(SDLK_RIGHT, true);
    int32_t before = game.batX;
    manualClock.now = 17;
    RunFrame();
    EXPECT_EQ(game.batX, before + 5);
}

// A close request (SDL turns SIGTERM into one) ends the real program with code 0.
TEST(Program, RunsUntilAskedToCloseThenExitsWithCodeZero)
{
    if (UnderEmulation())
        GTEST_SKIP() << "under qemu-user every signal shows as caught in /proc/PID/status from the start, "
                        "so nothing tells when SDL has taken SIGTERM over; a SIGTERM sent before that kills the game";
    // SIGTERM is only a close request once SDL has taken the signal over:
    // wait for that, then a moment more for the loop to run.
    std::string command = "SDL_VIDEODRIVER=dummy '" BRICKFALL_EXE "' & pid=$!; "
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

// P stops the game where it stands; nothing moves and no frame is drawn
// however long the pause, and the frame after it plays as a stall: the
// ball moves a stall's step, no life is lost.
TEST_F(MainLoop, PausePlaysNoFramesAndResumesAsAStall)
{
    game.inMenu = 0;
    game.newGameRequested = 0;
    game.levelSetupPending = 0;
    game.panelState = panelNone;
    game.brickLayerDirty = 0;
    game.ballX = 300;
    game.ballY = 200;
    game.ballDX = 2;
    game.ballDY = 2;
    manualClock.now = 16;
    ASSERT_EQ(RunUntilFrame(), LoopDrewFrame);
    const int ballX = game.ballX, ballY = game.ballY, lives = game.lives;

    for (SDLKey key : { SDLK_p, SDLK_PAUSE }) {
        SCOPED_TRACE(key);
        PushKey(key);
        EXPECT_EQ(MainLoopStep(), LoopHandledEvent);
        EXPECT_EQ(gamePaused, 1);
        manualClock.now += 10000;
        EXPECT_EQ(MainLoopStep(), LoopPaused);
        EXPECT_EQ(game.ballX, ballX);
        EXPECT_EQ(game.ballY, ballY);
        EXPECT_TRUE(ShowsBlockText(BlockTextCenterX("PAUSED", 323), 184, "PAUSED"));
        PushKey(key);
        EXPECT_EQ(MainLoopStep(), LoopHandledEvent);
        EXPECT_EQ(gamePaused, 0);
        // Put the ball back so each key's resume starts alike.
        manualClock.now += 10000;
        ASSERT_EQ(RunUntilFrame(), LoopDrewFrame);
        EXPECT_EQ(playedFrameMs, 16u);
        EXPECT_EQ(game.lives, lives);
        EXPECT_GT(game.ballX, ballX);
        EXPECT_LE(game.ballX - ballX, 4);
        game.ballX = ballX;
        game.ballY = ballY;
    }
}

// Enter and Escape still do what they did, resuming first; a close request
// ends a paused game with its last frame.
TEST_F(MainLoop, KeysThatMeanSomethingResumeAPausedGame)
{
    SetPaused(1);
    PushKey(SDLK_RETURN);
    RunUntilFrame();
    EXPECT_EQ(gamePaused, 0);
    EXPECT_EQ(game.inMenu, 0);

    StartTestWorld();
    SetPaused(1);
    PushQuit();
    EXPECT_EQ(RunUntilFrame(), LoopQuit);
    EXPECT_EQ(gamePaused, 0);
}
