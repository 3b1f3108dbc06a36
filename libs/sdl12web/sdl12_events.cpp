// SDL 1.2's queue and key-state array: what the game's SDL_PollEvent,
// SDL_PushEvent and SDL_GetKeyState see, whoever fills them.
#include "sdl12_events.h"

#include <cstring>

namespace {

constexpr int queueSize = 128;

// Key state and queue in one global, zeroed at start and by Sdl12ForgetEvents. keys[k] is 1 while
// key k is down. The queue is a ring: head is the oldest event and count is how many follow it.
struct Events {
    Uint8 keys[SDLK_LAST];
    SDL_Event queue[queueSize];
    int head;
    int count;
};

Events events;

} // namespace

int Sdl12Enqueue(const SDL_Event& event)
{
    if (events.count == queueSize)
        return 0;
    // The slot just past the newest event, wrapping around. With head 126 and count 3, the slot is
    // (126 + 3) % 128 = 1.
    events.queue[(events.head + events.count) % queueSize] = event;
    events.count++;
    return 1;
}

void Sdl12PressKey(SDLKey key, int down)
{
    // A key outside the array, such as SDLK_UNKNOWN or any number at or above SDLK_LAST, still
    // queues its event, but it changes no state and is never held back as a repeat.
    if (key > SDLK_UNKNOWN && key < SDLK_LAST) {
        if ((events.keys[key] != 0) == (down != 0))
            return;
        // The state changes before the event is queued, so it stays right even when a full queue
        // drops the event.
        events.keys[key] = down != 0 ? 1 : 0;
    }
    SDL_Event event;
    memset(&event, 0, sizeof event);
    event.type = down != 0 ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down != 0 ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    Sdl12Enqueue(event);
}

void Sdl12ReleaseKeys()
{
    // Each release goes through Sdl12PressKey, so every held key also queues its own SDL_KEYUP.
    for (SDLKey key = SDLK_UNKNOWN + 1; key < SDLK_LAST; key++)
        if (events.keys[key] != 0)
            Sdl12PressKey(key, 0);
}

int Sdl12TakeEvent(SDL_Event* event)
{
    if (events.count == 0)
        return 0;
    // With a null event, the call only reports that an event waits and leaves it in the queue.
    if (event != nullptr) {
        *event = events.queue[events.head];
        events.head = (events.head + 1) % queueSize;
        events.count--;
    }
    return 1;
}

int Sdl12EventWaiting()
{
    return events.count > 0;
}

int Sdl12QuitWaiting()
{
    // Walks from the oldest event to the newest without removing any.
    for (int i = 0; i < events.count; i++)
        if (events.queue[(events.head + i) % queueSize].type == SDL_QUIT)
            return 1;
    return 0;
}

void Sdl12ForgetEvents()
{
    events = Events{};
}

int SDL_PushEvent(SDL_Event* event)
{
    // SDL 1.2's convention: 0 when the event is queued, -1 when the queue is full.
    return Sdl12Enqueue(*event) ? 0 : -1;
}

Uint8* SDL_GetKeyState(int* count)
{
    if (count != nullptr)
        *count = SDLK_LAST;
    return events.keys;
}
