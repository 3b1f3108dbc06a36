/*
 * Turns the keyboard and every controller into the game's held directions and presses. Each pad's
 * state lives in pads, written either whole by SetPad or event by event by ApplyJoystickEvent;
 * both return the parts newly held, which the loop treats as presses. ReadHeldInputs then merges
 * the keyboard arrows with every pad's D-pad, hat and stick, and updates each stick's remembered
 * steering as it does.
 */
#include "app/input.h"
#include "platform.h"

// Where nearly every pad puts its main buttons, known or not.
constexpr int plainSouth = 0;
constexpr int plainEast = 1;

// A controller layout defers to the target's own button numbers; a plain layout knows only buttons
// 0 and 1.
unsigned PadPartOfButton(PadLayout layout, int button)
{
    if (layout == padLayoutController)
        return ControllerButtonPart(button);
    if (button == plainSouth)
        return padSouth;
    if (button == plainEast)
        return padEast;
    return 0;
}

void SetPadLayout(int pad, PadLayout layout)
{
    // A pad number outside 0 to maxPads-1 is ignored.
    if (pad >= 0 && pad < maxPads)
        padLayouts[pad] = layout;
}

static unsigned Held(const PadInput& pad)
{
    // A part counts as held if either the buttons or the hat hold it, so releasing one leaves it
    // held while the other still does.
    return pad.buttons | pad.hat;
}

// Beyond the band a plain threshold; inside it, what the stick did before,
// unless that was the other way.
static int StickSteers(PadInput& pad)
{
    // With a dead zone of 10922 and a hysteresis of 1024, x above 11946 steers right and x below
    // -11946 steers left; within ±9898 it stops. Between those, the previous answer stays unless
    // it pointed the other way: 10500 keeps 1 after 1, stays 0 after 0, and drops -1 to 0.
    const int x = pad.stickX;
    if (x > padDeadZone + padStickHysteresis)
        pad.stickSteers = 1;
    else if (x < -padDeadZone - padStickHysteresis)
        pad.stickSteers = -1;
    else if ((x >= -(padDeadZone - padStickHysteresis) && x <= padDeadZone - padStickHysteresis) ||
             (x > 0) != (pad.stickSteers > 0))
        pad.stickSteers = 0;
    return pad.stickSteers;
}

HeldInputs ReadHeldInputs()
{
    const Uint8* keys = SDL_GetKeyState(nullptr);
    HeldInputs held{ keys[SDLK_LEFT] != 0, keys[SDLK_RIGHT] != 0 };
    for (PadInput& pad : pads) {
        // Each call moves the stick's remembered state on, hence one call a frame.
        const int steers = StickSteers(pad);
        if ((Held(pad) & padDpadLeft) != 0 || steers < 0)
            held.left = 1;
        if ((Held(pad) & padDpadRight) != 0 || steers > 0)
            held.right = 1;
    }
    return held;
}

GamePress PressOfKey(SDLKey key)
{
    if (key == SDLK_RETURN)
        return pressEnter;
    if (key == SDLK_ESCAPE)
        return pressEscape;
    if (key == SDLK_p || key == SDLK_PAUSE)
        return pressPause;
    return pressNone;
}

unsigned SetPad(int pad, unsigned parts, int stickX)
{
    if (pad < 0 || pad >= maxPads)
        return 0;
    PadInput& p = pads[pad];
    // The result is what is held now and was not before: south held, then south with start,
    // returns only start.
    unsigned before = Held(p);
    p.buttons = parts;
    p.hat = 0;
    p.stickX = stickX;
    return Held(p) & ~before;
}

int IsJoystickEvent(const SDL_Event& event)
{
    return event.type == SDL_JOYBUTTONDOWN || event.type == SDL_JOYBUTTONUP || event.type == SDL_JOYHATMOTION ||
           event.type == SDL_JOYAXISMOTION;
}

unsigned ApplyJoystickEvent(const SDL_Event& event)
{
    if (!IsJoystickEvent(event))
        return 0;
    // Every joystick event has its device at the same place.
    int which = event.jbutton.which;
    // Devices past the fourth are ignored.
    if (which >= maxPads)
        return 0;
    PadInput& p = pads[which];
    unsigned before = Held(p);
    if (event.type == SDL_JOYBUTTONDOWN || event.type == SDL_JOYBUTTONUP) {
        // The button's part comes from the pad's layout as it stands when the event arrives.
        unsigned part = PadPartOfButton(padLayouts[which], event.jbutton.button);
        if (event.type == SDL_JOYBUTTONDOWN)
            p.buttons |= part;
        else
            p.buttons &= ~part;
    } else if (event.type == SDL_JOYHATMOTION && event.jhat.hat == 0) {
        // A diagonal holds its side too.
        p.hat = ((event.jhat.value & SDL_HAT_LEFT) != 0 ? padDpadLeft : 0u) |
                ((event.jhat.value & SDL_HAT_RIGHT) != 0 ? padDpadRight : 0u);
    } else if (event.type == SDL_JOYAXISMOTION && event.jaxis.axis == 0) {
        // The raw reading is stored; whether it steers is decided in ReadHeldInputs.
        p.stickX = event.jaxis.value;
    }
    return Held(p) & ~before;
}
