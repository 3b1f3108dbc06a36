// The Windows build's SDL 1.2: the web build's headers (libs/sdl12web,
// the SDL subset the core may use), and what the Windows target asks of
// the layer beyond SDL 1.2.
#pragma once
#include <SDL.h>

// The desktop's size once SDL_Init has run; 0 when unknown.
int SDL12_DesktopSize(int* width, int* height);
// Linear filtering of the scaled picture (1) or nearest-neighbour (0), now
// and for the screens set after.
void SDL12_SetSmoothScaling(int smooth);
// Whether the window changed size since the last call, and to what.
int SDL12_TakeScreenChange(int* width, int* height);
// Whether a quit (the window's close, Alt+F4) is waiting, left waiting.
int SDL12_QuitWaiting();
// The game window's HWND once the screen is set, null before; it stays the
// same window for every later screen.
void* SDL12_WindowHandle();
