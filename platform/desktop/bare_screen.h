// The window over the whole screen where no window manager makes it full
// screen.
#pragma once

// After the video mode, on X11 with no window manager that handles full
// screen: moves and sizes the window over the screen, as one would.
void FillBareScreen();
