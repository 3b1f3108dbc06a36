#include "desktop/x_errors.h"
#include "desktop/fault_handler.h"
#include "desktop/lost_display.h"
#include "desktop/stderr_hold.h"
#include "platform.h"

#include <atomic>
#include <csignal>
#include <cstdio>
// Last: Xlib's macros (None, Status, Bool...) must not meet the game's names.
#include <X11/Xlib.h>

// When the X server goes away, Xlib calls exit() from inside whatever call
// noticed it; SDL_Quit, run from atexit, would then tear down a renderer on
// a connection that is gone and spin there. An X error, which Xlib also
// treats as fatal, prints six lines of protocol detail first. So the game
// answers both itself, from the start; once the display is lost it says so
// in one line and leaves at once without touching SDL again.
static int handlersInstalled = 0;
static std::atomic<unsigned long> gameWindow{ 0 }; // for the error handler

void SetGameWindow(unsigned long window)
{
    gameWindow = window;
}

// Xlib's fatal error: the server closed the connection (it went away, or
// the connection was killed). Never returns, so Xlib never calls exit().
static int OnDisplayConnectionLost(Display* display)
{
    char reason[160];
    snprintf(reason, sizeof reason, "the X server at %s closed the connection", DisplayString(display));
    EndWithLine("Lost the display: ", reason);
}

// A protocol error nobody expected, on any connection: Xlib's default would
// print it and exit. Setting the video mode is where SDL tries GL, and a GL
// that cannot work fails here (Mesa's GLX falls back to the server, which
// refuses); that is no lost display but a mode that cannot be set.
static int OnDisplayError(Display* display, XErrorEvent* event)
{
    char text[96];
    XGetErrorText(display, event->error_code, text, sizeof text);
    char reason[200];
    const unsigned long window = gameWindow.load();
    if (window != 0 && event->resourceid == window)
        snprintf(reason, sizeof reason, "the game's window is gone (X error %s, request %d.%d)", text,
                 event->request_code, event->minor_code);
    else
        snprintf(reason, sizeof reason, "X error %s (request %d.%d)", text, event->request_code, event->minor_code);
    if (SettingVideoMode()) {
        char failure[64];
        snprintf(failure, sizeof failure, "%s: ", screenFailure);
        EndWithLine(failure, reason);
    }
    EndWithLine("Lost the display: ", reason);
}

void InstallDisplayHandlers()
{
    NoteDisplaySockets();
    if (handlersInstalled)
        return;
    handlersInstalled = 1;
    NoteMainThread();
    // SDL's X11 driver talks to Xlib from more than one thread, and so does
    // the watch; Xlib wants to know before its first call.
    XInitThreads();
    XSetIOErrorHandler(OnDisplayConnectionLost);
    // SDL puts a handler of its own in front of this one while it runs (to
    // restore the desktop's mode) and passes every error on to it.
    XSetErrorHandler(OnDisplayError);
    // A display that goes away while a library writes to its socket would
    // end the game by SIGPIPE, silently; ignored, the write fails and the
    // library's error path (the handlers above, the watches) says the line.
    signal(SIGPIPE, SIG_IGN);
    InstallFaultHandler();
}
