// Windows asks every window whether the session may end
// (WM_QUERYENDSESSION) and then tells it (WM_ENDSESSION); once that answer
// returns, the process may be ended at any moment, with no say in its exit
// code. SDL 2 lets both through unseen, so the game window is subclassed
// for them.
#include "windows/session_end.h"

#include "platform.h"

#include <sdl12_windows.h>
#include <windows.h>

namespace {

HWND watched;
WNDPROC sdlProcedure;

LRESULT CALLBACK SessionWatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The query gets SDL 2's answer, yes: the game holds nothing to save,
    // and a session that another program keeps open keeps the game going.
    if (message == WM_ENDSESSION && wParam != 0) {
        ShutDown();
        ExitProcess(0);
    }
    return CallWindowProcW(sdlProcedure, window, message, wParam, lParam);
}

} // namespace

void WatchSessionEnd()
{
    HWND window = static_cast<HWND>(SDL12_WindowHandle());
    if (window == nullptr || window == watched)
        return;
    const LONG_PTR previous = SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SessionWatch));
    if (previous == 0)
        return;
    sdlProcedure = reinterpret_cast<WNDPROC>(previous);
    watched = window;
}
