#include "desktop/fault_handler.h"
#include "desktop/lost_display.h"
#include "desktop/wayland_watch.h"

#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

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
        TakeTheLastWord();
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

void NoteDisplaySockets()
{
    crashSockets = DisplaySocketsFrom(getenv("DISPLAY"), getenv("WAYLAND_DISPLAY"), getenv("XDG_RUNTIME_DIR"));
}

void InstallFaultHandler()
{
    struct sigaction action {};
    action.sa_sigaction = OnCrash;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 2; i++)
        sigaction(crashSignals[i], &action, &crashActions[i]);
}
