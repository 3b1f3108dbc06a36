// The game's own answers to Xlib's fatal errors, and the handlers installed
// before SDL opens a display.
#pragma once

// Before SDL opens the display: Xlib made safe for threads and the game's
// handlers in place (Xlib's errors, SIGPIPE ignored, the fault handler), so
// a display lost from here on ends the game with its own line. Safe to call
// more than once.
void InstallDisplayHandlers();

// The game's window (an X Window id), or 0: an error about it says the
// window is gone.
void SetGameWindow(unsigned long window);
