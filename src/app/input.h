// What the player does, from the keyboard and any controller alike: Left
// and Right held to steer, Enter, Escape and pause pressed. The loop reads
// the game's inputs only through here, so a controller plays exactly as the
// keys do, and with none every frame is what the keys alone make it.
#pragma once
#include <SDL.h>

// A controller's parts by position, as each target reads them: the D-pad's
// left and right, the face buttons at the bottom (south) and on the right
// (east), and the two small buttons in the middle.
enum PadPart : unsigned {
    padDpadLeft = 1u << 0,
    padDpadRight = 1u << 1,
    padSouth = 1u << 2,
    padEast = 1u << 3,
    padStart = 1u << 4,
    padBack = 1u << 5,
};
// The south button and Start serve as Enter, the east one and Back as Escape.
constexpr unsigned padEnterParts = padSouth | padStart;
constexpr unsigned padEscapeParts = padEast | padBack;

// How a device's numbered buttons, hats and axes sit on it. Where the
// platform knows the pad (SDL 2's controller database, the browser's
// "standard" mapping) its parts are known by position; otherwise only
// buttons 0 and 1, the first axis and the first hat are taken, which is
// where nearly every pad puts its main buttons, stick and D-pad.
enum PadLayout {
    padLayoutPlain = 0,
    padLayoutController = 1, // the platform's own, known by position (SDL 2's on the desktop)
};

// The part a numbered button is in a layout, 0 for none: the target knows
// the controller layout's numbers (ControllerButtonPart, platform.h).
unsigned PadPartOfButton(PadLayout layout, int button);

// The stick steers only beyond a third of the way out, so one at rest, which
// seldom reads exactly 0, never moves the bat. Around that edge is a band
// where it keeps doing what it did: a stick resting near the edge, whose
// reading wanders a little, neither starts nor stops the bat there. A
// stick moved across the whole band is read as a plain threshold would.
constexpr int padDeadZone = 32768 / 3;
constexpr int padStickHysteresis = 32768 / 32;
constexpr int maxPads = 4;

// One controller as the game last saw it: what its buttons and its hat
// hold, and where its stick stands.
struct PadInput {
    unsigned buttons = 0; // parts held by buttons
    unsigned hat = 0;     // parts held by the hat
    int stickX = 0;       // -32768 (left) to 32767
    int stickSteers = 0;  // -1 left, 1 right, 0 not: as last read, for the band
};
extern PadInput pads[maxPads];
// Each device's layout, set by start-up as it opens them (SetPadLayout);
// not part of the world's reset.
extern PadLayout padLayouts[maxPads];
void SetPadLayout(int pad, PadLayout layout);

// The game's held inputs this frame, keyboard and controllers together: both
// directions may be held at once, as with both arrow keys. Each stick's
// reading is taken here, once a frame (stickSteers).
struct HeldInputs {
    int left;
    int right;
};
HeldInputs ReadHeldInputs();

// A press the game acts on.
enum GamePress {
    pressNone,
    pressEnter,
    pressEscape,
    pressPause,
};
GamePress PressOfKey(SDLKey key);

// A controller's whole state now, from a target that reads it whole (the
// page): parts held and the stick. A pad that has gone is all zero. Returns
// the parts newly held, which are the presses.
unsigned SetPad(int pad, unsigned parts, int stickX);
// A joystick event from SDL's queue (button, hat or axis) applied to its
// pad; returns the parts it newly held. Other events change nothing.
unsigned ApplyJoystickEvent(const SDL_Event& event);
int IsJoystickEvent(const SDL_Event& event);
