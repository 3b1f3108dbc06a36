// The game's view of time. The real game reads SDL's tick counter and
// sleeps with SDL_Delay; tests switch to a manual clock so a run of the
// main loop is the same every time.
#pragma once
#include <SDL.h>

struct ManualClock {
    int enabled = 0;
    Uint32 now = 0;   // the ticks ClockTicks() reports while enabled
    Uint32 slept = 0; // total milliseconds ClockDelay() was asked for
};

extern ManualClock manualClock;

Uint32 ClockTicks();
// Waits ms milliseconds; under the manual clock it just moves time on.
void ClockDelay(Uint32 ms);
