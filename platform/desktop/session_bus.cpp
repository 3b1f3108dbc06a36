// SDL 2 connects to the session bus in SDL_Init, for the screensaver and
// input methods, through libdbus. With no bus address set and none at
// $XDG_RUNTIME_DIR/bus (an ssh -X session, a bare X session), libdbus falls
// back to the address "autolaunch:": it runs dbus-launch --autolaunch,
// which starts a session dbus-daemon for the display, writes its address
// under ~/.dbus/session-bus and leaves both behind when the game ends
// (without dbus-x11 it still tries dbus-launch along the whole PATH). The
// game needs nothing from a bus it would have to start, and a game that
// leaves daemons and files behind is a bad guest. libdbus's own off switch
// is an address in DBUS_SESSION_BUS_ADDRESS: any address set means no
// autolaunch. "disabled:" names no transport, so the connection fails at
// once and SDL goes on without the bus, as it does wherever libdbus is
// missing.
#include "desktop/session_bus.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>

static const char* const busAddressSetting = "DBUS_SESSION_BUS_ADDRESS";

// Where libdbus looks for a bus before it would start one.
static int SessionBusRuns()
{
    const char* address = getenv(busAddressSetting);
    if (address != nullptr && address[0] != '\0')
        return 1;
    const char* runtimeDir = getenv("XDG_RUNTIME_DIR");
    if (runtimeDir == nullptr || runtimeDir[0] != '/')
        return 0;
    struct stat bus {};
    return stat((std::string(runtimeDir) + "/bus").c_str(), &bus) == 0 && S_ISSOCK(bus.st_mode);
}

void KeepSessionBusFromStarting()
{
    if (!SessionBusRuns())
        setenv(busAddressSetting, "disabled:", 1);
}
