// Start-up and shut-down: SDL, the video mode, every image and the fonts.
#pragma once

// Start-up up to the loop. Returns 0, or the exit code after printing why it
// cannot go on.
int StartUp();
// Every image and font into assets (app/assets.cpp); 0, or 1 after printing
// which file failed.
int LoadAssets();
// The rest of start-up once the screen is open, the same on the desktop and
// in the browser: LoadAssets, then the debris and the quit request as a new
// game expects them. 0, or 1 after printing why.
int FinishStartUp();
// Frees what LoadAssets loaded; safe after a partial load.
void FreeAssets();
// Releases every image and font and quits SDL. Safe after a partial start-up.
void ShutDown();
