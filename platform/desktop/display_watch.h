// The game's side of the X display: its own answers to Xlib's fatal errors,
// a thread that hears of the window's end, and the window's size where no
// window manager makes it full screen. The only file that speaks Xlib; on
// other video drivers all of it stays quiet.
#pragma once
#include <sys/socket.h>
#include <sys/un.h>

// Before SDL opens the display: Xlib made safe for threads and the game's
// handlers in place, so a display lost from here on ends the game with its
// own line. Safe to call more than once.
void InstallDisplayHandlers();

// Around the setting of the video mode. The GL libraries that SDL may try
// there write their own failures to standard error and then fail through
// Xlib; what they write is held back and given to standard error only once
// the mode is set (keep != 0), so a failure says the game's line alone.
void HoldStandardError();
void ReleaseStandardError(int keep);

// After the video mode: a thread on a connection of its own that ends the
// game when its window is destroyed or the server goes. Does nothing when
// SDL's video driver is not X11.
void StartDisplayWatch();
// Stops and joins the thread, then closes its connection. Must come before
// SDL destroys the window, which is no loss. Safe to call more than once.
void StopDisplayWatch();

// After the video mode, on X11 with no window manager that handles full
// screen: moves and sizes the window over the screen, as one would.
void FillBareScreen();

// ------------------------------------------------- a crash in start-up
// A crash inside the display libraries while a display connection stands
// hung up is a lost display, not a bug; these tell the two apart with
// system calls alone, for the crash handler.

// What a display connection looks like, read from DISPLAY, WAYLAND_DISPLAY
// and XDG_RUNTIME_DIR before the handler can need it.
struct DisplaySockets {
    int xDisplay = -1; // the N of DISPLAY's ":N", or -1: X over TCP is port 6000 + N
    char waylandPath[sizeof(sockaddr_un::sun_path)] = "";
};
DisplaySockets DisplaySocketsFrom(const char* display, const char* waylandDisplay, const char* runtimeDir);

enum DisplayKind { NoDisplay, XDisplay, WaylandDisplay };
// Which display a socket's peer is: X on a local socket (.X11-unix/XN, by
// path or abstract name), X over TCP on port 6000 + N, or the Wayland
// compositor's socket.
DisplayKind DisplayPeer(const sockaddr_storage& peer, socklen_t length, const DisplaySockets& sockets);
// The display whose connection, among the process's open sockets, the
// other end has hung up; NoDisplay when none has.
DisplayKind HungUpDisplay(const DisplaySockets& sockets);

// 1 once (then 0 until the next change) when the watch has seen the screen
// change size since it started, with the new size in *width and *height.
int TakeScreenChange(int* width, int* height);
