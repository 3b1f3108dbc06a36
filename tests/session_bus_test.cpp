// Where a session bus runs the game leaves libdbus to find it; where none
// does, it tells libdbus so, and libdbus starts none.
#include "desktop/session_bus.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// An unset variable is saved as a marker starting with byte 1, so it can be told apart from any
// real value, the empty one included; Restore turns the marker back into unsetenv.
static std::string Saved(const char* name)
{
    const char* value = getenv(name);
    return value == nullptr ? std::string("\x01unset") : std::string(value);
}

static void Restore(const char* name, const std::string& value)
{
    if (value == "\x01unset")
        unsetenv(name);
    else
        setenv(name, value.c_str(), 1);
}

TEST(SessionBus, OnlyWhereNoBusRunsIsAutolaunchTurnedOff)
{
    const std::string address = Saved("DBUS_SESSION_BUS_ADDRESS");
    const std::string runtime = Saved("XDG_RUNTIME_DIR");
    // A fresh temporary folder stands for the runtime folder, and a Unix socket bound at its bus
    // path for a running user's bus.
    char dir[] = "/tmp/brickfall-bus-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string busPath = std::string(dir) + "/bus";

    struct Row {
        const char* name;
        const char* address; // nullptr: unset
        bool runtimeSet;
        bool busSocket;
        const char* after;
    };
    // A null after means the address must still be unset; an empty address counts as the user's
    // bus when the socket is there and as no bus when it is not.
    const Row rows[] = {
        { "a bus named", "unix:path=/run/user/1000/bus", true, false, "unix:path=/run/user/1000/bus" },
        { "a bus named, no runtime folder", "unix:abstract=/tmp/dbus-x", false, false, "unix:abstract=/tmp/dbus-x" },
        { "the user's bus in the runtime folder", nullptr, true, true, nullptr },
        { "an empty address, the user's bus", "", true, true, "" },
        { "no bus: a runtime folder without one", nullptr, true, false, "disabled:" },
        { "no bus: no runtime folder", nullptr, false, false, "disabled:" },
        { "no bus: an empty address", "", false, false, "disabled:" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.address == nullptr)
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            setenv("DBUS_SESSION_BUS_ADDRESS", row.address, 1);
        if (row.runtimeSet)
            setenv("XDG_RUNTIME_DIR", dir, 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        int listening = -1;
        if (row.busSocket) {
            listening = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un where{};
            where.sun_family = AF_UNIX;
            snprintf(where.sun_path, sizeof where.sun_path, "%s", busPath.c_str());
            ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&where), sizeof where), 0);
        }
        KeepSessionBusFromStarting();
        const char* after = getenv("DBUS_SESSION_BUS_ADDRESS");
        if (row.after == nullptr)
            EXPECT_EQ(after, nullptr);
        else
            EXPECT_STREQ(after, row.after);
        // The socket file is removed so the next row starts with no bus, and bind to the same path
        // can succeed again.
        if (listening >= 0) {
            close(listening);
            unlink(busPath.c_str());
        }
    }
    // A plain file named bus is no bus.
    FILE* file = fopen(busPath.c_str(), "w");
    ASSERT_NE(file, nullptr);
    fclose(file);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("XDG_RUNTIME_DIR", dir, 1);
    KeepSessionBusFromStarting();
    EXPECT_STREQ(getenv("DBUS_SESSION_BUS_ADDRESS"), "disabled:");
    // The folder is removed and both variables put back as they were, for the tests that follow.
    unlink(busPath.c_str());
    rmdir(dir);
    Restore("DBUS_SESSION_BUS_ADDRESS", address);
    Restore("XDG_RUNTIME_DIR", runtime);
}
