// A crash inside the display libraries while a display connection stands
// hung up is a lost display, not a bug; the fault handler tells the two
// apart with system calls alone.
#pragma once
#include <sys/socket.h>
#include <sys/un.h>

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

// Before SDL connects, each time: the display named now is the one the
// handler looks for.
void NoteDisplaySockets();
// Once: the handler for SIGSEGV and SIGBUS, in front of whatever handled
// them before, which still gets every other crash.
void InstallFaultHandler();
