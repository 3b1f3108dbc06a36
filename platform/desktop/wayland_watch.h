// The game's side of a Wayland display: SDL's Wayland driver takes a
// compositor that goes away for a window closed by the player.
#pragma once
#include <cstddef>

// The path of the compositor's socket the way libwayland finds it: an
// absolute WAYLAND_DISPLAY as it is, else XDG_RUNTIME_DIR/WAYLAND_DISPLAY
// (wayland-0 when unset or empty). 1 with the path in path, 0 when there is
// none: no absolute XDG_RUNTIME_DIR for a relative name, or a path that
// does not fit size bytes (a Unix socket's sun_path) with its terminator.
int WaylandSocketPath(const char* display, const char* runtimeDir, char* path, size_t size);

// Before the video mode, on SDL's Wayland driver: asks for a renderer that
// the Wayland driver can fall back from safely (see the .cpp).
void ChooseWaylandRenderer();
// After the video mode: a thread on a connection of its own to the
// compositor that ends the game, with one line and exit code 1, when the
// compositor goes. Does nothing on other video drivers.
void StartWaylandWatch();
// Before SDL is shut down: a compositor that went away is still a lost
// display, not a quit, even when SDL reported it as a close request first.
// Then stops and joins the thread. Safe to call more than once.
void StopWaylandWatch();
