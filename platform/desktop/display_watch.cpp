#include "desktop/display_watch.h"
#include "desktop/wayland_watch.h"
#include "platform.h"

#include <SDL.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <csignal>
#include <cstddef>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
// Last: Xlib's macros (None, Status, Bool...) must not meet the game's names.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

// When the X server goes away, Xlib calls exit() from inside whatever call
// noticed it; SDL_Quit, run from atexit, would then tear down a renderer on
// a connection that is gone and spin there. An X error, which Xlib also
// treats as fatal, prints six lines of protocol detail first. And a window
// destroyed under us draws on quietly (the software renderer swallows the
// errors). So the game answers both itself, from the start, and watches its
// window on a connection of its own; once the display is lost it says so in
// one line and leaves at once without touching SDL again.
struct DisplayWatch {
    Display* display = nullptr; // the thread's own connection
    Window window = 0;          // the game's window, as SDL made it
    std::thread thread;
    int wake[2] = { -1, -1 }; // a byte on wake[1] stops the thread
    int handlersInstalled = 0;
    int heldStderr = -1; // the real standard error while it is held back
    std::atomic<int> settingMode{ 0 };
    std::atomic<int> lost{ 0 };
    std::atomic<unsigned long> gameWindow{ 0 }; // for the error handler
    std::atomic<int> screenChanged{ 0 };
    std::atomic<int> screenWidth{ 0 };
    std::atomic<int> screenHeight{ 0 };
    std::thread::id mainThread;
};
static DisplayWatch displayWatch;

// Ends the program from any thread, with one write() so the line cannot be
// torn by another writer. Only the first caller speaks; a second one waits
// for the _exit. The main thread is never inside stdio here (it is in Xlib),
// so it may flush what the game printed before; another thread must not.
[[noreturn]] static void EndWithLine(const char* prefix, const char* reason)
{
    if (displayWatch.lost.exchange(1) != 0)
        for (;;)
            pause();
    if (std::this_thread::get_id() == displayWatch.mainThread)
        fflush(stdout);
    char line[320];
    int length = snprintf(line, sizeof line, "%s%s\n", prefix, reason);
    if (length > 0 && write(1, line, strlen(line)) < 0)
        _exit(1);
    _exit(1);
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
    const unsigned long window = displayWatch.gameWindow.load();
    if (window != 0 && event->resourceid == window)
        snprintf(reason, sizeof reason, "the game's window is gone (X error %s, request %d.%d)", text,
                 event->request_code, event->minor_code);
    else
        snprintf(reason, sizeof reason, "X error %s (request %d.%d)", text, event->request_code, event->minor_code);
    if (displayWatch.settingMode.load()) {
        char failure[64];
        snprintf(failure, sizeof failure, "%s: ", screenFailure);
        EndWithLine(failure, reason);
    }
    EndWithLine("Lost the display: ", reason);
}

DisplaySockets DisplaySocketsFrom(const char* display, const char* waylandDisplay, const char* runtimeDir)
{
    DisplaySockets sockets;
    // [protocol/]host:N[.screen]; the host may hold colons of its own (an
    // IPv6 address), the number follows the last one.
    const char* colon = display != nullptr ? strrchr(display, ':') : nullptr;
    if (colon != nullptr && colon[1] >= '0' && colon[1] <= '9') {
        long number = 0;
        const char* digit = colon + 1;
        while (*digit >= '0' && *digit <= '9' && number <= 65535 - 6000)
            number = number * 10 + (*digit++ - '0');
        if ((*digit == '\0' || *digit == '.') && number <= 65535 - 6000)
            sockets.xDisplay = static_cast<int>(number);
    }
    if (!WaylandSocketPath(waylandDisplay, runtimeDir, sockets.waylandPath, sizeof sockets.waylandPath))
        sockets.waylandPath[0] = '\0';
    return sockets;
}

// Whether two socket paths name the same place, where one says "//" for
// "/" (an XDG_RUNTIME_DIR that ends in a slash).
static int SamePath(const char* a, size_t aLength, const char* b, size_t bLength)
{
    size_t i = 0;
    size_t j = 0;
    while (i < aLength && j < bLength) {
        if (a[i] != b[j])
            return 0;
        if (a[i] == '/') {
            while (i + 1 < aLength && a[i + 1] == '/')
                i++;
            while (j + 1 < bLength && b[j + 1] == '/')
                j++;
        }
        i++;
        j++;
    }
    return i == aLength && j == bLength;
}

