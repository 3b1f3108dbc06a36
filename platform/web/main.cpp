// The game in a browser page: a page may not block, so the core's loop
// runs one step per display refresh, a requestAnimationFrame asked for here
// (emscripten's main loop would bring a script larger than the rest of the
// page's); README.md here says how.
#include "app/clock.h"
#include "app/input.h"
#include "app/main_loop.h"
#include "game/flow.h"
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
// returns 0; the page's onRefresh first, in the same task (it reads the
// controllers).
EM_JS(void, RunEachRefresh, (), {
    var refresh = function()
    {
        if (Module['onRefresh'])
            Module['onRefresh']();
        if (_BrickfallFrame())
            requestAnimationFrame(refresh);
    };
    requestAnimationFrame(refresh);
});

extern "C" EMSCRIPTEN_KEEPALIVE int BrickfallFrame()
{
    while (SDL_PollEvent(nullptr))
        MainLoopStep();
    if (MsUntilFrameDue(ClockTicks()) > 0)
        return 1;
    LoopResult result = MainLoopStep();
    // The page is told whether the frame is the menu's (its notes and the
    // screen's wake lock follow).
    if (result == LoopDrewFrame || result == LoopQuit)
        EM_ASM(
            {
                if (Module['onFrameDrawn'])
                    Module['onFrameDrawn']($0);
            },
            InMenu());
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

// The page's controllers (gamepad.js), read once a display refresh: pad
// 0 to 3, the parts it holds (PadPart's bits, by position) and its stick,
// -32768 to 32767; all zero for a pad that has gone. The parts newly held
// are pressed at once, as a key's press would be taken before the next
// frame.
extern "C" EMSCRIPTEN_KEEPALIVE void BrickfallPad(int pad, int parts, int stickX)
{
    PressPadParts(SetPad(pad, static_cast<unsigned>(parts), stickX));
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
