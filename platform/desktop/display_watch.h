// The game's side of the X display: its own answers to Xlib's fatal errors,
// a thread that hears of the window's end, and the window's size where no
// window manager makes it full screen. The only file that speaks Xlib; on
// other video drivers all of it stays quiet.
#pragma once

// Before SDL opens the display: Xlib made safe for threads and the game's
// handlers in place, so a display lost from here on ends the game with its
// own line. Safe to call more than once.
void InstallDisplayHandlers();

// Around the setting of the video mode. The GL libraries that SDL may try
// there write their own failures to standard error and then fail through
// Xlib; what they write is held back and given to standard error only once
// the mode is set (keep != 0), so a failure says the game's line alone.
void HoldStandardError();
void ReleaseStandardError(int keep);

// After the video mode: a thread on a connection of its own that ends the
// game when its window is destroyed or the server goes. Does nothing when
// SDL's video driver is not X11.
void StartDisplayWatch();
// Stops and joins the thread, then closes its connection. Must come before
// SDL destroys the window, which is no loss. Safe to call more than once.
void StopDisplayWatch();

// After the video mode, on X11 with no window manager that handles full
// screen: moves and sizes the window over the screen, as one would.
void FillBareScreen();
// 1 once (then 0 until the next change) when the watch has seen the screen
// change size since it started, with the new size in *width and *height.
int TakeScreenChange(int* width, int* height);
