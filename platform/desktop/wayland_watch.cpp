#include "desktop/wayland_watch.h"

#include <SDL.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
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
    int socket = -1; // our own connection; we never speak on it
    int wake[2] = { -1, -1 };
    std::thread thread;
    std::atomic<int> lost{ 0 };
    char name[108] = "";
};
static WaylandWatch waylandWatch;

// One write(), from whichever thread sees the loss first; the other waits
// for the _exit.
[[noreturn]] static void EndWithLine()
{
    if (waylandWatch.lost.exchange(1) != 0)
        for (;;)
            pause();
    char line[200];
    int length = snprintf(line, sizeof line, "Lost the display: the Wayland compositor at %s closed the connection\n",
                          waylandWatch.name);
    if (length > 0 && write(1, line, strlen(line)) < 0)
        _exit(1);
    _exit(1);
}

// 1 once the compositor has hung up: the socket reads as ended. Waits at
// most timeoutMs for it.
static int CompositorGone(int timeoutMs)
{
    pollfd polled = { waylandWatch.socket, POLLIN, 0 };
    if (poll(&polled, 1, timeoutMs) <= 0)
        return 0;
    if ((polled.revents & (POLLHUP | POLLERR)) != 0)
        return 1;
    char byte;
    return recv(waylandWatch.socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

static void WatchCompositor()
{
    for (;;) {
        pollfd polled[2] = { { waylandWatch.socket, POLLIN, 0 }, { waylandWatch.wake[0], POLLIN, 0 } };
        if (poll(polled, 2, -1) < 0)
            continue;
        if (polled[1].revents != 0)
            return;
        if (CompositorGone(0))
            EndWithLine();
        // The compositor sends nothing unasked; should it, it is dropped.
        char ignored[256];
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
    snprintf(waylandWatch.name, sizeof waylandWatch.name, "%s",
             display != nullptr && display[0] != '\0' ? display : "wayland-0");
    return WaylandSocketPath(display, getenv("XDG_RUNTIME_DIR"), address->sun_path, sizeof address->sun_path);
}

void StartWaylandWatch()
{
    if (waylandWatch.socket >= 0 || !OnWayland())
        return;
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (!SocketPath(&address))
        return;
    const int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connection < 0)
        return;
    if (connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        pipe2(waylandWatch.wake, O_CLOEXEC) != 0) {
        close(connection);
        return;
    }
    waylandWatch.socket = connection;
    waylandWatch.thread = std::thread(WatchCompositor);
}

void StopWaylandWatch()
{
    if (waylandWatch.socket < 0)
        return;
    // SDL hears of the hang-up on its own connection first and reports a
    // close request; the compositor closes ours in the same breath.
    if (CompositorGone(100))
        EndWithLine();
    if (write(waylandWatch.wake[1], "", 1) < 0) {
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
