// Controllers at any time on the desktop (pad_plugging.h says what each
// check proves), through sdl12-compat's SDL 2.
#include "pad_plugging.h"
#include "support.h"

#include "app/input.h"
#include "app/world.h"
#include "desktop/joysticks.h"
#include "desktop/sdl2_pads.h"

#include <gtest/gtest.h>
#include <string>

namespace {

class PadsAnyTime : public PluggedPads {
protected:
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
        UnplugAll();
        sdl2.quitSubSystem(sdl2InitJoystick);
        sdl2.setHint("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "0");
        StartJoysticks();
        ResetWorld();
    }
};

TEST_F(PadsAnyTime, APadPluggedInDuringPlaySteersAndAgainWhenReplugged)
{
    PluggedInDuringPlayAndAgain();
}

TEST_F(PadsAnyTime, AKnownPadBesideAnUnknownJoystickKeepsItsLayout)
{
    KnownPadBesideUnknownJoystick();
}

TEST_F(PadsAnyTime, AStickRestingNearTheEdgeMovesNothing)
{
    StickRestingNearTheEdge();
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
