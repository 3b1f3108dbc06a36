#include "desktop/wayland_watch.h"

#include <SDL.h>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <thread>
#include <unistd.h>

static int OnWayland()
{
    char name[32] = "";
    return SDL_VideoDriverName(name, sizeof name) != nullptr && strcmp(name, "wayland") == 0;
}

// SDL 2's first choice of renderer is desktop OpenGL. Where libGL is not
// installed (a minimal system has only GLES and EGL, or nothing), SDL 2.32's
// Wayland driver fails to load it while making the window ready for GL and
// then crashes with a segmentation fault inside SDL_SetVideoMode on its way
// to the next renderer. GLES 2 is what EGL on Wayland offers natively, so
// it is asked for first there; a player's own SDL_RENDER_DRIVER stands.
void ChooseWaylandRenderer()
{
    if (!OnWayland())
        return;
    void* gl = dlopen("libGL.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (gl != nullptr) {
        dlclose(gl);
        return;
    }
    setenv("SDL_RENDER_DRIVER", "opengles2", 0);
}

struct WaylandWatch {
    int socket = -1; // our own connection, opened before SDL's
    int wake[2] = { -1, -1 };
    std::thread thread;
    std::atomic<int> spoken{ 0 };   // someone has the last word
    std::atomic<int> silenced{ 0 }; // start-up said why it cannot go on
    std::atomic<int> reached{ 0 };  // the compositor answered, and SDL may be on it
    sockaddr_un address = {};
    int seats = -1; // wl_seat globals, -1 until the compositor answered
    int stopped = 0;
    char name[108] = "";
    char line[200] = ""; // made beforehand: a crash handler may write it
    size_t lineLength = 0;
};
static WaylandWatch waylandWatch;

// Whoever claims first ends the game; the others stay silent.
static int ClaimLastWord()
{
    return waylandWatch.spoken.exchange(1) == 0;
}

[[noreturn]] static void SayLostAndExit()
{
    if (write(1, waylandWatch.line, waylandWatch.lineLength) < 0)
        _exit(1);
    _exit(1);
}

// From the main thread: the line, or wait for the thread that is saying it.
[[noreturn]] static void EndWithLine()
{
    if (!ClaimLastWord())
        for (;;)
            pause();
    SayLostAndExit();
}

