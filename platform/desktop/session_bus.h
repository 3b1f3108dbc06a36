// The desktop session's message bus, used where it runs and never started.
#pragma once

// Before SDL_Init: where no session bus can be found, tells libdbus so, and
// it then starts none of its own (see the .cpp). A bus named in
// DBUS_SESSION_BUS_ADDRESS or running at $XDG_RUNTIME_DIR/bus is used as
// usual.
void KeepSessionBusFromStarting();
