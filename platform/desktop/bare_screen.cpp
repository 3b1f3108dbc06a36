#include "desktop/bare_screen.h"

#include <SDL.h>
// Last: Xlib's macros (None, Status, Bool...) must not meet the game's names.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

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
