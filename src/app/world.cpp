// The game's globals, each declared in the header of the code that owns it,
// are all defined here, so the reset below sits beside every one of them: a
// new global goes into this file, with its line in ResetWorld.
#include "app/world.h"
#include "app/clock.h"
#include "app/input.h"
#include "app/main_loop.h"
#include "game/bonus.h"
#include "game/flow.h"
#include "game/game_rand.h"
#include "game/levels.h"
#include "game/state.h"
#include "screens/menu.h"

#include <SDL.h>
#include <cstring>

GameState game;
Assets assets; // loaded once by start-up; not part of the reset
LevelMap workingMap;
BrickTable brickTable;
Debris debrisTable[debrisSlots];
double scrollPhase[scrollLength];
int quitRequested = 0;
Uint32 playedFrameMs = 0;
int gamePaused = 0;
int resumeAsStall = 0;
ManualClock manualClock;
PadInput pads[maxPads];
PadLayout padLayouts[maxPads]; // set by start-up as it opens the devices; not part of the reset

void ResetWorld()
{
    game = GameState{};
    workingMap = LevelMap{};
    brickTable = BrickTable{};
    for (Debris& d : debrisTable)
        d = Debris{};
    for (double& phase : scrollPhase)
        phase = 0.0;
    quitRequested = 0;
    playedFrameMs = 0;
    gamePaused = 0;
    resumeAsStall = 0;
    manualClock = ManualClock{};
    for (PadInput& pad : pads)
        pad = PadInput{};
    // The generator's state is its own file's; reseeding with 1 is where an
    // unseeded one starts.
    GameSrand(1);
    if (assets.brickLayer != nullptr)
        SDL_FillRect(assets.brickLayer, nullptr, 0);
    // SDL turns Ctrl+C into a quit event only when the queue is next read,
    // which may well be this drain: a quit found here must survive it, or a
    // tool interrupted before its first frame plays on.
    SDL_Event event;
    while (SDL_PollEvent(&event))
        if (event.type == SDL_QUIT)
            quitRequested = 1;
    memset(SDL_GetKeyState(nullptr), 0, SDLK_LAST);
}
