// The game's side of a Wayland display: SDL's Wayland driver takes a
// compositor that goes away for a window closed by the player.
#pragma once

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
