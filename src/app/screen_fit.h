// How the 640x400 picture meets a full screen: the scaling filter, and the
// window's size where no window manager makes it full screen.
#pragma once

// 1 when sdl12-compat's scale for a WxH screen (the largest that fits the
// whole picture, centred) is a whole number.
int ScaleIsWhole(int screenWidth, int screenHeight);
// Before the video mode: nearest-neighbour where the scale is whole, linear
// elsewhere, unless the player set SDL12COMPAT_SCALE_METHOD.
void ChooseScaleMethod();
// After the video mode, on X11 with no window manager that handles full
// screen: moves and sizes the window over the screen, as one would.
void FillBareScreen();
