// A thread that hears of the game's window's end and of the screen's new
// size, on an X connection of its own; on other video drivers it never
// starts.
#pragma once

// After the video mode: a thread on a connection of its own that ends the
// game when its window is destroyed or the server goes. Does nothing when
// SDL's video driver is not X11.
void StartDisplayWatch();
// Stops and joins the thread, then closes its connection. Must come before
// SDL destroys the window, which is no loss. Safe to call more than once.
void StopDisplayWatch();

// 1 once (then 0 until the next change) when the watch has seen the screen
// change size since it started, with the new size in *width and *height.
int TakeScreenChange(int* width, int* height);
