// Controllers on Windows: SDL 2's game controllers (XInput pads among
// them) as the Windows target reads them, plugged in during play, pulled
// out and plugged in again. Real devices are SDL 2's virtual joysticks, in
// the SDL2.dll the game ships.
#include "autopilot_player.h"
#include "virtual_pads.h"

#include "app/clock.h"
#include "app/input.h"
#include "app/main_loop.h"
#include "app/world.h"
#include "game/state.h"
#include "platform.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The game started once, then a fresh world on the manual clock.
void StartTestWorld()
{
    static bool started = false;
    if (!started) {
        ASSERT_EQ(StartUp(), 0) << "start-up failed: " << SDL_GetError();
        started = true;
    }
    AutopilotResetWorld();
}

void RunUntilFrame()
{
    while (MainLoopStep() == LoopHandledEvent) {
    }
}

// SDL 2's controller layout, as a virtual controller has it.
constexpr int buttonBack = 4, buttonStart = 6, dpadRight = 14, axisLeftX = 0;

void Frames(int count)
{
    for (int i = 0; i < count; i++) {
        manualClock.now += 16;
        RunUntilFrame();
    }
}

// Play under way, the bat at 200 and the previous frame 16 ms long: each
// frame steered moves it 8 pixels.
void IntoPlay()
{
    game.inMenu = 0;
    game.newGameRequested = 0;
    game.levelSetupPending = 0;
    game.panelState = panelNone;
    game.ballX = 300;
    game.ballY = 150;
    game.ballDX = 0;
    game.ballDY = 0;
    Frames(1);
    game.batX = 200;
}

class WindowsPads : public testing::Test {
protected:
    Sdl2 sdl2{};
    void* pad = nullptr;

    void SetUp() override
    {
        StartTestWorld();
        if (HasFatalFailure())
            return;
        std::string why;
        ASSERT_TRUE(FindSdl2(&sdl2, &why)) << why;
        // No window of the dummy driver ever has the focus.
        sdl2.setHint("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
        ASSERT_EQ(sdl2.initSubSystem(sdl2InitJoystick), 0);
    }
    void TearDown() override
    {
        if (sdl2.quitSubSystem == nullptr)
            return;
        if (pad != nullptr)
            Unplug();
        Frames(1);
        sdl2.quitSubSystem(sdl2InitJoystick);
        ResetWorld();
    }
    void Plug()
    {
        const int index = sdl2.attachVirtual(sdl2TypeGameController, 6, 15, 0);
        ASSERT_GE(index, 0);
        pad = sdl2.open(index);
        ASSERT_NE(pad, nullptr);
    }
    void Unplug()
    {
        sdl2.close(pad);
        sdl2.detachVirtual(0);
        pad = nullptr;
    }
    void Press(int button)
    {
        sdl2.setButton(pad, button, 1);
        Frames(1);
        sdl2.setButton(pad, button, 0);
        Frames(1);
    }
};

TEST_F(WindowsPads, APadPluggedInDuringPlaySteersAndAgainWhenReplugged)
{
    IntoPlay();
    Plug();
    sdl2.setButton(pad, dpadRight, 1);
    // The pass that opens it reads it from the next one on.
    Frames(2);
    EXPECT_GT(game.batX, 200) << "a pad plugged in during play did not steer";
    EXPECT_LE(game.batX, 216);

    Unplug();
    Frames(1);
    const int stopped = game.batX;
    Frames(2);
    EXPECT_EQ(game.batX, stopped) << "still steered after it was pulled out";

    Plug();
    Frames(1);
    sdl2.setButton(pad, dpadRight, 1);
    Frames(2);
    EXPECT_EQ(game.batX, stopped + 16) << "plugged in again, it did not steer";
    sdl2.setButton(pad, dpadRight, 0);
    Frames(1);

    // Its buttons too: Back goes to the menu, Start begins a game.
    Press(buttonBack);
    EXPECT_EQ(game.inMenu, 1);
    Press(buttonStart);
    EXPECT_EQ(game.inMenu, 0);
}

TEST_F(WindowsPads, TheStickSteersBothWays)
{
    IntoPlay();
    Plug();
    Frames(1);
    sdl2.setAxis(pad, axisLeftX, 32767);
    Frames(2);
    const int right = game.batX;
    EXPECT_GT(right, 200) << "the stick pushed right did not steer";
    sdl2.setAxis(pad, axisLeftX, -32768);
    Frames(3);
    EXPECT_LT(game.batX, right) << "the stick pushed left did not steer back";
    sdl2.setAxis(pad, axisLeftX, 0);
    Frames(1);
    const int rest = game.batX;
    Frames(2);
    EXPECT_EQ(game.batX, rest) << "the stick at rest still steered";
}

} // namespace
