// The platform contract: what each target (platform/desktop, platform/web)
// gives the core, and what the core gives every target. The core never
// includes a target's header; a target reaches the core only through this
// file and the core's own headers.
#pragma once
#include <SDL.h>
#include <cstddef>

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
// Stops whatever the target started beside SDL (the desktop's display
// watches), for ShutDown; safe after a partial start-up and more than once.
void StopTarget();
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
// size under the game (the window's size, the scaling filter), setting the
// mode again as its start-up does. Touches nothing else of the game's
// state. 1 when it changed what shows the picture, which a paused game
// then shows again.
int TendScreen();
// The part of a controller a numbered button is in the layout the target's
// platform knows by position (padLayoutController, app/input.h), 0 for
// none.
unsigned ControllerButtonPart(int button);

// The game's files, read-only: the images under GFX/. The desktop opens
// them with the system's calls, the page hands over the files it fetched.
// The core decides what it reads; a target only says what a file is.
struct GameFile {
    int handle;     // the target's own
    int regular;    // 0 for a folder, a device or a FIFO, which are never read
    long long size; // in bytes, when it was opened
};
// Opens a file for reading, without waiting on it (a FIFO with no writer
// would block the open for ever). 1, or 0 with the reason in SDL_GetError().
int OpenGameFile(const char* path, GameFile* file);
// Reads up to count bytes at the file's position: how many, 0 at its end,
// or -1 with the reason in SDL_GetError().
long ReadGameFile(const GameFile* file, void* out, size_t count);
void CloseGameFile(const GameFile* file);

// --- Provided by the core, for the targets ----------------------------------

// Prints "Unable to init SDL: <SDL's error>" and returns 1.
int SdlInitFailed();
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
// Stops the target (StopTarget), releases every image and font and quits
// SDL; safe after a partial start-up. Called by the target's main, the
// tests and the tools, once the loop has ended.
void ShutDown();

// --- Provided by the core in its own headers, for a target's main ---------
//
// The loop (app/main_loop.h): MainLoop for a main that may block,
// MainLoopStep for one pass at a time, MsUntilFrameDue for when the next
// frame may be drawn (with ClockTicks, app/clock.h), SetPaused, and
// PressPadParts for a controller's presses. The controllers
// (app/input.h): SetPad for a pad read whole, SetPadLayout and
// PadPartOfButton for the layout a device is opened in. The flow
// (game/flow.h): InMenu, whether the menu shows. Nothing else of the
// core's state is a target's to touch.
