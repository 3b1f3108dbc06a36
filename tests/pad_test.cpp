// Controllers: the input step's table, the loop fed joystick events, a
// whole level played from a pad, and real devices through SDL 2's virtual
// joysticks under sdl12-compat.
#include "support.h"
#include "virtual_pads.h"
#include "autopilot_player.h"

#include "app/input.h"
#include "app/main_loop.h"
#include "desktop/joysticks.h"
#include "desktop/sdl2_pads.h"
#include "game/game_rand.h"
#include "game/state.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <vector>

static SDL_Event JoyButton(int which, int button, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    event.jbutton.which = static_cast<Uint8>(which);
    event.jbutton.button = static_cast<Uint8>(button);
    event.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return event;
}

static SDL_Event JoyHat(int which, int hat, int value)
{
    SDL_Event event{};
    event.type = SDL_JOYHATMOTION;
    event.jhat.which = static_cast<Uint8>(which);
    event.jhat.hat = static_cast<Uint8>(hat);
    event.jhat.value = static_cast<Uint8>(value);
    return event;
}

static SDL_Event JoyAxis(int which, int axis, int value)
{
    SDL_Event event{};
    event.type = SDL_JOYAXISMOTION;
    event.jaxis.which = static_cast<Uint8>(which);
    event.jaxis.axis = static_cast<Uint8>(axis);
    event.jaxis.value = static_cast<Sint16>(value);
    return event;
}

static void Push(SDL_Event event)
{
    SDL_PushEvent(&event);
}

static void SetLayouts(PadLayout layout)
{
    for (PadLayout& l : padLayouts)
        l = layout;
}

class Pads : public testing::Test {
protected:
    void SetUp() override
    {
        StartTestWorld();
        SetLayouts(padLayoutPlain);
    }
    void TearDown() override
    {
        SetLayouts(padLayoutPlain);
        ResetWorld();
    }
};

