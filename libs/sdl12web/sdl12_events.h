// SDL 1.2's event queue and key state, for the layers that feed them: the
// page's keys in the browser, SDL 2's events on Windows.
#pragma once
#include "SDL.h"

// Queues an event; 0 when the queue is full (SDL 1.2's holds 128), and
// the event is lost.
int Sdl12Enqueue(const SDL_Event& event);
// A key going down or up: the key state changes as the event is queued. A
// key already down does not go down again (the keyboard's repeat).
void Sdl12PressKey(SDLKey key, int down);
// Every key held goes up: a window or page that loses the focus never
// hears their releases.
void Sdl12ReleaseKeys();
// SDL_PollEvent's answer from the queue alone.
int Sdl12TakeEvent(SDL_Event* event);
int Sdl12EventWaiting();
int Sdl12QuitWaiting();
// Nothing queued, no key down: as after SDL_Quit.
void Sdl12ForgetEvents();
