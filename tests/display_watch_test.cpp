// How the crash handler tells a display connection from any other socket,
// and a hung-up one from one still standing: the table of peers as a pure
// function, then real sockets whose other end goes away.
#include "desktop/fault_handler.h"
#include "desktop/wayland_watch.h"
#include "desktop/x_errors.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(DisplayWatch, DisplayNumberAndWaylandPathFromTheEnvironment)
{
    struct Case {
        const char* display;
        const char* wayland;
        const char* runtime;
        int xDisplay;
        const char* waylandPath;
    };
    const std::string longName(400, 'w');
    const Case cases[] = {
        { ":0", nullptr, nullptr, 0, "" },
        { ":105", nullptr, "/run/user/7", 105, "/run/user/7/wayland-0" },
        { "127.0.0.1:105.0", "wayland-1", "/run/user/7", 105, "/run/user/7/wayland-1" },
        { "localhost:10.2", nullptr, nullptr, 10, "" },
        { "[::1]:7", nullptr, nullptr, 7, "" },
        { "::1:7", nullptr, nullptr, 7, "" },
        { "unix:3", nullptr, nullptr, 3, "" },
        { "host", nullptr, nullptr, -1, "" },
        { ":", nullptr, nullptr, -1, "" },
        { ":12x", nullptr, nullptr, -1, "" },
        { ":59535", nullptr, nullptr, 59535, "" },
        { ":59536", nullptr, nullptr, -1, "" },
        { ":99999999999999999999", nullptr, nullptr, -1, "" },
        { nullptr, "/tmp/compositor", nullptr, -1, "/tmp/compositor" },
        { nullptr, "", "/run/user/7", -1, "/run/user/7/wayland-0" },
        { nullptr, "wayland-0", "relative/dir", -1, "" },
        { nullptr, longName.c_str(), "/run/user/7", -1, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.display ? c.display : "(unset)") + " " + (c.wayland ? c.wayland : "(unset)"));
        const DisplaySockets sockets = DisplaySocketsFrom(c.display, c.wayland, c.runtime);
        EXPECT_EQ(sockets.xDisplay, c.xDisplay);
        EXPECT_STREQ(sockets.waylandPath, c.waylandPath);
    }
}

// The longest socket path libwayland can connect to fits; one byte more
// does not, and then there is no Wayland display to try.
TEST(DisplayWatch, WaylandSocketPathMustFitAUnixSocket)
{
    char path[sizeof(sockaddr_un::sun_path)];
    const std::string runtime = "/run/user/7";
    const std::string fits(sizeof path - 1 - runtime.size() - 1, 'w');
    EXPECT_EQ(WaylandSocketPath(fits.c_str(), runtime.c_str(), path, sizeof path), 1);
    EXPECT_EQ(strlen(path), sizeof path - 1);
    const std::string tooLong = fits + "w";
    EXPECT_EQ(WaylandSocketPath(tooLong.c_str(), runtime.c_str(), path, sizeof path), 0);
    const std::string absolute = "/" + std::string(sizeof path - 2, 'w');
    EXPECT_EQ(WaylandSocketPath(absolute.c_str(), nullptr, path, sizeof path), 1);
    EXPECT_EQ(WaylandSocketPath((absolute + "w").c_str(), nullptr, path, sizeof path), 0);
}

sockaddr_storage UnixPeer(const std::string& path, bool abstract, socklen_t* length)
{
    sockaddr_storage peer{};
    sockaddr_un* address = reinterpret_cast<sockaddr_un*>(&peer);
    address->sun_family = AF_UNIX;
    const size_t start = abstract ? 1 : 0;
    memcpy(address->sun_path + start, path.data(), path.size());
    // The kernel counts a path's terminator, not an abstract name's.
    *length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + start + path.size() + (abstract ? 0 : 1));
    return peer;
}

sockaddr_storage InetPeer(int family, unsigned port, socklen_t* length)
{
    sockaddr_storage peer{};
    if (family == AF_INET) {
        sockaddr_in* address = reinterpret_cast<sockaddr_in*>(&peer);
        address->sin_family = AF_INET;
        address->sin_port = htons(static_cast<uint16_t>(port));
        address->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        *length = sizeof(sockaddr_in);
    } else {
        sockaddr_in6* address = reinterpret_cast<sockaddr_in6*>(&peer);
        address->sin6_family = AF_INET6;
        address->sin6_port = htons(static_cast<uint16_t>(port));
        address->sin6_addr = in6addr_loopback;
        *length = sizeof(sockaddr_in6);
    }
    return peer;
}

