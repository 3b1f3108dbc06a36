// The platform contract: what each target (platform/desktop, platform/web)
// gives the core, and what the core gives every target. The core never
// includes a target's header; a target reaches the core only through this
// file and the core's own headers.
#pragma once
#include <SDL.h>

// The screen every target opens: the game draws for 640x400 at 16 bits, and
// the target scales that to whatever it shows it on.
constexpr int gameScreenWidth = 640;
constexpr int gameScreenHeight = 400;
constexpr int gameScreenBits = 16;
constexpr const char* gameCaption = "Brickfall - send feedback to the Brickfall team";
// How every failure to show the picture begins, whatever the target.
constexpr const char* screenFailure = "Unable to set 640x400 video";

// --- Provided by each target ----------------------------------------------

// Start-up up to the loop: SDL, the screen (OpenGameScreen) and whatever the
// target needs around them, ending in FinishStartUp. Returns 0, the exit
// code after printing why it cannot go on, or startUpClosed. Called by the
// target's main, the tests and the tools.
int StartUp();
// Releases every image and font and quits SDL; safe after a partial
// start-up. Called by the same, once the loop has ended.
void ShutDown();
// Whether a close request (SIGTERM, Ctrl+C, the window's close) is waiting,
// left waiting. SDL makes one of a signal only when its queue is read, which
// nothing does while the images load: FinishStartUp asks before each one.
int CloseRequestWaiting();
// The controllers the target must ask for their state rather than hear
// from, read once a pass of the loop (MainLoopStep) into the game's pads
// (SetPad, app/input.h). Returns the parts newly held, which the loop
// presses. 0 where every controller comes as events or not at all.
unsigned PollPads();
// Between frames, from the loop: the target follows a screen that changed
// size under the game (the window's size, the scaling filter). Touches
// nothing of the game's state. 1 when it changed what shows the picture,
// which a paused game then shows again.
int TendScreen();

// --- Provided by the core, for StartUp and ShutDown ------------------------

// Sets the video mode and the caption; assets.screen is the result, null on
// failure (ScreenFailed then says why).
SDL_Surface* OpenGameScreen();
// Prints "Unable to set 640x400 video: <SDL's error>" and returns 1.
int ScreenFailed();
// What start-up returns when a close request came while it was loading:
// nothing is printed, and the target ends as a close request in play ends
// it, with code 0.
constexpr int startUpClosed = -1;

// The rest of start-up once the screen is open: every image and font, then
// the debris and the quit request as a new game expects them. 0, 1 after
// printing which file failed, or startUpClosed.
int FinishStartUp();
// Frees what FinishStartUp loaded; safe after a partial load.
void FreeAssets();