DisplayKind DisplayPeer(const sockaddr_storage& peer, socklen_t length, const DisplaySockets& sockets)
{
    if (peer.ss_family == AF_UNIX) {
        const sockaddr_un* unixPeer = reinterpret_cast<const sockaddr_un*>(&peer);
        const size_t offset = offsetof(sockaddr_un, sun_path);
        size_t pathLength = length > offset ? length - offset : 0;
        if (pathLength > sizeof unixPeer->sun_path)
            pathLength = sizeof unixPeer->sun_path;
        // An abstract name starts with a zero byte; look past it.
        if (memmem(unixPeer->sun_path, pathLength, ".X11-unix/X", 11) != nullptr)
            return XDisplay;
        // A path's length may count its terminator.
        while (pathLength > 0 && unixPeer->sun_path[pathLength - 1] == '\0')
            pathLength--;
        const size_t waylandLength = strlen(sockets.waylandPath);
        if (waylandLength > 0 && SamePath(unixPeer->sun_path, pathLength, sockets.waylandPath, waylandLength))
            return WaylandDisplay;
        return NoDisplay;
    }
    unsigned port = 0;
    if (peer.ss_family == AF_INET)
        port = ntohs(reinterpret_cast<const sockaddr_in*>(&peer)->sin_port);
    else if (peer.ss_family == AF_INET6)
        port = ntohs(reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_port);
    else
        return NoDisplay;
    return sockets.xDisplay >= 0 && port == 6000u + static_cast<unsigned>(sockets.xDisplay) ? XDisplay : NoDisplay;
}

// Only system calls: it runs in a signal handler.
DisplayKind HungUpDisplay(const DisplaySockets& sockets)
{
    for (int fd = 0; fd < 1024; fd++) {
        struct stat status;
        if (fstat(fd, &status) != 0 || !S_ISSOCK(status.st_mode))
            continue;
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
            continue;
        const DisplayKind kind = DisplayPeer(peer, length, sockets);
        pollfd hangUp = { fd, POLLRDHUP, 0 };
        if (kind != NoDisplay && poll(&hangUp, 1, 0) > 0 && (hangUp.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0)
            return kind;
    }
    return NoDisplay;
}

// For the crash handler: read before SDL connects, as signal handlers may
// not call getenv.
static DisplaySockets crashSockets;

static struct sigaction crashActions[2];
static const int crashSignals[2] = { SIGSEGV, SIGBUS };

// Mesa's GLX reads the server's replies through XCB and, when the server
// goes away in the middle of setting up GL, follows the empty reply instead
// of noticing; Xlib never hears of it. The Wayland libraries can fault the
// same way when the compositor goes. A crash while a display connection
// stands hung up is that: the game's line, not a core. Any other crash is
// left to whoever handled it before (the default, or a sanitizer).
static void OnCrash(int signal, siginfo_t* info, void*)
{
    // SDL 2's Wayland driver can crash the same way when the compositor goes
    // while the mode is set.
    EndIfCompositorGone();
    const DisplayKind lost = HungUpDisplay(crashSockets);
    if (lost != NoDisplay) {
        static const char xLine[] = "Lost the display: the X server closed the connection\n";
        static const char waylandLine[] = "Lost the display: the Wayland compositor closed the connection\n";
        if (displayWatch.lost.exchange(1) != 0)
            for (;;)
                pause();
        const ssize_t written =
            lost == XDisplay ? write(1, xLine, sizeof xLine - 1) : write(1, waylandLine, sizeof waylandLine - 1);
        if (written < 0)
            _exit(1);
        _exit(1);
    }
    for (int i = 0; i < 2; i++)
        if (crashSignals[i] == signal)
            sigaction(signal, &crashActions[i], nullptr);
    // A fault comes back when the instruction runs again; a sent signal
    // must be sent again.
    if (info == nullptr || info->si_code <= 0)
        raise(signal);
}

void InstallDisplayHandlers()
{
    // The display named now is the one SDL is about to open.
    crashSockets = DisplaySocketsFrom(getenv("DISPLAY"), getenv("WAYLAND_DISPLAY"), getenv("XDG_RUNTIME_DIR"));
    if (displayWatch.handlersInstalled)
        return;
    displayWatch.handlersInstalled = 1;
    displayWatch.mainThread = std::this_thread::get_id();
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
    struct sigaction action {};
    action.sa_sigaction = OnCrash;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 2; i++)
        sigaction(crashSignals[i], &action, &crashActions[i]);
}

void HoldStandardError()
{
    fflush(stderr);
    // A file in memory rather than a pipe: nothing reads it meanwhile, and a
    // library that writes much must not block.
    int held = memfd_create("brickfall-stderr", MFD_CLOEXEC);
    if (held < 0)
        return;
    displayWatch.heldStderr = dup(2);
    if (displayWatch.heldStderr < 0 || dup2(held, 2) < 0) {
        if (displayWatch.heldStderr >= 0)
            close(displayWatch.heldStderr);
        displayWatch.heldStderr = -1;
        close(held);
        return;
    }
    close(held);
    displayWatch.settingMode = 1;
}

void ReleaseStandardError(int keep)
{
    displayWatch.settingMode = 0;
    if (displayWatch.heldStderr < 0)
        return;
    fflush(stderr);
    if (keep && lseek(2, 0, SEEK_SET) == 0) {
        char buffer[4096];
        ssize_t got;
        while ((got = read(2, buffer, sizeof buffer)) > 0)
            if (write(displayWatch.heldStderr, buffer, static_cast<size_t>(got)) != got)
                break;
    }
    dup2(displayWatch.heldStderr, 2);
    close(displayWatch.heldStderr);
    displayWatch.heldStderr = -1;
}

