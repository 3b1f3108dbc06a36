// A player for tests and tools: steers the bat under the ball through the
// keyboard state and presses Enter on every panel. Time comes from the
// manual clock, so a run is the same every time.
#pragma once

#include "app/clock.h"
#include "app/main_loop.h"
#include "app/world.h"
#include "game/flow.h"
#include "game/state.h"

#include <SDL.h>
#include <cstddef>
#include <cstring>

struct Autopilot {
    int frames = 0;
    int frameMs = 16;
    int lastBallDY = 0;
    int aim = 0; // which of the bat's landing points comes next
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
    if (game.inMenu == 0 && game.panelState != panelNone)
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

// The eight bytes from offset i of a row of pixels as a little-endian
// machine stores the same pixel values, read low byte first. The checksum
// goes by the pixels, not by this machine's byte order, so that every
// machine can match the replay table.
inline Uint64 LittleEndianPixelWord(const Uint8* row, int i, int bytesPerPixel, bool bigEndian)
{
    Uint64 word = 0;
    if (!bigEndian && SDL_BYTEORDER == SDL_LIL_ENDIAN) {
        memcpy(&word, row + i, 8);
        return word;
    }
    for (int k = 7; k >= 0; k--) {
        int at = i + k;
        if (bigEndian) {
            int within = at % bytesPerPixel;
            at += bytesPerPixel - 1 - 2 * within;
        }
        word = word << 8 | row[at];
    }
    return word;
}

// FNV-1a over the screen's rows, a word at a time, to tell two runs apart.
inline Uint64 ScreenChecksum()
{
    SDL_Surface* s = assets.screen;
    Uint64 hash = 14695981039346656037ull;
    const Uint8* pixels = static_cast<const Uint8*>(s->pixels);
    int bytesPerPixel = s->format->BytesPerPixel;
    int rowBytes = s->w * bytesPerPixel;
    for (int y = 0; y < s->h; y++) {
        const Uint8* row = pixels + static_cast<ptrdiff_t>(y) * s->pitch;
        for (int i = 0; i + 8 <= rowBytes; i += 8) {
            hash ^= LittleEndianPixelWord(row, i, bytesPerPixel, SDL_BYTEORDER == SDL_BIG_ENDIAN);
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

// Frames drawn into a plain software surface of the screen's own pixel
// format instead of the video surface. Every blit and fill lands on the same
// pixel values; only the flip, which under the compatibility library converts
// and presents the whole screen and costs most of a headless frame, becomes a
// no-op (SDL_Flip only presents the video surface). Used where a test or a
// tool plays hundreds of thousands of frames.
struct OffscreenSwap {
    SDL_Surface* videoSurface = nullptr;
    SDL_Surface* stand = nullptr;
};

inline OffscreenSwap AutopilotDrawOffscreen()
{
    OffscreenSwap swap;
    swap.videoSurface = assets.screen;
    SDL_PixelFormat* f = assets.screen->format;
    swap.stand = SDL_CreateRGBSurface(SDL_SWSURFACE, assets.screen->w, assets.screen->h, f->BitsPerPixel, f->Rmask,
                                      f->Gmask, f->Bmask, f->Amask);
    if (swap.stand != nullptr)
        assets.screen = swap.stand;
    return swap;
}

inline void AutopilotDrawOnScreen(OffscreenSwap& swap)
{
    if (swap.stand == nullptr)
        return;
    assets.screen = swap.videoSurface;
    SDL_FreeSurface(swap.stand);
    swap.stand = nullptr;
}

// One level cleared during a recorded game: when, with what score, and a
// running hash of every frame drawn up to and including that one, so a
// change to any rule or drawing shows as the first level that differs.
struct LevelClear {
    int level = 0; // the level just cleared
    int frame = 0;
    int score = 0;
    int lives = 0;
    Uint64 framesHash = 0;
};

struct RecordedGame {
    Autopilot pilot;
    LevelClear clears[10];
    int clearCount = 0;
    Uint64 framesHash = 14695981039346656037ull;
    int finished = 0; // 1 once the menu shows the end-of-game panel
};

// A fresh world (ResetWorld) on the manual clock at tick 0.
inline void AutopilotResetWorld()
{
    ResetWorld();
    manualClock.enabled = 1;
}

// A fresh world, then Enter in the menu.
inline void AutopilotStartGame(RecordedGame& rec)
{
    rec = RecordedGame{};
    AutopilotResetWorld();
    AutopilotPress(SDLK_RETURN);
}

// Plays one frame of a recorded game. Returns 0 once the game has ended or
// a quit was requested (Ctrl+C or a close request), 1 while it goes on.
inline int AutopilotRecordFrame(RecordedGame& rec)
{
    int levelBefore = game.level;
    AutopilotFrame(rec.pilot);
    rec.framesHash = (rec.framesHash ^ ScreenChecksum()) * 1099511628211ull;
    if (game.level == levelBefore + 1 && rec.clearCount < 10) {
        LevelClear& c = rec.clears[rec.clearCount++];
        c.level = levelBefore;
        c.frame = rec.pilot.frames;
        c.score = game.score;
        c.lives = game.lives;
        c.framesHash = rec.framesHash;
    }
    if (game.inMenu == 1 && game.panelState == panelResult)
        rec.finished = 1;
    return !rec.finished && quitRequested == 0;
}
