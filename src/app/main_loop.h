// The main loop: one event or one frame at a time, and the frame's length.
#pragma once
#include "app/input.h"
#include <SDL.h>
#include <cstdint>

// What one pass of the main loop did.
enum LoopResult {
    LoopHandledEvent, // took one event off the queue
    LoopDrewFrame,    // the queue was empty, so it drew a frame
    LoopQuit,         // it drew the last frame; the loop ends
    LoopPaused,       // the queue was empty and the game is paused: no frame
};

// While paused the loop takes events but draws no frames; the paused note
// stays on the screen. P and the Pause key pause and resume; Enter, Escape
// and a close request resume and then do what they always do. The first
// frame after a pause plays as a stall does, whatever time went by.
extern int gamePaused;
extern int resumeAsStall;
void SetPaused(int paused);

// One time unit is 10 ms. No display of today paces the flip, so without a
// floor a fast machine would run frames too short to move anything: every
// motion is truncated to whole pixels per frame.
constexpr Uint32 minimumFrameMs = 10;

// Milliseconds from now until the next frame may be drawn, the frame's
// floor after the last one: 0 once it is due. A target that cannot wait in
// RunFrame (the page) draws only then.
Uint32 MsUntilFrameDue(Uint32 now);

// Milliseconds to game time units (10 ms), as the frame stores it.
float FrameDeltaFromMs(int32_t ms);

// The length in milliseconds that the frame being drawn plays for: what the
// clock measured, unless that was a stall (PlayedFrameMs).
extern Uint32 playedFrameMs;
Uint32 PlayedFrameMs(Uint32 elapsedMs);

// The play steps a frame of ms milliseconds is played as: one step up to
// 41 ms, equal steps of at most 16 ms beyond. Returns how many, filling parts.
// Any ms is safe: the parts always add up to it and are never more than
// maxFrameParts, which covers every frame up to the stall limit (250 ms, a
// static_assert in main_loop.cpp says so); only beyond it, which
// PlayedFrameMs never lets through, would a part be longer than 16 ms.
constexpr int maxFrameParts = 16;
int FrameParts(Uint32 ms, Uint32 parts[maxFrameParts]);

// Enter and Escape go to the game's flow (game/flow.h), pause to SetPaused;
// other keys are only read as held, by RunFrame (app/input.h).
void ApplyPress(GamePress press);
void HandleKeyDown(SDLKey key);
// A controller's parts newly held (SetPad, ApplyJoystickEvent): Enter's
// first, then Escape's, as if both keys came in that order.
void PressPadParts(unsigned parts);
void RunFrame();
void PlayFrame();

LoopResult MainLoopStep();
// MainLoopStep until it returns LoopQuit, for a target whose main may block.
void MainLoop();
