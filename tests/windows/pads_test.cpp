// Controllers on Windows: SDL 2's game controllers (XInput pads among
// them) and joysticks it has no layout for, as the Windows target reads
// them, plugged in during play, pulled out and plugged in again. Real
// devices are SDL 2's virtual joysticks, in the SDL2.dll the game ships.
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
constexpr int buttonA = 0, buttonBack = 4, buttonStart = 6, dpadRight = 14, axisLeftX = 0;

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
    int attached = 0;
    void* handles[4] = {};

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
        while (attached > 0)
            Unplug(attached - 1);
        Frames(1);
        sdl2.quitSubSystem(sdl2InitJoystick);
        ResetWorld();
    }
    // Plugged in: SDL 2 lists it at once, the game hears of it on its own.
    void* Plug(int type, int axes, int buttons, int hats)
    {
        const int index = sdl2.attachVirtual(type, axes, buttons, hats);
        EXPECT_GE(index, 0);
        void* handle = sdl2.open(index);
        EXPECT_NE(handle, nullptr);
        handles[attached++] = handle;
        return handle;
    }
    // The last one plugged in, pulled out.
    void Unplug(int which)
    {
        ASSERT_EQ(which, attached - 1);
        sdl2.close(handles[which]);
        sdl2.detachVirtual(which);
        attached--;
    }
    void Press(void* pad, int button)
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
    void* pad = Plug(sdl2TypeGameController, 6, 15, 0);
    sdl2.setButton(pad, dpadRight, 1);
    // The pass that opens it reads it from the next one on.
    Frames(2);
    EXPECT_GT(game.batX, 200) << "a pad plugged in during play did not steer";
    EXPECT_LE(game.batX, 216);
    EXPECT_EQ(padLayouts[0], padLayoutController);

    Unplug(0);
    Frames(1);
    const int stopped = game.batX;
    Frames(2);
    EXPECT_EQ(game.batX, stopped) << "still steered after it was pulled out";

    pad = Plug(sdl2TypeGameController, 6, 15, 0);
    Frames(1);
    sdl2.setButton(pad, dpadRight, 1);
    Frames(2);
    EXPECT_EQ(game.batX, stopped + 16) << "plugged in again, it did not steer";
    sdl2.setButton(pad, dpadRight, 0);
    Frames(1);

    // Its buttons too: Back goes to the menu, Start begins a game.
    Press(pad, buttonBack);
    EXPECT_EQ(game.inMenu, 1);
    Press(pad, buttonStart);
    EXPECT_EQ(game.inMenu, 0);
}

TEST_F(WindowsPads, TheStickSteersBothWays)
{
    IntoPlay();
    void* pad = Plug(sdl2TypeGameController, 6, 15, 0);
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

// A joystick SDL 2 has no layout for plays too, as on the desktop: its
// first two buttons and its hat; the known pad beside it keeps its own.
TEST_F(WindowsPads, AKnownPadBesideAnUnknownJoystickKeepsItsLayout)
{
    void* wheel = Plug(sdl2TypeWheel, 2, 4, 1);
    Frames(1);
    void* known = Plug(sdl2TypeGameController, 6, 15, 0);
    // Read, and so laid out, from the pass after the one that opens it.
    Frames(2);
    EXPECT_EQ(padLayouts[0], padLayoutPlain);
    EXPECT_EQ(padLayouts[1], padLayoutController);

    Press(known, buttonStart);
    EXPECT_EQ(game.inMenu, 0) << "the known pad's Start did not begin a game beside an unknown joystick";
    EXPECT_EQ(game.panelState, panelReady);
    Press(wheel, 0);
    EXPECT_EQ(game.panelState, panelNone) << "the unknown joystick's first button did not serve";

    IntoPlay();
    sdl2.setHat(wheel, 0, SDL_HAT_LEFT);
    Frames(2);
    sdl2.setHat(wheel, 0, 0);
    Frames(1);
    EXPECT_EQ(game.batX, 184) << "the unknown joystick's hat did not steer";
    sdl2.setButton(known, dpadRight, 1);
    Frames(2);
    sdl2.setButton(known, dpadRight, 0);
    EXPECT_EQ(game.batX, 200) << "the known pad's D-pad did not steer";
    Press(wheel, 1);
    EXPECT_EQ(game.inMenu, 1) << "the unknown joystick's second button did not go back to the menu";
}

} // namespace