// The thread: sleeps in poll() until the server sends something to its
// connection or the game wakes it to stop. Reading a connection the server
// has closed calls the I/O-error handler above, which ends the game.
static void WatchDisplay()
{
    Display* display = displayWatch.display;
    const int connection = ConnectionNumber(display);
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == DestroyNotify && event.xdestroywindow.window == displayWatch.window)
                EndWithLine("Lost the display: ", "the game's window was destroyed");
            // The root is the screen: a new size (RandR) configures it.
            if (event.type == ConfigureNotify && event.xconfigure.window == DefaultRootWindow(display) &&
                (event.xconfigure.width != displayWatch.screenWidth.load() ||
                 event.xconfigure.height != displayWatch.screenHeight.load())) {
                displayWatch.screenWidth = event.xconfigure.width;
                displayWatch.screenHeight = event.xconfigure.height;
                displayWatch.screenChanged = 1;
            }
        }
        pollfd waits[2] = { { connection, POLLIN, 0 }, { displayWatch.wake[0], POLLIN, 0 } };
        if (poll(waits, 2, -1) < 0 && errno != EINTR)
            return;
        if (waits[1].revents != 0)
            return;
    }
}

// A second connection hears of the window's end even when SDL's own one
// never reports it.
void StartDisplayWatch()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (displayWatch.display != nullptr || SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11 ||
        info.info.x11.display == nullptr)
        return;
    displayWatch.window = info.info.x11.window;
    displayWatch.gameWindow = info.info.x11.window;
    if (pipe2(displayWatch.wake, O_CLOEXEC) != 0) {
        displayWatch.wake[0] = displayWatch.wake[1] = -1;
        return;
    }
    displayWatch.display = XOpenDisplay(DisplayString(info.info.x11.display));
    if (displayWatch.display == nullptr)
        return;
    XSelectInput(displayWatch.display, displayWatch.window, StructureNotifyMask);
    const Window root = DefaultRootWindow(displayWatch.display);
    XWindowAttributes rootAttributes;
    if (XGetWindowAttributes(displayWatch.display, root, &rootAttributes) != 0) {
        displayWatch.screenWidth = rootAttributes.width;
        displayWatch.screenHeight = rootAttributes.height;
    }
    XSelectInput(displayWatch.display, root, StructureNotifyMask);
    // A window already gone is a BadWindow here, and the error handler says so.
    XSync(displayWatch.display, False);
    displayWatch.thread = std::thread(WatchDisplay);
}

void StopDisplayWatch()
{
    if (displayWatch.thread.joinable()) {
        const char stop = 1;
        while (write(displayWatch.wake[1], &stop, 1) < 0 && errno == EINTR) {
        }
        displayWatch.thread.join();
    }
    // The window SDL is about to destroy is no longer the game's concern.
    displayWatch.gameWindow = 0;
    if (displayWatch.display != nullptr)
        XCloseDisplay(displayWatch.display);
    displayWatch.display = nullptr;
    for (int& end : displayWatch.wake) {
        if (end >= 0)
            close(end);
        end = -1;
    }
}

// ------------------------------------------------------------ bare screen

static int caughtError = 0;

static int CatchError(Display*, XErrorEvent*)
{
    caughtError = 1;
    return 0;
}

// The window an EWMH window manager names on the root, if it names itself
// there too (a manager that died leaves a stale name behind).
static Window SupportingWindow(Display* display, Window window, Atom check)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    Window named = 0;
    if (XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &left, &data) ==
            Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data != nullptr)
        named = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    if (data != nullptr)
        XFree(data);
    return named;
}

// SDL 2 asks for full screen with _NET_WM_STATE and leaves the resizing to
// the window manager, as it should; it also takes the window to be the
// screen's size from then on and draws the picture scaled to that. With no
// manager the window keeps 640x400, centred, and shows only the part of that
// drawing that falls inside it.
static int FullScreenManaged(Display* display)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    XErrorHandler previous = XSetErrorHandler(CatchError);
    caughtError = 0;
    const Window named = SupportingWindow(display, DefaultRootWindow(display), check);
    const int managed = named != 0 && SupportingWindow(display, named, check) == named;
    XSync(display, False);
    XSetErrorHandler(previous);
    return managed && !caughtError;
}

int TakeScreenChange(int* width, int* height)
{
    if (displayWatch.screenChanged.exchange(0) == 0)
        return 0;
    *width = displayWatch.screenWidth.load();
    *height = displayWatch.screenHeight.load();
    return 1;
}

void FillBareScreen()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr)
        return;
    Display* display = info.info.x11.display;
    if (FullScreenManaged(display))
        return;
    XWindowAttributes root;
    if (XGetWindowAttributes(display, DefaultRootWindow(display), &root) == 0)
        return;
    XMoveResizeWindow(display, info.info.x11.window, 0, 0, static_cast<unsigned>(root.width),
                      static_cast<unsigned>(root.height));
    XRaiseWindow(display, info.info.x11.window);
    XSync(display, False);
}