TEST_F(Pads, KeysAndPadsGiveTheHeldDirections)
{
    struct Row {
        const char* name;
        bool keyLeft, keyRight;
        unsigned parts0;
        int stick0;
        unsigned parts1;
        int left, right;
    };
    const Row rows[] = {
        { "nothing", false, false, 0, 0, 0, 0, 0 },
        { "Left key", true, false, 0, 0, 0, 1, 0 },
        { "Right key", false, true, 0, 0, 0, 0, 1 },
        { "both keys", true, true, 0, 0, 0, 1, 1 },
        { "D-pad left", false, false, padDpadLeft, 0, 0, 1, 0 },
        { "D-pad right", false, false, padDpadRight, 0, 0, 0, 1 },
        { "D-pad left on the second pad", false, false, 0, 0, padDpadLeft, 1, 0 },
        { "stick at rest, a little off", false, false, 0, -3000, 0, 0, 0 },
        { "stick at the dead zone's edge, left", false, false, 0, -padDeadZone, 0, 0, 0 },
        { "stick at the dead zone's edge, right", false, false, 0, padDeadZone, 0, 0, 0 },
        { "stick just beyond it, from rest: in the band, left", false, false, 0, -padDeadZone - 1, 0, 0, 0 },
        { "stick just beyond it, from rest: in the band, right", false, false, 0, padDeadZone + 1, 0, 0, 0 },
        { "stick at the band's far edge, left", false, false, 0, -padDeadZone - padStickHysteresis, 0, 0, 0 },
        { "stick just beyond the band, left", false, false, 0, -padDeadZone - padStickHysteresis - 1, 0, 1, 0 },
        { "stick just beyond the band, right", false, false, 0, padDeadZone + padStickHysteresis + 1, 0, 0, 1 },
        { "stick all the way left", false, false, 0, -32768, 0, 1, 0 },
        { "stick all the way right", false, false, 0, 32767, 0, 0, 1 },
        { "pad left and Right key: both", false, true, padDpadLeft, 0, 0, 1, 1 },
        { "stick left and Left key", true, false, 0, -20000, 0, 1, 0 },
        { "two pads, opposite ways", false, false, padDpadLeft, 0, padDpadRight, 1, 1 },
        { "buttons alone steer nothing", false, false, padSouth | padEast | padStart | padBack, 0, 0, 0, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetWorld();
        HoldKey(SDLK_LEFT, row.keyLeft);
        HoldKey(SDLK_RIGHT, row.keyRight);
        SetPad(0, row.parts0, row.stick0);
        SetPad(1, row.parts1, 0);
        HeldInputs held = ReadHeldInputs();
        EXPECT_EQ(held.left, row.left);
        EXPECT_EQ(held.right, row.right);
    }
}

TEST_F(Pads, KeysAndPartsGiveThePresses)
{
    struct KeyRow {
        SDLKey key;
        GamePress press;
    };
    const KeyRow keys[] = {
        { SDLK_RETURN, pressEnter }, { SDLK_ESCAPE, pressEscape }, { SDLK_p, pressPause },
        { SDLK_PAUSE, pressPause },  { SDLK_LEFT, pressNone },     { SDLK_SPACE, pressNone },
    };
    for (const KeyRow& row : keys)
        EXPECT_EQ(PressOfKey(row.key), row.press) << row.key;

    // Only what is newly held presses: a button kept down is one press.
    struct PadRow {
        const char* name;
        unsigned before, now;
        unsigned pressed;
    };
    const PadRow rows[] = {
        { "south", 0, padSouth, padSouth },
        { "south kept down", padSouth, padSouth, 0 },
        { "south let go", padSouth, 0, 0 },
        { "Start while south is held", padSouth, padSouth | padStart, padStart },
        { "east and Back together", 0, padEast | padBack, padEast | padBack },
        { "the D-pad", 0, padDpadLeft, padDpadLeft },
    };
    for (const PadRow& row : rows) {
        SCOPED_TRACE(row.name);
        ResetWorld();
        SetPad(2, row.before, 0);
        EXPECT_EQ(SetPad(2, row.now, 0), row.pressed);
    }
    EXPECT_EQ(SetPad(maxPads, padSouth, 0), 0u) << "a pad beyond the table";
}

// Each layout's buttons, hat and axes, as SDL's events give them.
TEST_F(Pads, JoystickEventsHoldThePartsOfTheirLayout)
{
    struct Row {
        const char* name;
        PadLayout layout;
        SDL_Event event;
        unsigned held;
        int stickX;
    };
    const Row rows[] = {
        { "plain: button 0 is south", padLayoutPlain, JoyButton(0, 0, true), padSouth, 0 },
        { "plain: button 1 is east", padLayoutPlain, JoyButton(0, 1, true), padEast, 0 },
        { "plain: button 6 is nothing", padLayoutPlain, JoyButton(0, 6, true), 0, 0 },
        { "plain: button 13 is nothing", padLayoutPlain, JoyButton(0, 13, true), 0, 0 },
        { "plain: hat left", padLayoutPlain, JoyHat(0, 0, SDL_HAT_LEFT), padDpadLeft, 0 },
        { "plain: hat right and down", padLayoutPlain, JoyHat(0, 0, SDL_HAT_RIGHTDOWN), padDpadRight, 0 },
        { "plain: hat up", padLayoutPlain, JoyHat(0, 0, SDL_HAT_UP), 0, 0 },
        { "plain: a second hat", padLayoutPlain, JoyHat(0, 1, SDL_HAT_LEFT), 0, 0 },
        { "plain: axis 0", padLayoutPlain, JoyAxis(0, 0, -20000), 0, -20000 },
        { "plain: axis 1", padLayoutPlain, JoyAxis(0, 1, -20000), 0, 0 },
        { "controller: A", padLayoutController, JoyButton(0, 0, true), padSouth, 0 },
        { "controller: B", padLayoutController, JoyButton(0, 1, true), padEast, 0 },
        { "controller: Back", padLayoutController, JoyButton(0, 4, true), padBack, 0 },
        { "controller: Start", padLayoutController, JoyButton(0, 6, true), padStart, 0 },
        { "controller: D-pad left", padLayoutController, JoyButton(0, 13, true), padDpadLeft, 0 },
        { "controller: D-pad right", padLayoutController, JoyButton(0, 14, true), padDpadRight, 0 },
        { "controller: D-pad up", padLayoutController, JoyButton(0, 11, true), 0, 0 },
        { "controller: left stick", padLayoutController, JoyAxis(0, 0, 30000), 0, 30000 },
        { "a device beyond the table", padLayoutPlain, JoyButton(maxPads, 0, true), 0, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetWorld();
        SetLayouts(row.layout);
        unsigned pressed = ApplyJoystickEvent(row.event);
        EXPECT_EQ(pads[0].buttons | pads[0].hat, row.held);
        EXPECT_EQ(pressed, row.held);
        EXPECT_EQ(pads[0].stickX, row.stickX);
    }
}

// A pad pulled out while it steers: on the desktop sdl12-compat passes on
// SDL 2's release of every button, hat and axis; the page sends the pad as
// all zero. Either way the bat stops and the keyboard goes on.
TEST_F(Pads, APadRemovedWhileSteeringLetsGo)
{
    struct Row {
        const char* name;
        std::vector<SDL_Event> hold, release;
        bool page;
    };
    const Row rows[] = {
        { "hat", { JoyHat(0, 0, SDL_HAT_RIGHT) }, { JoyHat(0, 0, SDL_HAT_CENTERED) }, false },
        { "stick", { JoyAxis(0, 0, 32767) }, { JoyAxis(0, 0, 0) }, false },
        { "hat and stick",
          { JoyHat(0, 0, SDL_HAT_RIGHT), JoyAxis(0, 0, 32767) },
          { JoyAxis(0, 0, 0), JoyHat(0, 0, SDL_HAT_CENTERED) },
          false },
        { "the page's pad", {}, {}, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StartTestWorld();
        game.batX = 200;
        manualClock.now = 16;
        RunUntilFrame(); // the previous frame's time: 16 ms, 8 pixels
        if (row.page)
            SetPad(0, padDpadRight, 0);
        for (const SDL_Event& e : row.hold)
            Push(e);
        manualClock.now += 16;
        RunUntilFrame();
        EXPECT_EQ(game.batX, 208);
        if (row.page)
            SetPad(0, 0, 0);
        for (const SDL_Event& e : row.release)
            Push(e);
        manualClock.now += 16;
        RunUntilFrame();
        EXPECT_EQ(game.batX, 208) << "still steered after the pad went";
        HoldKey(SDLK_LEFT, true);
        manualClock.now += 16;
        RunUntilFrame();
        EXPECT_EQ(game.batX, 200) << "the keyboard steers on";
        HoldKey(SDLK_LEFT, false);
    }
}

namespace {
// The game's state a button or a key moves on, the pause included.
struct PadFlags {
    int inMenu, panelState, gameCompleted, newGameRequested, quit, paused;
    bool operator==(const PadFlags&) const = default;
};
} // namespace

static PadFlags ReadFlags()
{
    return { game.inMenu, game.panelState, game.gameCompleted, game.newGameRequested, quitRequested, gamePaused };
}

static void SetFlags(const PadFlags& f)
{
    game.inMenu = f.inMenu;
    game.panelState = f.panelState;
    game.gameCompleted = f.gameCompleted;
    game.newGameRequested = f.newGameRequested;
    if (f.paused != 0)
        SetPaused(1);
}

// In every state, through the loop's queue, each pad button does what its
// key does: south and Start what Enter does, east and Back what Escape does.
TEST_F(Pads, EachButtonDoesWhatItsKeyDoesInEveryState)
{
    const PadFlags states[] = {
        { 1, 0, 0, 0, 0, 0 }, { 1, 1, 1, 0, 0, 0 }, { 0, 2, 0, 0, 0, 0 }, { 0, 1, 0, 0, 0, 0 },
        { 0, 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0, 1 }, { 0, 1, 1, 0, 0, 0 },
    };
    struct Button {
        const char* name;
        PadLayout layout;
        int button;
        SDLKey key;
    };
    const Button buttons[] = {
        { "south (plain)", padLayoutPlain, 0, SDLK_RETURN }, { "east (plain)", padLayoutPlain, 1, SDLK_ESCAPE },
        { "A", padLayoutController, 0, SDLK_RETURN },        { "Start", padLayoutController, 6, SDLK_RETURN },
        { "B", padLayoutController, 1, SDLK_ESCAPE },        { "Back", padLayoutController, 4, SDLK_ESCAPE },
    };
    for (const Button& b : buttons)
        for (const PadFlags& state : states) {
            SCOPED_TRACE(testing::Message() << b.name << " in state " << state.inMenu << state.panelState
                                            << state.gameCompleted << " paused " << state.paused);
            StartTestWorld();
            SetFlags(state);
            PushKey(b.key);
            MainLoopStep();
            const PadFlags byKey = ReadFlags();

            StartTestWorld();
            SetLayouts(b.layout);
            SetFlags(state);
            Push(JoyButton(0, b.button, true));
            EXPECT_EQ(MainLoopStep(), LoopHandledEvent);
            EXPECT_TRUE(ReadFlags() == byKey);
            // Its release presses nothing.
            Push(JoyButton(0, b.button, false));
            MainLoopStep();
            EXPECT_TRUE(ReadFlags() == byKey);
        }
}

// How a level is played: through the keys, or through one of the pad's
// ways to steer and press, all by events in the queue.
enum PlayedWith { withKeys, withHat, withStick, withControllerButtons };

static void Steer(PlayedWith with, int left, int right, int* lastLeft, int* lastRight)
{
    if (with == withKeys) {
        HoldKey(SDLK_LEFT, left != 0);
        HoldKey(SDLK_RIGHT, right != 0);
        return;
    }
    if (left == *lastLeft && right == *lastRight)
        return;
    if (with == withHat) {
        Push(JoyHat(0, 0, (left ? SDL_HAT_LEFT : 0) | (right ? SDL_HAT_RIGHT : 0)));
    } else if (with == withStick) {
        // Both at once cannot be had from one stick; the pilot never asks.
        Push(JoyAxis(0, 0, left ? -26000 : right ? 26000 : 1800));
    } else {
        if (left != *lastLeft)
            Push(JoyButton(0, 13, left != 0));
        if (right != *lastRight)
            Push(JoyButton(0, 14, right != 0));
    }
    *lastLeft = left;
    *lastRight = right;
}

static void PressEnterWith(PlayedWith with, int turn)
{
    if (with == withKeys) {
        AutopilotPress(SDLK_RETURN);
        return;
    }
    // The controller layout alternates A and Start, the plain one has button 0.
    int button = with == withControllerButtons && turn % 2 == 1 ? 6 : 0;
    Push(JoyButton(0, button, true));
    Push(JoyButton(0, button, false));
}

// Level 1 from the menu on the real loop, the autopilot's choices made
// through `with`; the frames' checksums.
static std::vector<Uint64> PlayLevelOneWith(PlayedWith with, int* framesPlayed)
{
    StartTestWorld();
    SetLayouts(with == withControllerButtons ? padLayoutController : padLayoutPlain);
    GameSrand(1);
    std::vector<Uint64> checksums;
    Autopilot pilot;
    // Four whole levels: drawn off screen, where the flip costs nothing and
    // every pixel is the same.
    OffscreenSwap swap = AutopilotDrawOffscreen();
    int lastLeft = 0, lastRight = 0, presses = 0;
    PressEnterWith(with, presses++);
    while (game.level == 1 && pilot.frames < 20000) {
        manualClock.now += static_cast<Uint32>(pilot.frameMs);
        if (game.inMenu == 0 && game.panelState != panelNone) {
            PressEnterWith(with, presses++);
        } else {
            if (game.ballDY < 0 && pilot.lastBallDY > 0)
                pilot.aim++;
            pilot.lastBallDY = game.ballDY;
            int target = game.ballX - AutopilotLandingPoint(pilot.aim);
            Steer(with, game.batX > target + 2, game.batX < target - 2, &lastLeft, &lastRight);
        }
        pilot.frames++;
        RunUntilFrame();
        checksums.push_back(ScreenChecksum());
        if (game.inMenu)
            break;
    }
    *framesPlayed = pilot.frames;
    AutopilotDrawOnScreen(swap);
    HoldKey(SDLK_LEFT, false);
    HoldKey(SDLK_RIGHT, false);
    return checksums;
}

TEST_F(Pads, LevelOnePlayedFromAPadAloneDrawsTheFramesTheKeysDraw)
{
    int keyFrames = 0;
    std::vector<Uint64> byKeys = PlayLevelOneWith(withKeys, &keyFrames);
    ASSERT_EQ(game.level, 2) << "the keys did not clear level 1 in " << keyFrames << " frames";
    for (PlayedWith with : { withHat, withStick, withControllerButtons }) {
        SCOPED_TRACE(with);
        int frames = 0;
        std::vector<Uint64> byPad = PlayLevelOneWith(with, &frames);
        EXPECT_EQ(game.level, 2);
        EXPECT_EQ(frames, keyFrames);
        EXPECT_TRUE(byPad == byKeys);
    }
}

// ---------------------------------------------------------------------------
// Real devices: SDL 2's virtual joysticks, seen through sdl12-compat as any
// pad would be. SDL 2 is reached directly (sdl12-compat has loaded it into
// this process); with the classic SDL 1.2 or an SDL 2 without virtual
// joysticks there is nothing to attach, and the tests say so.

// Devices plugged in before the game's joysticks start, as at start-up.
class VirtualPads : public Pads {
protected:
    Sdl2 sdl2{};
    std::vector<void*> handles;
    int attached = 0;

    void SetUp() override
    {
        Pads::SetUp();
        std::string why;
        if (!FindSdl2(&sdl2, &why))
            GTEST_SKIP() << why;
        // SDL 2 takes no joystick input while none of the program's windows
        // has the focus, and the dummy driver's never has it.
        sdl2.setHint("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
        // SDL 2's own hold on its joysticks keeps the virtual devices while
        // the game's start-up stops and starts them. SDL 1.2's joysticks
        // are quit only where they were started: sdl12-compat passes the
        // quit on to SDL 2 whatever it started.
        ASSERT_EQ(sdl2.initSubSystem(sdl2InitJoystick), 0);
        if (!Sdl2PadsStarted())
            SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    void TearDown() override
    {
        if (sdl2.initSubSystem != nullptr) {
            for (void* h : handles)
                sdl2.close(h);
            for (int i = attached - 1; i >= 0; i--)
                sdl2.detachVirtual(i);
            if (!Sdl2PadsStarted())
                SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
            sdl2.quitSubSystem(sdl2InitJoystick);
            unsetenv("SDL12COMPAT_USE_GAME_CONTROLLERS");
            sdl2.setHint("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "0");
            // As the game starts with no controller.
            StartJoysticks();
        }
        Pads::TearDown();
    }
    // A device as SDL 2 numbers it, for the test to move its parts.
    void* Attach(int type, int axes, int buttons, int hats)
    {
        int index = sdl2.attachVirtual(type, axes, buttons, hats);
        EXPECT_GE(index, 0);
        attached++;
        void* h = sdl2.open(index);
        EXPECT_NE(h, nullptr);
        handles.push_back(h);
        return h;
    }
    void Detach(void* h)
    {
        sdl2.close(h);
        std::erase(handles, h);
        sdl2.detachVirtual(--attached);
    }
};

TEST_F(VirtualPads, StartUpOpensEveryDeviceInTheLayoutThatShowsThemAll)
{
    struct Row {
        const char* name;
        bool wheel;          // a device SDL 2's controller database does not know
        const char* setting; // the player's SDL12COMPAT_USE_GAME_CONTROLLERS
        bool throughSdl2;    // read through SDL 2 itself, each device by its own layout
        int devices;         // as SDL 1.2 shows them, where it reads them
        PadLayout layout, second;
    };
    const Row rows[] = {
        { "a known pad", false, nullptr, true, 0, padLayoutController, padLayoutPlain },
        { "a known pad and an unknown device", true, nullptr, true, 0, padLayoutController, padLayoutPlain },
        { "a known pad, the player asking for each device's own numbering", false, "0", false, 1, padLayoutPlain,
          padLayoutPlain },
        { "both, the player asking for the controller layout", true, "1", false, 1, padLayoutController,
          padLayoutController },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Attach(sdl2TypeGameController, 6, 15, 1);
        if (row.wheel)
            Attach(sdl2TypeWheel, 2, 4, 1);
        if (row.setting != nullptr)
            setenv("SDL12COMPAT_USE_GAME_CONTROLLERS", row.setting, 1);
        StartJoysticks();
        EXPECT_EQ(Sdl2PadsStarted(), row.throughSdl2 ? 1 : 0);
        if (!row.throughSdl2) {
            EXPECT_EQ(SDL_NumJoysticks(), row.devices);
            for (int i = 0; i < row.devices; i++)
                EXPECT_EQ(SDL_JoystickOpened(i), 1) << i;
        }
        EXPECT_EQ(padLayouts[0], row.layout);
        EXPECT_EQ(padLayouts[1], row.second);
        // The game's start-up leaves the setting as it found it.
        const char* after = getenv("SDL12COMPAT_USE_GAME_CONTROLLERS");
        EXPECT_EQ(after == nullptr ? std::string("unset") : after,
                  row.setting == nullptr ? std::string("unset") : row.setting);
        unsetenv("SDL12COMPAT_USE_GAME_CONTROLLERS");
        while (!handles.empty())
            Detach(handles.back());
        if (!Sdl2PadsStarted())
            SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
}

// Runs frames of 16 ms on the real loop, pumping SDL 2's devices.
static void Frames(int count)
{
    for (int i = 0; i < count; i++) {
        manualClock.now += 16;
        RunUntilFrame();
    }
}

// A known pad by position: Start begins a game, A serves, the D-pad and the
// stick steer (a stick at rest does not), B goes back to the menu; pulled
// out while steering, it lets go.
TEST_F(VirtualPads, AKnownPadPlaysByPositionAndLetsGoWhenPulledOut)
{
    void* pad = Attach(sdl2TypeGameController, 6, 15, 1);
    StartJoysticks();
    ASSERT_EQ(padLayouts[0], padLayoutController);
    StartTestWorld();
    Frames(1);

    sdl2.setButton(pad, 6, 1); // Start
    Frames(1);
    EXPECT_EQ(game.inMenu, 0) << "Start did not begin a game";
    sdl2.setButton(pad, 6, 0);
    Frames(2);
    EXPECT_EQ(game.panelState, panelReady);
    sdl2.setButton(pad, 0, 1); // A
    Frames(1);
    sdl2.setButton(pad, 0, 0);
    EXPECT_EQ(game.panelState, panelNone) << "A did not serve";

    game.batX = 200;
    sdl2.setButton(pad, 14, 1); // D-pad right
    Frames(3);
    EXPECT_EQ(game.batX, 224);
    sdl2.setButton(pad, 14, 0);
    sdl2.setAxis(pad, 0, -6000); // a stick barely off centre
    Frames(3);
    EXPECT_EQ(game.batX, 224) << "a stick at rest steered";
    sdl2.setAxis(pad, 0, -30000);
    Frames(2);
    EXPECT_EQ(game.batX, 208);
    Detach(pad);
    Frames(2);
    EXPECT_EQ(game.batX, 208) << "still steered after it was pulled out";
    EXPECT_EQ(pads[0].stickX, 0);
    HoldKey(SDLK_RIGHT, true);
    Frames(2);
    HoldKey(SDLK_RIGHT, false);
    EXPECT_EQ(game.batX, 224) << "the keyboard steers on";
    EXPECT_EQ(game.inMenu, 0);
}

// A device not in SDL 2's controller database, beside a known one: the
// unknown one by its buttons 0 and 1, first hat and axis, the known one by
// position still.
TEST_F(VirtualPads, AnUnknownDeviceGivesItsFirstButtonsHatAndAxis)
{
    void* known = Attach(sdl2TypeGameController, 6, 15, 1);
    void* wheel = Attach(sdl2TypeWheel, 2, 4, 1);
    StartJoysticks();
    ASSERT_EQ(padLayouts[0], padLayoutController);
    ASSERT_EQ(padLayouts[1], padLayoutPlain);
    StartTestWorld();
    Frames(1);

    sdl2.setButton(known, 6, 1); // Start
    Frames(1);
    sdl2.setButton(known, 6, 0);
    EXPECT_EQ(game.inMenu, 0) << "the known pad's Start did not begin a game";
    sdl2.setButton(known, 4, 1); // Back
    Frames(1);
    sdl2.setButton(known, 4, 0);
    EXPECT_EQ(game.inMenu, 1) << "the known pad's Back did not go back to the menu";
    sdl2.setButton(wheel, 0, 1);
    Frames(1);
    sdl2.setButton(wheel, 0, 0);
    EXPECT_EQ(game.inMenu, 0) << "button 0 did not begin a game";
    Frames(2);
    sdl2.setButton(wheel, 0, 1);
    Frames(1);
    sdl2.setButton(wheel, 0, 0);
    EXPECT_EQ(game.panelState, panelNone);

    game.batX = 200;
    sdl2.setHat(wheel, 0, SDL_HAT_LEFTUP);
    Frames(2);
    sdl2.setHat(wheel, 0, SDL_HAT_CENTERED);
    EXPECT_EQ(game.batX, 184);
    sdl2.setAxis(wheel, 0, 32767);
    Frames(2);
    sdl2.setAxis(wheel, 0, 0);
    Frames(1);
    EXPECT_EQ(game.batX, 200);
    sdl2.setButton(wheel, 1, 1);
    Frames(1);
    EXPECT_EQ(game.inMenu, 1) << "button 1 did not go back to the menu";
}