TEST(DisplayWatch, PeersThatAreDisplays)
{
    const DisplaySockets tcp105 = DisplaySocketsFrom("127.0.0.1:105", "wayland-1", "/run/user/7");
    const DisplaySockets local0 = DisplaySocketsFrom(":0", nullptr, nullptr);
    const DisplaySockets slashed = DisplaySocketsFrom(":0", "wayland-1", "/run/user/7/");
    struct Case {
        const char* what;
        int family; // AF_UNIX: path and abstract; else port
        const char* path;
        bool abstract;
        unsigned port;
        const DisplaySockets* sockets;
        DisplayKind kind;
    };
    const Case cases[] = {
        { "X socket by path", AF_UNIX, "/tmp/.X11-unix/X0", false, 0, &local0, XDisplay },
        { "X socket, abstract", AF_UNIX, "/tmp/.X11-unix/X0", true, 0, &local0, XDisplay },
        { "another X server's socket", AF_UNIX, "/tmp/.X11-unix/X105", false, 0, &local0, XDisplay },
        { "Wayland socket", AF_UNIX, "/run/user/7/wayland-1", false, 0, &tcp105, WaylandDisplay },
        { "Wayland socket, runtime folder with a slash", AF_UNIX, "/run/user/7/wayland-1", false, 0, &slashed,
          WaylandDisplay },
        { "Wayland socket bound with a slash", AF_UNIX, "/run/user//7/wayland-1", false, 0, &tcp105, WaylandDisplay },
        { "Wayland socket, another name", AF_UNIX, "/run/user/7/wayland-0", false, 0, &tcp105, NoDisplay },
        { "Wayland path, no Wayland display named", AF_UNIX, "/run/user/7/wayland-1", false, 0, &local0, NoDisplay },
        { "Wayland path longer", AF_UNIX, "/run/user/7/wayland-10", false, 0, &tcp105, NoDisplay },
        { "D-Bus", AF_UNIX, "/run/dbus/system_bus_socket", false, 0, &tcp105, NoDisplay },
        { "nameless socket", AF_UNIX, "", false, 0, &tcp105, NoDisplay },
        { "X over TCP, display 105", AF_INET, nullptr, false, 6105, &tcp105, XDisplay },
        { "X over TCP6, display 105", AF_INET6, nullptr, false, 6105, &tcp105, XDisplay },
        { "X over TCP, display 0", AF_INET, nullptr, false, 6000, &local0, XDisplay },
        { "port of another display", AF_INET, nullptr, false, 6005, &tcp105, NoDisplay },
        { "port 6000 for display 105", AF_INET6, nullptr, false, 6000, &tcp105, NoDisplay },
        { "a web server", AF_INET, nullptr, false, 443, &local0, NoDisplay },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        socklen_t length = 0;
        const sockaddr_storage peer =
            c.family == AF_UNIX ? UnixPeer(c.path, c.abstract, &length) : InetPeer(c.family, c.port, &length);
        EXPECT_EQ(DisplayPeer(peer, length, *c.sockets), c.kind);
    }
}

// A listening socket stands for the server: while it holds the connection
// nothing is hung up; once it closes it, the client's end is the lost
// display, but only when that is the display the environment names.
struct Served {
    int listener = -1;
    int client = -1;
    int server = -1;
};

Served Connect(int family, const std::string& unixPath)
{
    Served s;
    s.listener = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_storage address{};
    socklen_t length = 0;
    if (family == AF_UNIX) {
        unlink(unixPath.c_str());
        address = UnixPeer(unixPath, false, &length);
    } else {
        address = InetPeer(AF_INET, 0, &length);
    }
    if (bind(s.listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(s.listener, 1) != 0)
        return s;
    sockaddr_storage bound{};
    socklen_t boundLength = sizeof bound;
    getsockname(s.listener, reinterpret_cast<sockaddr*>(&bound), &boundLength);
    s.client = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(s.client, reinterpret_cast<sockaddr*>(&bound), boundLength) != 0)
        return s;
    s.server = accept4(s.listener, nullptr, nullptr, SOCK_CLOEXEC);
    return s;
}

void CloseAll(Served& s)
{
    for (int* fd : { &s.listener, &s.client, &s.server })
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
}

