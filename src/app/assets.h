// Every image and font the game draws with, from GFX/ relative to the
// working directory.
#pragma once

// Loads them into assets; 0, 1 after printing which file failed, or
// startUpClosed (platform.h) when a close request came before one was read.
int LoadAssets();
