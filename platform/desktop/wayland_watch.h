// The game's side of a Wayland display: SDL's Wayland driver takes a
// compositor that goes away for a window closed by the player, and one that
// goes away while SDL connects or sets the mode can leave SDL spinning or
// crashing. A connection of the game's own, opened before SDL's, hears of
// the loss in every case.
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

// Before SDL_Init, where SDL may pick its Wayland driver (no other driver
// named): connects to the compositor, asks it what it offers, and starts a
// thread that ends the game, with one line and exit code 1, when the
// compositor hangs up. Does nothing when there is no compositor to reach.
void StartWaylandWatch();
// After StartWaylandWatch: 1 when the compositor answered and has no input
// device at all (no seat), where SDL 2.26's Wayland driver crashes.
int WaylandWithoutInput();
// After SDL_Init: the watch stays only if SDL chose its Wayland driver.
void SettleWaylandWatch();
// Before a line of start-up's own that ends the game: from here on the
// watch never speaks, so the game's line is the only one. (If the watch
// is already speaking, waits for it to end the process.)
void SilenceWaylandWatch();
// From a crash handler (only system calls): if the watched compositor has
// hung up (waiting briefly for it to show), ends the process with the
// watch's line; after SilenceWaylandWatch, with exit code 1 and nothing
// more (start-up's line is out). Returns otherwise.
void EndIfCompositorGone();
// Before SDL is shut down: a compositor that went away is still a lost
// display, not a quit, even when SDL reported it as a close request first,
// and even when the watch could not be set up. Then stops and joins the
// thread. Safe to call more than once.
void StopWaylandWatch();