TEST(DisplayWatch, HungUpWaylandConnection)
{
    // The runtime folder named with a slash at its end, as players set it
    // at times: the compositor's socket is the same.
    std::string folder = testing::TempDir();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const std::string runtime = folder + "/";
    const std::string name = "brickfall-wayland-" + std::to_string(getpid());
    const std::string path = folder + "/" + name;
    const DisplaySockets named = DisplaySocketsFrom(nullptr, name.c_str(), runtime.c_str());
    const DisplaySockets other = DisplaySocketsFrom(nullptr, "wayland-none", runtime.c_str());
    ASSERT_EQ(named.waylandPath, runtime + "/" + name);

    Served s = Connect(AF_UNIX, path);
    ASSERT_GE(s.server, 0) << strerror(errno);
    EXPECT_EQ(HungUpDisplay(named), NoDisplay);
    close(s.server);
    s.server = -1;
    close(s.listener);
    s.listener = -1;
    EXPECT_EQ(HungUpDisplay(named), WaylandDisplay);
    EXPECT_EQ(HungUpDisplay(other), NoDisplay);
    CloseAll(s);
    unlink(path.c_str());
}

// Any free port stands for display port - 6000: a display numbered 100 and
// up has no port below 6100.
TEST(DisplayWatch, HungUpTcpConnectionOnTheDisplaysPort)
{
    Served s = Connect(AF_INET, "");
    ASSERT_GE(s.server, 0) << strerror(errno);
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ASSERT_EQ(getsockname(s.listener, reinterpret_cast<sockaddr*>(&bound), &length), 0);
    const unsigned port = ntohs(bound.sin_port);
    ASSERT_GT(port, 6100u) << "an ephemeral port is expected";
    const std::string display = "127.0.0.1:" + std::to_string(port - 6000) + ".0";
    const std::string otherDisplay = "127.0.0.1:" + std::to_string(port - 6001);
    const DisplaySockets sockets = DisplaySocketsFrom(display.c_str(), nullptr, nullptr);
    const DisplaySockets other = DisplaySocketsFrom(otherDisplay.c_str(), nullptr, nullptr);

    EXPECT_EQ(HungUpDisplay(sockets), NoDisplay);
    close(s.server);
    s.server = -1;
    EXPECT_EQ(HungUpDisplay(sockets), XDisplay);
    EXPECT_EQ(HungUpDisplay(other), NoDisplay);
    CloseAll(s);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true; // the sanitizer reports the crash its own way
#else
constexpr bool sanitized = false;
#endif

struct Crash {
    int status = 0;
    std::string out;
};

// A child that installs the game's handlers with DISPLAY at display, then
// faults or is sent SIGSEGV, with a hung-up connection to that display
// open or none.
Crash CrashInChild(bool hungUp, bool fault)
{
    Crash crash;
    int out[2];
    if (pipe(out) != 0)
        return crash;
    const pid_t pid = fork();
    if (pid == 0) {
        close(out[0]);
        dup2(out[1], 1);
        // A core would be a file written; the signal is what matters.
        const rlimit noCore = { 0, 0 };
        setrlimit(RLIMIT_CORE, &noCore);
        Served s = Connect(AF_INET, "");
        sockaddr_in bound{};
        socklen_t length = sizeof bound;
        if (s.server < 0 || getsockname(s.listener, reinterpret_cast<sockaddr*>(&bound), &length) != 0)
            _exit(3);
        const std::string display = "127.0.0.1:" + std::to_string(ntohs(bound.sin_port) - 6000);
        setenv("DISPLAY", display.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        if (hungUp)
            close(s.server);
        InstallDisplayHandlers();
        if (fault) {
            volatile int* nowhere = nullptr;
            *nowhere = 1;
        } else {
            raise(SIGSEGV);
        }
        _exit(4);
    }
    close(out[1]);
    char buffer[256];
    ssize_t got;
    while ((got = read(out[0], buffer, sizeof buffer)) > 0)
        crash.out.append(buffer, static_cast<size_t>(got));
    close(out[0]);
    waitpid(pid, &crash.status, 0);
    return crash;
}

// A crash while the display's connection stands hung up is the display
// lost; any other crash stays a crash, for a core and a bug report.
TEST(DisplayWatch, CrashIsALostDisplayOnlyWithTheConnectionHungUp)
{
    // A sanitizer takes the fault (and the null store before it) for its
    // own report, so the game's handler is not what answers there.
    if (sanitized)
        GTEST_SKIP() << "a sanitizer reports the crash itself, before the game's handler";
    for (const bool fault : { true, false }) {
        SCOPED_TRACE(fault ? "a fault" : "a sent SIGSEGV");
        const Crash lost = CrashInChild(true, fault);
        EXPECT_TRUE(WIFEXITED(lost.status) && WEXITSTATUS(lost.status) == 1) << lost.status;
        EXPECT_EQ(lost.out, "Lost the display: the X server closed the connection\n");

        const Crash crashed = CrashInChild(false, fault);
        EXPECT_EQ(crashed.out, "");
        EXPECT_TRUE(WIFSIGNALED(crashed.status) && WTERMSIG(crashed.status) == SIGSEGV) << crashed.status;
    }
}

} // namespace
