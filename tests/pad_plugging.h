// Controllers at any time, as every target that reads devices through SDL 2
// must play them: a device plugged in during play, or pulled out and
// plugged in again, plays within a pass or two of the loop; a known
// controller and an unknown joystick side by side are each read by their
// own layout; and a stick resting near the dead zone's edge moves nothing.
// Each target's test derives its fixture from PluggedPads, starts its pads
// in SetUp, and runs these checks; real devices are SDL 2's virtual
// joysticks (virtual_pads.h).
#pragma once
#include "virtual_pads.h"

#include "app/clock.h"
#include "app/input.h"
#include "app/main_loop.h"
#include "game/state.h"

#include <gtest/gtest.h>

// SDL 2's controller layout, as a virtual controller has it.
constexpr int buttonA = 0, buttonBack = 4, buttonStart = 6, dpadRight = 14;

// Whole passes of the loop on the manual clock, 16 ms a frame.
inline void PlayFrames(int count)
{
    for (int i = 0; i < count; i++) {
        manualClock.now += 16;
        while (MainLoopStep() == LoopHandledEvent) {
        }
    }
}

// Play under way, the bat at 200 and the previous frame 16 ms long: each
// frame steered moves it 8 pixels.
inline void IntoPlay()
{
    game.inMenu = 0;
    game.newGameRequested = 0;
    game.levelSetupPending = 0;
    game.panelState = panelNone;
    game.ballX = 300;
    game.ballY = 150;
    game.ballDX = 0;
    game.ballDY = 0;
    PlayFrames(1);
    game.batX = 200;
}

class PluggedPads : public testing::Test {
protected:
    Sdl2 sdl2{};
    int attached = 0;
    void* handles[4] = {};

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
    void UnplugAll()
    {
        while (attached > 0)
            Unplug(attached - 1);
        PlayFrames(1);
    }
    void Press(void* pad, int button)
    {
        sdl2.setButton(pad, button, 1);
        PlayFrames(1);
        sdl2.setButton(pad, button, 0);
        PlayFrames(1);
    }

    void PluggedInDuringPlayAndAgain()
    {
        IntoPlay();
        void* pad = Plug(sdl2TypeGameController, 6, 15, 1);
        sdl2.setButton(pad, dpadRight, 1);
        // The pass that opens it reads it from the next one on.
        PlayFrames(2);
        EXPECT_GT(game.batX, 200) << "a pad plugged in during play did not steer";
        EXPECT_LE(game.batX, 216);
        EXPECT_EQ(padLayouts[0], padLayoutController);

        Unplug(0);
        PlayFrames(1);
        const int stopped = game.batX;
        PlayFrames(2);
        EXPECT_EQ(game.batX, stopped) << "still steered after it was pulled out";

        pad = Plug(sdl2TypeGameController, 6, 15, 1);
        PlayFrames(1);
        sdl2.setButton(pad, dpadRight, 1);
        PlayFrames(2);
        EXPECT_EQ(game.batX, stopped + 16) << "plugged in again, it did not steer";
        sdl2.setButton(pad, dpadRight, 0);
        PlayFrames(1);

        // Its buttons too: Back goes to the menu, Start begins a game.
        Press(pad, buttonBack);
        EXPECT_EQ(game.inMenu, 1);
        Press(pad, buttonStart);
        EXPECT_EQ(game.inMenu, 0);
    }

    void KnownPadBesideUnknownJoystick()
    {
        // The unknown one first, in the menu; the known one plugged in after.
        void* wheel = Plug(sdl2TypeWheel, 2, 4, 1);
        PlayFrames(1);
        void* known = Plug(sdl2TypeGameController, 6, 15, 1);
        // Read, and so laid out, by the pass after the one that opens it.
        PlayFrames(2);
        EXPECT_EQ(padLayouts[0], padLayoutPlain);
        EXPECT_EQ(padLayouts[1], padLayoutController);

        Press(known, buttonStart);
        EXPECT_EQ(game.inMenu, 0) << "the known pad's Start did not begin a game beside an unknown joystick";
        EXPECT_EQ(game.panelState, panelReady);
        // The unknown one's first button is the south one: it serves.
        Press(wheel, 0);
        EXPECT_EQ(game.panelState, panelNone) << "the unknown joystick's first button did not serve";

        IntoPlay();
        sdl2.setButton(known, dpadRight, 1);
        PlayFrames(2);
        sdl2.setButton(known, dpadRight, 0);
        EXPECT_EQ(game.batX, 216) << "the known pad's D-pad did not steer";
        // The unknown one's hat steers.
        sdl2.setHat(wheel, 0, SDL_HAT_LEFT);
        PlayFrames(2);
        sdl2.setHat(wheel, 0, 0);
        PlayFrames(1);
        EXPECT_EQ(game.batX, 200) << "the unknown joystick's hat did not steer";
        // Its second button is the east one: back to the menu.
        Press(wheel, 1);
        EXPECT_EQ(game.inMenu, 1) << "the unknown joystick's second button did not go back to the menu";
    }

    void StickRestingNearTheEdge()
    {
        void* pad = Plug(sdl2TypeGameController, 6, 15, 1);
        IntoPlay();
        PlayFrames(1);
        const int noise[] = { 200, -300, 500, -100, 900, -700, 0, 1000, -900, 300 };
        for (int side : { 1, -1 }) {
            SCOPED_TRACE(side);
            // Room for eleven steps either way.
            const int start = side > 0 ? 200 : 300;
            game.batX = start;
            for (int n : noise) {
                sdl2.setAxis(pad, 0, static_cast<Sint16>(side * (padDeadZone + n)));
                PlayFrames(1);
            }
            EXPECT_EQ(game.batX, start) << "a stick resting at the edge moved the bat";
            // Pushed out decisively, it steers at once, and resting back
            // near the edge does not stop it mid-stroke.
            sdl2.setAxis(pad, 0, static_cast<Sint16>(side * 26000));
            PlayFrames(1);
            EXPECT_EQ(game.batX, start + side * 8);
            for (int n : noise) {
                sdl2.setAxis(pad, 0, static_cast<Sint16>(side * (padDeadZone + n)));
                PlayFrames(1);
            }
            EXPECT_EQ(game.batX, start + side * 8 * 11) << "a stick held at the edge stopped and started";
            sdl2.setAxis(pad, 0, 1800);
            PlayFrames(2);
            EXPECT_EQ(game.batX, start + side * 8 * 11) << "let go, the stick steered on";
        }
    }
};
