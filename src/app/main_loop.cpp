#include "app/main_loop.h"
#include "app/clock.h"
#include "app/input.h"
#include "app/paused_picture.h"
#include "game/bonus.h"
#include "game/extended.h"
#include "game/flow.h"
#include "game/levels.h"
#include "game/play.h"
#include "game/state.h"
#include "platform.h"
#include "screens/hud.h"
#include "screens/layers.h"
#include "screens/menu.h"

// Frames up to this long play as one step, as they always have.
constexpr Uint32 longestSingleStepMs = 41;
// A longer frame comes from a slow machine. Played as one step it would
// carry the ball past the bat's band or through a brick between two looks,
// so it plays as steps no longer than the frame the game is tuned at.
constexpr Uint32 slowFrameStepMs = 16;
// Longer still is not a slow machine but a stall: the process was stopped,
// the laptop slept, the desktop hung. Nobody played during it, so it plays
// as one ordinary frame and the game resumes where it stood.
constexpr Uint32 stallMs = 250;
constexpr Uint32 stallPlayedAsMs = 16;

// The longest frame that is played, the stall limit, must fit in the parts
// a frame may have at the step length; a stall plays as one step.
static_assert(static_cast<Uint32>(maxFrameParts) * slowFrameStepMs >= stallMs,
              "a frame up to the stall limit needs more parts than maxFrameParts");
static_assert(stallPlayedAsMs <= longestSingleStepMs, "a stall must play as one step");
static_assert(slowFrameStepMs <= longestSingleStepMs, "a frame too long for one step must split into several");

float FrameDeltaFromMs(int32_t ms)
{
    return ExtToFloat(ExtMul(ExtFromInt(ms), ExtFromDouble(0.1)));
}

Uint32 MsUntilFrameDue(Uint32 now)
{
    const Uint32 since = now - game.lastTicks;
    return since < minimumFrameMs ? minimumFrameMs - since : 0;
}

Uint32 PlayedFrameMs(Uint32 elapsedMs)
{
    return elapsedMs > stallMs ? stallPlayedAsMs : elapsedMs;
}

int FrameParts(Uint32 ms, Uint32 parts[maxFrameParts])
{
    if (ms <= longestSingleStepMs) {
        parts[0] = ms;
        return 1;
    }
    // Rounded up without adding to ms, which may be near 2^32.
    Uint32 count = ms / slowFrameStepMs + (ms % slowFrameStepMs != 0 ? 1 : 0);
    if (count > maxFrameParts)
        count = maxFrameParts;
    // Equal parts, the odd milliseconds going to the first ones.
    for (Uint32 i = 0; i < count; i++)
        parts[i] = ms / count + (i < ms % count ? 1 : 0);
    return static_cast<int>(count);
}

// The play step over the frame's parts. A part that loses a life, clears the
// level or ends the game stops the frame there, as a single step would have:
// the change shows from the next frame on.
static void PlayStepsOfFrame()
{
    Uint32 parts[maxFrameParts];
    int count = FrameParts(playedFrameMs, parts);
    if (count == 1) {
        PlayStep();
        return;
    }
    // The bonus timers count the whole frame once, truncated once, as the
    // bat and the falling bricks move by it; only the ball takes the parts.
    PlayOncePerFrame();
    float wholeFrame = game.frameDelta;
    for (int i = 0; i < count; i++) {
        game.frameDelta = FrameDeltaFromMs(static_cast<int32_t>(parts[i]));
        PlayBallStep();
        if (game.inMenu != 0 || game.panelState != panelNone)
            break;
    }
    game.frameDelta = wholeFrame;
}

void SetPaused(int paused)
{
    if (paused != 0 && gamePaused == 0) {
        gamePaused = 1;
        DrawPausedNote();
        KeepPausedPicture();
        SDL_Flip(assets.screen);
    } else if (paused == 0 && gamePaused != 0) {
        gamePaused = 0;
        resumeAsStall = 1;
    }
}

void ApplyPress(GamePress press)
{
    if (press == pressPause) {
        SetPaused(gamePaused == 0);
        return;
    }
    if (press == pressNone)
        return;
    SetPaused(0);
    if (press == pressEscape)
        PressEscape();
    else
        PressEnter();
}

void HandleKeyDown(SDLKey key)
{
    ApplyPress(PressOfKey(key));
}

void PressPadParts(unsigned parts)
{
    if ((parts & padEnterParts) != 0)
        ApplyPress(pressEnter);
    if ((parts & padEscapeParts) != 0)
        ApplyPress(pressEscape);
}

void PlayFrame()
{
    SDL_BlitSurface(assets.backgroundImage, nullptr, assets.screen, nullptr);
    if (game.newGameRequested == 1)
        StartNewGame();
    StartLevel();
    if (game.brickLayerDirty == 1) {
        RedrawBrickLayer(workingMap);
        game.brickLayerDirty = 0;
    }
    PlayStepsOfFrame();
    DrawHud();
    BlitBrickLayer();
    UpdateDebris(assets.screen);
    DrawSprites();
}

void RunFrame()
{
    // The bat moves by the previous frame's time, in every state; only the
    // play step keeps it inside the playfield.
    HeldInputs held = ReadHeldInputs();
    Extended batStep = ExtMul(ExtFromFloat(game.frameDelta), ExtFromInt(5));
    if (held.left)
        game.batX -= ExtToInt(batStep);
    if (held.right)
        game.batX += ExtToInt(batStep);

    Uint32 now = ClockTicks();
    for (Uint32 wait = MsUntilFrameDue(now); wait > 0; wait = MsUntilFrameDue(now)) {
        ClockDelay(wait);
        now = ClockTicks();
    }
    playedFrameMs = PlayedFrameMs(now - game.lastTicks);
    // Nobody played while the game was paused: the time is a stall's.
    if (resumeAsStall != 0)
        playedFrameMs = stallPlayedAsMs;
    resumeAsStall = 0;
    game.frameDelta = FrameDeltaFromMs(static_cast<int32_t>(playedFrameMs));
    game.lastTicks = now;

    SDL_FillRect(assets.screen, nullptr, 0);
    if (game.inMenu == 1)
        DrawMenuScreen();
    else if (game.panelState == panelResult || game.panelState == panelReady)
        DrawResultPanel();
    else if (game.panelState == panelNone)
        PlayFrame();
    SDL_Flip(assets.screen);
}

LoopResult MainLoopStep()
{
    PressPadParts(PollPads());
    SDL_Event event;
    if (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            quitRequested = 1;
            SetPaused(0);
        } else if (event.type == SDL_KEYDOWN)
            HandleKeyDown(event.key.keysym.sym);
        else if (IsJoystickEvent(event))
            PressPadParts(ApplyJoystickEvent(event));
        else if (gamePaused != 0 && AsksForRepaint(event))
            ShowPausedPicture();
        return LoopHandledEvent;
    }
    // Paused, no frame runs, but what the window system shows must still be
    // the paused picture, whole and scaled as in play.
    if (gamePaused != 0) {
        if (TendScreen() != 0)
            ShowPausedPicture();
        return LoopPaused;
    }
    TendScreen();
    RunFrame();
    return quitRequested == 1 ? LoopQuit : LoopDrewFrame;
}

void MainLoop()
{
    for (;;) {
        LoopResult result = MainLoopStep();
        if (result == LoopQuit)
            return;
        // Paused: look at the queue again a frame's floor later, not at once.
        if (result == LoopPaused)
            ClockDelay(minimumFrameMs);
    }
}
