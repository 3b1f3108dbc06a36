// Controllers at any time: a device plugged in during play, or pulled out
// and plugged in again, plays within a pass or two of the loop; a known
// controller and an unknown joystick side by side are each read by their
// own layout; and a stick resting near the dead zone's edge moves nothing.
// Real devices are SDL 2's virtual joysticks beneath sdl12-compat.
#include "support.h"
#include "virtual_pads.h"

#include "app/clock.h"
#include "app/input.h"
#include "app/main_loop.h"
#include "app/world.h"
#include "desktop/joysticks.h"
#include "desktop/sdl2_pads.h"
#include "game/state.h"

#include <gtest/gtest.h>
#include <string>

namespace {

constexpr int buttonA = 0, buttonBack = 4, buttonStart = 6, dpadRight = 14;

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

class PadsAnyTime : public testing::Test {
protected:
    Sdl2 sdl2{};
    int attached = 0;
    void* handles[4] = {};

    void SetUp() override
    {
        StartTestWorld();
        std::string why;
        if (!FindSdl2(&sdl2, &why)) {
            sdl2.initSubSystem = nullptr;
            GTEST_SKIP() << why;
        }
        // No window of the dummy driver ever has the focus.
        sdl2.setHint("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
        // The test's own hold keeps its devices while the game's pads start.
        ASSERT_EQ(sdl2.initSubSystem(sdl2InitJoystick), 0);
        StartJoysticks();
        if (!Sdl2PadsStarted())
            GTEST_SKIP() << "the game does not read its pads through SDL 2 here";
    }
    void TearDown() override
    {
        if (sdl2.initSubSystem == nullptr)
            return;
        while (attached > 0)
            Unplug(attached - 1);
        Frames(1);
        sdl2.quitSubSystem(sdl2InitJoystick);
        sdl2.setHint("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "0");
        StartJoysticks();
        ResetWorld();
    }
    // Plugged in: SDL 2 lists it at once, the game hears of it on its own.
    void* Plug(int type, int axes, int buttons, int hats)
    {
        int index = sdl2.attachVirtual(type, axes, buttons, hats);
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

TEST_F(PadsAnyTime, APadPluggedInDuringPlaySteersAndAgainWhenReplugged)
{
    IntoPlay();
    void* pad = Plug(sdl2TypeGameController, 6, 15, 1);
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

    pad = Plug(sdl2TypeGameController, 6, 15, 1);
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

TEST_F(PadsAnyTime, AKnownPadBesideAnUnknownJoystickKeepsItsLayout)
{
    // The unknown one first, in the menu; the known one plugged in after.
    void* wheel = Plug(sdl2TypeWheel, 2, 4, 1);
    Frames(1);
    void* known = Plug(sdl2TypeGameController, 6, 15, 1);
    Frames(1);
    EXPECT_EQ(padLayouts[0], padLayoutPlain);
    EXPECT_EQ(padLayouts[1], padLayoutController);

    Press(known, buttonStart);
    EXPECT_EQ(game.inMenu, 0) << "the known pad's Start did not begin a game beside an unknown joystick";
    EXPECT_EQ(game.panelState, panelReady);
    Press(known, buttonA);
    EXPECT_EQ(game.panelState, panelNone) << "A did not serve";

    IntoPlay();
    sdl2.setButton(known, dpadRight, 1);
    Frames(2);
    sdl2.setButton(known, dpadRight, 0);
    EXPECT_EQ(game.batX, 216) << "the known pad's D-pad did not steer";
    // The unknown one's button 6 is nothing, its hat steers.
    sdl2.setHat(wheel, 0, SDL_HAT_LEFT);
    Frames(2);
    sdl2.setHat(wheel, 0, SDL_HAT_CENTERED);
    Frames(1);
    EXPECT_EQ(game.batX, 200) << "the unknown joystick's hat did not steer";
    Press(known, buttonBack);
    EXPECT_EQ(game.inMenu, 1) << "the known pad's Back did not go back to the menu";
}

TEST_F(PadsAnyTime, AStickRestingNearTheEdgeMovesNothing)
{
    void* pad = Plug(sdl2TypeGameController, 6, 15, 1);
    IntoPlay();
    Frames(1);
    const int noise[] = { 200, -300, 500, -100, 900, -700, 0, 1000, -900, 300 };
    for (int side : { 1, -1 }) {
        SCOPED_TRACE(side);
        // Room for eleven steps either way.
        const int start = side > 0 ? 200 : 300;
        game.batX = start;
        for (int n : noise) {
            sdl2.setAxis(pad, 0, static_cast<Sint16>(side * (padDeadZone + n)));
            Frames(1);
        }
        EXPECT_EQ(game.batX, start) << "a stick resting at the edge moved the bat";
        // Pushed out decisively, it steers at once, and resting back near
        // the edge does not stop it mid-stroke.
        sdl2.setAxis(pad, 0, static_cast<Sint16>(side * 26000));
        Frames(1);
        EXPECT_EQ(game.batX, start + side * 8);
        for (int n : noise) {
            sdl2.setAxis(pad, 0, static_cast<Sint16>(side * (padDeadZone + n)));
            Frames(1);
        }
        EXPECT_EQ(game.batX, start + side * 8 * 11) << "a stick held at the edge stopped and started";
        sdl2.setAxis(pad, 0, 1800);
        Frames(2);
        EXPECT_EQ(game.batX, start + side * 8 * 11) << "let go, the stick steered on";
    }
}

} // namespace

// The same noise from the page's pads and the desktop's events, without a
// device: the band is the input step's.
TEST(StickBand, NoiseAroundTheEdgeNeitherStartsNorStopsTheBat)
{
    StartTestWorld();
    struct Step {
        int stickX;
        int left, right;
    };
    const Step steps[] = {
        { 0, 0, 0 },
        { padDeadZone + 1, 0, 0 },
        { padDeadZone + padStickHysteresis, 0, 0 },
        { padDeadZone - padStickHysteresis + 1, 0, 0 },
        { padDeadZone + padStickHysteresis + 1, 0, 1 },
        { padDeadZone - padStickHysteresis + 1, 0, 1 },
        { padDeadZone + padStickHysteresis, 0, 1 },
        { padDeadZone - padStickHysteresis, 0, 0 },
        { padDeadZone, 0, 0 },
        { -padDeadZone - padStickHysteresis - 1, 1, 0 },
        { -padDeadZone + padStickHysteresis - 1, 1, 0 },
        { padDeadZone + 1, 0, 0 },
        { -padDeadZone - 1, 0, 0 },
        { -32768, 1, 0 },
        { 32767, 0, 1 },
        { -padDeadZone, 0, 0 },
    };
    int i = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(i++);
        SetPad(0, 0, step.stickX);
        const HeldInputs held = ReadHeldInputs();
        EXPECT_EQ(held.left, step.left) << step.stickX;
        EXPECT_EQ(held.right, step.right) << step.stickX;
    }
    ResetWorld();
}
