// A player for tests and tools: steers the bat under the ball through the
// keyboard state and presses Enter on every panel. Time comes from the
// manual clock, so a run is the same every time.
#pragma once

#include "app/clock.h"
#include "app/main_loop.h"
#include "game/state.h"

#include <SDL.h>
#include <cstring>

struct Autopilot {
    int frames = 0;
    int frameMs = 16;
    int lastBallDY = 0;
    int aim = 0;            // which of the bat's landing points comes next
};

// Where on the bat the ball's left edge should land, cycled on every return
// so the ball does not settle into one path that misses the last bricks.
inline int AutopilotLandingPoint(int aim)
{
    static const int points[] = { 24, 6, 40, 58, 14, 32, 50, 2, 44, 20 };
    return points[aim % 10];
}

inline void AutopilotSteer(Autopilot& pilot)
{
    Uint8* keys = SDL_GetKeyState(nullptr);
    if (game.ballDY < 0 && pilot.lastBallDY > 0)
        pilot.aim++;
    pilot.lastBallDY = game.ballDY;

    int target = game.ballX - AutopilotLandingPoint(pilot.aim);
    keys[SDLK_LEFT] = game.batX > target + 2;
    keys[SDLK_RIGHT] = game.batX < target - 2;
}

inline void AutopilotPress(SDLKey key)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

// Plays one frame: Enter on a panel, steering in play. Returns what the
// loop's last pass did.
inline LoopResult AutopilotFrame(Autopilot& pilot)
{
    manualClock.now += static_cast<Uint32>(pilot.frameMs);
    if (game.inMenu == 0 && game.panelState != 0)
        AutopilotPress(SDLK_RETURN);
    else
        AutopilotSteer(pilot);
    pilot.frames++;
    LoopResult r;
    do {
        r = MainLoopStep();
    } while (r == LoopHandledEvent);
    return r;
}

// FNV-1a over the screen's rows, a word at a time, to tell two runs apart.
inline Uint64 ScreenChecksum()
{
    SDL_Surface* s = assets.screen;
    Uint64 hash = 14695981039346656037ull;
    const Uint8* pixels = static_cast<const Uint8*>(s->pixels);
    int rowBytes = s->w * s->format->BytesPerPixel;
    for (int y = 0; y < s->h; y++) {
        const Uint8* row = pixels + y * s->pitch;
        for (int i = 0; i + 8 <= rowBytes; i += 8) {
            Uint64 word;
            memcpy(&word, row + i, 8);
            hash ^= word;
            hash *= 1099511628211ull;
        }
    }
    return hash;
}
