#include "desktop/display_watch.h"
#include "desktop/lost_display.h"
#include "desktop/x_errors.h"

#include <SDL.h>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>
// Last: Xlib's macros (None, Status, Bool...) must not meet the game's names.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

// A window destroyed under the game draws on quietly (the software
// renderer swallows the errors), so the game watches its window on a
// connection of its own, which also hears the screen change size.
struct DisplayWatch {
    Display* display = nullptr; // the thread's own connection
    Window window = 0;          // the game's window, as SDL made it
    std::thread thread;
    int wake[2] = { -1, -1 }; // a byte on wake[1] stops the thread
    std::atomic<int> screenChanged{ 0 };
    std::atomic<int> screenWidth{ 0 };
    std::atomic<int> screenHeight{ 0 };
};
static DisplayWatch displayWatch;

// The thread: sleeps in poll() until the server sends something to its
// connection or the game wakes it to stop. Reading a connection the server
// has closed calls the game's I/O-error handler (x_errors.cpp), which
// ends the game.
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
    SetGameWindow(info.info.x11.window);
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
    SetGameWindow(0);
    if (displayWatch.display != nullptr)
        XCloseDisplay(displayWatch.display);
    displayWatch.display = nullptr;
    for (int& end : displayWatch.wake) {
        if (end >= 0)
            close(end);
        end = -1;
    }
}

int TakeScreenChange(int* width, int* height)
{
    if (displayWatch.screenChanged.exchange(0) == 0)
        return 0;
    *width = displayWatch.screenWidth.load();
    *height = displayWatch.screenHeight.load();
    return 1;
}
