// The controllers on the desktop. Beneath sdl12-compat they are read
// through SDL 2 itself (sdl2_pads.h), devices plugged in at any time
// included; the rest of this file is the way without it (the classic SDL
// 1.2, or a player's SDL12COMPAT_USE_GAME_CONTROLLERS): every joystick SDL
// sees at start-up.
#pragma once

// How many buttons of SDL 2's controller layout a poll reads: the last part
// the game uses, the D-pad's right, is button 14 (ControllerButtonPart).
constexpr int controllerButtons = 15;

// Starts SDL's joysticks and opens each one, recording its layout for the
// game's inputs (app/input.h). Quiet whatever happens: with no controller,
// or none that SDL can start, the game plays from the keyboard.
void StartJoysticks();