// 1 once the compositor has hung up: the socket reads as ended. Waits at
// most timeoutMs for it.
static int CompositorGone(int timeoutMs)
{
    pollfd polled = { waylandWatch.socket, POLLIN | POLLRDHUP, 0 };
    if (poll(&polled, 1, timeoutMs) <= 0)
        return 0;
    if ((polled.revents & (POLLHUP | POLLERR | POLLRDHUP)) != 0)
        return 1;
    char byte;
    return recv(waylandWatch.socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

static void WatchCompositor()
{
    for (;;) {
        pollfd polled[2] = { { waylandWatch.socket, POLLIN | POLLRDHUP, 0 }, { waylandWatch.wake[0], POLLIN, 0 } };
        if (poll(polled, 2, -1) < 0)
            continue;
        if (polled[1].revents != 0)
            return;
        if (CompositorGone(0)) {
            if (ClaimLastWord())
                SayLostAndExit();
            return; // start-up is saying why it cannot go on
        }
        // What the compositor sends after its first answer (globals that
        // come and go) is of no interest; it is dropped.
        char ignored[512];
        if (recv(waylandWatch.socket, ignored, sizeof ignored, MSG_DONTWAIT) <= 0)
            usleep(10000);
    }
}

int WaylandSocketPath(const char* display, const char* runtimeDir, char* path, size_t size)
{
    if (display == nullptr || display[0] == '\0')
        display = "wayland-0";
    int length;
    if (display[0] == '/') {
        length = snprintf(path, size, "%s", display);
    } else {
        // libwayland takes only an absolute XDG_RUNTIME_DIR.
        if (runtimeDir == nullptr || runtimeDir[0] != '/')
            return 0;
        length = snprintf(path, size, "%s/%s", runtimeDir, display);
    }
    return length > 0 && static_cast<size_t>(length) < size;
}

// The socket SDL connected to.
static int SocketPath(sockaddr_un* address)
{
    const char* display = getenv("WAYLAND_DISPLAY");
    if (display == nullptr || display[0] == '\0')
        display = "wayland-0";
    snprintf(waylandWatch.name, sizeof waylandWatch.name, "%s", display);
    const int lineLength = snprintf(waylandWatch.line, sizeof waylandWatch.line,
                                    "Lost the display: the Wayland compositor at %s closed the connection\n", display);
    waylandWatch.lineLength = lineLength > 0 ? strlen(waylandWatch.line) : 0;
    *address = {};
    address->sun_family = AF_UNIX;
    return WaylandSocketPath(display, getenv("XDG_RUNTIME_DIR"), address->sun_path, sizeof address->sun_path);
}

static int Connect(const sockaddr_un* address)
{
    const int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connection < 0)
        return -1;
    if (connect(connection, reinterpret_cast<const sockaddr*>(address), sizeof *address) != 0) {
        close(connection);
        return -1;
    }
    return connection;
}

// A fresh connection refused (or the socket gone): nobody is there. Only
// system calls, for a crash handler too.
static int CompositorRefuses()
{
    if (waylandWatch.reached.load() == 0)
        return 0;
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return 0;
    const int refused =
        connect(probe, reinterpret_cast<const sockaddr*>(&waylandWatch.address), sizeof waylandWatch.address) != 0 &&
        (errno == ECONNREFUSED || errno == ENOENT);
    close(probe);
    return refused;
}

static long long NowMs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// The Wayland wire protocol by hand, for one round trip: wl_display (object
// 1) is asked for its registry (object 2) and then for a sync callback
// (object 3); the compositor names every global it offers before it answers
// the sync. Counts the seats among them. 1 when the compositor answered, 0
// when it did not within timeoutMs, -1 when it hung up.
static int AskGlobals(int connection, int timeoutMs)
{
    const uint32_t getRegistry = 1;
    const uint32_t sync = 0;
    const uint32_t requests[6] = { 1, (12u << 16) | getRegistry, 2, 1, (12u << 16) | sync, 3 };
    if (send(connection, requests, sizeof requests, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof requests))
        return -1;
    unsigned char buffer[8192];
    size_t held = 0;
    int seats = 0;
    const long long deadline = NowMs() + timeoutMs;
    for (;;) {
        while (held >= 8) {
            uint32_t object;
            uint32_t sizeAndOpcode;
            memcpy(&object, buffer, 4);
            memcpy(&sizeAndOpcode, buffer + 4, 4);
            const size_t size = sizeAndOpcode >> 16;
            const uint32_t opcode = sizeAndOpcode & 0xffff;
            if (size < 8 || size > sizeof buffer)
                return -1;
            if (held < size)
                break;
            if (object == 2 && opcode == 0 && size >= 16) {
                // wl_registry.global: name, interface (length with its zero,
                // then the bytes), version.
                uint32_t length;
                memcpy(&length, buffer + 12, 4);
                if (length == sizeof "wl_seat" && 16 + length <= size &&
                    memcmp(buffer + 16, "wl_seat", sizeof "wl_seat") == 0)
                    seats++;
            } else if (object == 3 && opcode == 0) {
                waylandWatch.seats = seats; // wl_callback.done
                return 1;
            } else if (object == 1 && opcode == 0) {
                return -1; // wl_display.error: it will hang up
            }
            memmove(buffer, buffer + size, held - size);
            held -= size;
        }
        const long long left = deadline - NowMs();
        if (left <= 0)
            return 0;
        pollfd polled = { connection, POLLIN, 0 };
        const int ready = poll(&polled, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return 0;
        const ssize_t got = recv(connection, buffer + held, sizeof buffer - held, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return -1;
        held += static_cast<size_t>(got);
    }
}

// SDL 2 tries its X11 driver before its Wayland one; the watch starts for
// any start that may end on Wayland, and SettleWaylandWatch drops it where
// it did not.
void StartWaylandWatch()
{
    if (waylandWatch.socket >= 0)
        return;
    const char* driver = getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && driver[0] != '\0' && strcmp(driver, "wayland") != 0)
        return;
    sockaddr_un address;
    if (!SocketPath(&address))
        return;
    const int connection = Connect(&address);
    if (connection < 0)
        return; // no compositor: SDL will find none either
    // A compositor that hangs up now has gone before SDL could reach it;
    // one that is slow to answer is watched all the same.
    if (AskGlobals(connection, 5000) < 0 || pipe2(waylandWatch.wake, O_CLOEXEC) != 0) {
        close(connection);
        return;
    }
    waylandWatch.address = address;
    waylandWatch.reached = 1;
    waylandWatch.socket = connection;
    waylandWatch.stopped = 0;
    waylandWatch.thread = std::thread(WatchCompositor);
}

int WaylandWithoutInput()
{
    return waylandWatch.socket >= 0 && waylandWatch.seats == 0;
}

static void StopThread()
{
    if (waylandWatch.socket < 0)
        return;
    const char stop = 1;
    while (write(waylandWatch.wake[1], &stop, 1) < 0 && errno == EINTR) {
    }
    if (waylandWatch.thread.joinable())
        waylandWatch.thread.join();
    close(waylandWatch.socket);
    close(waylandWatch.wake[0]);
    close(waylandWatch.wake[1]);
    waylandWatch.socket = -1;
    waylandWatch.wake[0] = -1;
    waylandWatch.wake[1] = -1;
}

void SettleWaylandWatch()
{
    if (OnWayland())
        return;
    waylandWatch.reached = 0;
    StopThread();
}

void SilenceWaylandWatch()
{
    if (!ClaimLastWord())
        for (;;)
            pause();
    waylandWatch.silenced = 1;
    StopThread();
}

void EndIfCompositorGone()
{
    // SDL 2.26 can crash tearing down a Wayland connection that broke while
    // it was being made; start-up has said why it ends by then.
    if (waylandWatch.silenced.load() != 0)
        _exit(1);
    const int connection = waylandWatch.socket;
    // The compositor closes every client's connection at once, but the
    // crash may come from SDL's before ours shows it.
    for (int i = 0; connection >= 0 && i < 25; i++) {
        pollfd polled = { connection, POLLRDHUP, 0 };
        if (poll(&polled, 1, 0) > 0 && (polled.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0)
            EndWithLine();
        const timespec tick = { 0, 10000000 };
        nanosleep(&tick, nullptr);
    }
    // The watch may be stopped already (SDL crashing as it quits), or ours
    // may not show it yet: a compositor that takes no connection is gone.
    const int savedErrno = errno;
    if (CompositorRefuses())
        EndWithLine();
    errno = savedErrno;
}

void StopWaylandWatch()
{
    if (waylandWatch.stopped)
        return;
    waylandWatch.stopped = 1;
    if (waylandWatch.spoken.load() != 0) {
        StopThread(); // start-up has said why it ended
        return;
    }
    if (waylandWatch.socket >= 0) {
        // SDL hears of the hang-up on its own connection first and reports
        // a close request; the compositor closes ours in the same breath.
        if (CompositorGone(100) || CompositorRefuses())
            EndWithLine();
        StopThread();
        return;
    }
    // On Wayland with no watch (the compositor was not there to answer it,
    // yet SDL reached one): a close request is a player's only if the
    // compositor still takes a connection.
    sockaddr_un address;
    if (!OnWayland() || !SocketPath(&address))
        return;
    const int probe = Connect(&address);
    if (probe < 0)
        EndWithLine();
    close(probe);
}
