// The game under an address-space limit (ulimit -v): it runs, or it ends
// with one line saying it ran out of memory; never a silent crash.
#pragma once

// The limit in force, in KB; 0 when there is none.
unsigned long AddressSpaceLimitKb();

// Before the game's other crash handlers: a crash under an address-space
// limit prints "Out of memory: ..." and exits with 1. Without a limit, or
// for a signal that was sent, whoever handled it before still does.
void InstallOutOfMemoryLine();

// After SDL_Init, before the video mode: on X11 under a limit too small for
// a GL driver, SDL 2 draws without GL (see the .cpp). A player's own choice
// of renderer stands.
void FitRendererToMemory();
