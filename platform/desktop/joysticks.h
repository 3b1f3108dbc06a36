// The controllers on the desktop: every joystick SDL sees at start-up.
#pragma once

// Starts SDL's joysticks and opens each one, recording its layout for the
// game's inputs (app/input.h). Quiet whatever happens: with no controller,
// or none that SDL can start, the game plays from the keyboard.
void StartJoysticks();
