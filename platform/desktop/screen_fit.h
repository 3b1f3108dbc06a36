// How the 640x400 picture meets a full screen: the scaling filter. (The
// window's size where no window manager makes it full screen is X11's
// business: FillBareScreen in bare_screen.h.)
#pragma once

// 1 when sdl12-compat's scale for a WxH screen (the largest that fits the
// whole picture, centred) is a whole number.
int ScaleIsWhole(int screenWidth, int screenHeight);
// Before the video mode: nearest-neighbour where the scale is whole, linear
// elsewhere, unless the player set SDL12COMPAT_SCALE_METHOD or
// SDL_RENDER_SCALE_QUALITY.
void ChooseScaleMethod();
// For a screen that is now WxH: the filter chosen again, as above. 1 when
// it changed, and the video mode must be set again to take it (see the
// .cpp).
int ChooseScaleMethodFor(int screenWidth, int screenHeight);
