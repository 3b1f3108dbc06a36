// How the 640x400 picture meets the monitor: the scaling filter, by the
// same rule as the desktop's (platform/desktop/screen_fit.h).
#pragma once

// 1 when the scale for a WxH screen (the largest that fits the whole
// picture, centred) is a whole number.
int ScaleIsWhole(int screenWidth, int screenHeight);
// Nearest-neighbour where the scale is whole, linear elsewhere.
void ChooseScaleMethodFor(int screenWidth, int screenHeight);
