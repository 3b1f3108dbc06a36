// The desktop's start-up and shut-down: SDL 1.2 (sdl12-compat over SDL 2)
// on X11 or Wayland, with the game's own handling of a display that cannot
// be found or goes away.
#include "desktop/bare_screen.h"
#include "desktop/display_watch.h"
#include "desktop/joysticks.h"
#include "desktop/low_memory.h"
#include "desktop/screen_fit.h"
#include "desktop/session_bus.h"
#include "desktop/start_signals.h"
#include "desktop/stderr_hold.h"
#include "desktop/wayland_watch.h"
#include "desktop/x_errors.h"
#include "platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/un.h>

// In place of atexit(SDL_Quit): a program that ends without ShutDown still
// quits SDL, but not after an X error has ended it from inside Xlib.
static void AtExit()
{
    StopDisplayWatch();
    SDL_Quit();
}

void StopTarget()
{
    StopWaylandWatch();
    StopDisplayWatch();
}

int CloseRequestWaiting()
{
    return SDL_QuitRequested();
}

static int IsSet(const char* name)
{
    const char* value = getenv(name);
    return value != nullptr && value[0] != '\0';
}

// Without a display SDL 1.2 falls back to a driver that shows nothing (or
// draws in text on the terminal), and the game would run for ever unseen.
// A driver the player asked for by name (the tests ask for "dummy") is
// taken as meant.
static int NoDisplayFound()
{
    static const char* const notDisplays[] = { "offscreen", "dummy", "caca", "aalib" };
    char name[32] = "";
    if (SDL_VideoDriverName(name, sizeof name) == nullptr)
        return 0;
    for (const char* notDisplay : notDisplays)
        if (strcmp(name, notDisplay) == 0)
            return 1;
    return 0;
}

// Names the display the player meant, if any, rather than asking whether
// one is set when it is.
static void PrintNoDisplay()
{
    const char* x11 = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    if (IsSet("DISPLAY") && IsSet("WAYLAND_DISPLAY"))
        printf("%s: cannot open display %s nor Wayland display %s\n", screenFailure, x11, wayland);
    else if (IsSet("DISPLAY"))
        printf("%s: cannot open display %s\n", screenFailure, x11);
    else if (IsSet("WAYLAND_DISPLAY"))
        printf("%s: cannot open Wayland display %s\n", screenFailure, wayland);
    else
        printf("%s: no display found (is DISPLAY or WAYLAND_DISPLAY set?)\n", screenFailure);
}

// Without XDG_RUNTIME_DIR no Wayland display can be found by name, nor one
// whose socket path is too long for a Unix socket; trying anyway makes
// libwayland print an error of its own before ours. Then only X11 is left
// to try.
static int WaylandUnreachable()
{
    char path[sizeof(sockaddr_un::sun_path)];
    return !WaylandSocketPath(getenv("WAYLAND_DISPLAY"), getenv("XDG_RUNTIME_DIR"), path, sizeof path);
}

// The video mode, at start-up and whenever it is set again: the GL
// libraries SDL may try write their own failures, which are held back, and
// an X error meanwhile is a mode that cannot be set, not a lost display.
// 1, or 0 after the line saying why.
static int SetGameMode()
{
    HoldStandardError();
    const SDL_Surface* screen = OpenGameScreen();
    ReleaseStandardError(screen != nullptr);
    if (screen != nullptr)
        return 1;
    SilenceWaylandWatch();
    ScreenFailed();
    return 0;
}

// A screen that changed size: without a window manager nobody else fits
// the window to it; with one, the window follows but the filter stays the
// one chosen for the old size until the mode is set again.
int TendScreen()
{
    int width = 0;
    int height = 0;
    if (!TakeScreenChange(&width, &height))
        return 0;
    if (ChooseScaleMethodFor(width, height) && !SetGameMode()) {
        ShutDown();
        exit(1);
    }
    FillBareScreen();
    return 1;
}

int StartUp()
{
    // A logout or Ctrl+C from here on closes the game as any close request
    // does: quietly, with 0.
    EndOnCloseSignals();
    // Each flip waits for the display's refresh; a player's own setting
    // (0 to draw as fast as possible) stands.
    setenv("SDL12COMPAT_SYNC_TO_VBLANK", "1", 0);
    // A full-screen game has no window frame to draw. On Wayland, SDL 2 would
    // still load libdecor, whose GTK plugin opens a connection of its own to
    // the compositor; when the compositor dies, GTK ends the process with its
    // own message, racing the display watch's line. A player's own setting
    // stands.
    setenv("SDL_VIDEO_WAYLAND_ALLOW_LIBDECOR", "0", 0);
    // The game writes nothing to disk, and Mesa's GL would: with a cold
    // cache it stores the few shaders SDL's renderer compiles, each quick to
    // compile again, under ~/.cache/mesa_shader_cache. A player's own
    // setting stands, under its old name too (Mesa reads that one only when
    // the new one is unset).
    if (getenv("MESA_GLSL_CACHE_DISABLE") == nullptr)
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    // No session bus started for the game and left behind it.
    KeepSessionBusFromStarting();
    const int driverChosen = IsSet("SDL_VIDEODRIVER");
    if (!driverChosen && WaylandUnreachable()) {
        if (!IsSet("DISPLAY")) {
            PrintNoDisplay();
            return 1;
        }
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    // Under the display's crash handler, which passes on what is not a lost
    // display: a library that runs out of memory says so.
    InstallOutOfMemoryLine();
    // Before SDL opens the display: a display lost from its first request on
    // ends the game with its own line, never Xlib's exit.
    InstallDisplayHandlers();
    // From here to SDL_Init a close signal waits, and the Wayland watch's
    // thread never takes one.
    HandCloseSignalsToSdl();
    // Before SDL connects: a compositor lost while SDL waits on it, from
    // here to the last image, ends the game with the watch's line.
    StartWaylandWatch();
    if (WaylandWithoutInput()) {
        // SDL 2.26's Wayland driver crashes in SDL_Init without a seat, and
        // a game of keys has nothing to play with there; X11 may do.
        if (driverChosen || !IsSet("DISPLAY")) {
            SilenceWaylandWatch();
            printf("%s: the Wayland compositor at %s has no input device\n", screenFailure,
                   IsSet("WAYLAND_DISPLAY") ? getenv("WAYLAND_DISPLAY") : "wayland-0");
            return 1;
        }
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    const int initialised = SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) == 0;
    CloseSignalsHandedOver();
    if (!driverChosen)
        unsetenv("SDL_VIDEODRIVER");
    if (!initialised) {
        SilenceWaylandWatch();
        if (driverChosen)
            return SdlInitFailed();
        PrintNoDisplay();
        return 1;
    }
    static int atExitSet = 0;
    if (!atExitSet)
        atexit(AtExit);
    atExitSet = 1;
    SettleWaylandWatch();
    if (!driverChosen && NoDisplayFound()) {
        SilenceWaylandWatch();
        PrintNoDisplay();
        return 1;
    }
    ChooseScaleMethod();
    ChooseWaylandRenderer();
    FitRendererToMemory();
    if (!SetGameMode())
        return 1;
    FillBareScreen();
    StartDisplayWatch();
    // Controllers are optional: whatever becomes of them, the game goes on.
    StartJoysticks();
    const int code = FinishStartUp();
    CloseSignalsToSdl();
    return code;
}
