/*
 * Time as the game sees it: SDL's ticks and delay, or manualClock, whose waits only advance and
 * tally it.
 */
#include "app/clock.h"

Uint32 ClockTicks()
{
    if (manualClock.enabled)
        return manualClock.now;
    return SDL_GetTicks();
}

void ClockDelay(Uint32 ms)
{
    if (manualClock.enabled) {
        manualClock.now += ms;
        manualClock.slept += ms;
        return;
    }
    SDL_Delay(ms);
}
