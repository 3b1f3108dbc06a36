// The game in a browser page. A page may not block, so the core's loop
// (MainLoop in src/app/main_loop.cpp) becomes one call per display refresh
// (requestAnimationFrame, asked for here: emscripten's main loop would
// bring a script larger than the rest of the page's). Each call takes
// every waiting event as the desktop loop does, then draws one frame,
// unless the last one was drawn less than the floor ago; such a refresh is
// skipped instead of slept through. The slow-frame and stall rules are the
// desktop's own (RunFrame): a hidden page, where the browser stops the
// refreshes, comes back as a stall.
#include "app/clock.h"
#include "app/main_loop.h"
#include "game/state.h"
#include "platform.h"

#include <SDL.h>
#include <emscripten.h>

static void EndInPage(int code)
{
    EM_ASM(
        {
            if (Module['onGameEnded'])
                Module['onGameEnded']($0);
        },
        code);
}

// Calls BrickfallFrame on each refresh, from the next one on, until it
// returns 0.
EM_JS(void, RunEachRefresh, (), {
    var refresh = function()
    {
        if (_BrickfallFrame())
            requestAnimationFrame(refresh);
    };
    requestAnimationFrame(refresh);
});

extern "C" EMSCRIPTEN_KEEPALIVE int BrickfallFrame()
{
    while (SDL_PollEvent(nullptr))
        MainLoopStep();
    if (ClockTicks() - game.lastTicks < minimumFrameMs)
        return 1;
    LoopResult result = MainLoopStep();
    if (result == LoopDrewFrame || result == LoopQuit)
        EM_ASM({
            if (Module['onFrameDrawn'])
                Module['onFrameDrawn']();
        });
    if (result == LoopQuit) {
        ShutDown();
        EndInPage(0);
        return 0;
    }
    return 1;
}

// The page's touch controls press the same keys as the keyboard.
extern "C" EMSCRIPTEN_KEEPALIVE void BrickfallKey(int key, int down)
{
    SDL12_InjectKey(key, down);
}

// The page pauses the game when it loses the focus or is hidden, and its
// pause button pauses and resumes.
extern "C" EMSCRIPTEN_KEEPALIVE void BrickfallSetPaused(int paused)
{
    SetPaused(paused);
}

int main()
{
    if (StartUp() != 0) {
        ShutDown();
        EndInPage(1);
        return 1;
    }
    RunEachRefresh();
    return 0;
}
