// Controllers at any time on Windows (pad_plugging.h says what each check
// proves): SDL 2's game controllers, XInput pads among them, and joysticks
// it has no layout for, through the SDL2.dll the game ships.
#include "autopilot_player.h"
#include "pad_plugging.h"

#include "app/world.h"
#include "platform.h"

#include <gtest/gtest.h>
#include <string>

namespace {

class WindowsPads : public PluggedPads {
protected:
    void SetUp() override
    {
        // The game started once, then a fresh world on the manual clock.
        static bool started = false;
        if (!started) {
            ASSERT_EQ(StartUp(), 0) << "start-up failed: " << SDL_GetError();
            started = true;
        }
        AutopilotResetWorld();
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
        UnplugAll();
        sdl2.quitSubSystem(sdl2InitJoystick);
        ResetWorld();
    }
};

TEST_F(WindowsPads, APadPluggedInDuringPlaySteersAndAgainWhenReplugged)
{
    PluggedInDuringPlayAndAgain();
}

TEST_F(WindowsPads, AKnownPadBesideAnUnknownJoystickKeepsItsLayout)
{
    KnownPadBesideUnknownJoystick();
}

TEST_F(WindowsPads, AStickRestingNearTheEdgeMovesNothing)
{
    StickRestingNearTheEdge();
}

} // namespace
