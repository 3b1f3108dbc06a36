// The controllers read through SDL 2 itself, beneath sdl12-compat: devices
// plugged in at any time, each by its own layout.
#pragma once

// Starts SDL 2's game controllers and opens every device there is, a known
// controller by position and any other joystick by its first buttons, hat
// and axis (app/input.h). 0, and nothing started, where SDL 1.2 is not
// sdl12-compat over an SDL 2 that has them, or where the player chose
// sdl12-compat's own presentation (SDL12COMPAT_USE_GAME_CONTROLLERS).
int StartSdl2Pads();
int Sdl2PadsStarted();
// Once a pass of the loop: devices pulled out are let go, devices plugged
// in are opened, and every open one is read into the game's pads (SetPad).
// Returns the parts newly held.
unsigned PollSdl2Pads();
