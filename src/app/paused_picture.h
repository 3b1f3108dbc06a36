// The picture a paused game shows, kept so that it can be shown again when
// the window system asks (the window uncovered, resized, or the screen
// changed size) without running a frame.
#pragma once
#include <SDL.h>

// Copies the screen as it is now: the last frame with the paused note.
void KeepPausedPicture();
// Puts the kept picture back on the screen and flips it; nothing when none
// is kept.
void ShowPausedPicture();
// Whether an event from SDL's queue asks for the picture to be shown again.
int AsksForRepaint(const SDL_Event& event);
