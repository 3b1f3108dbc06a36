// Plays a whole game headless with the autopilot and reports how far it got:
//   autopilot [frame limit]
// It plays the game twice from the same start and checks that every frame
// of the second run matches the first. Run it from the repository root.
#include "autopilot.h"

#include "screens/menu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

struct Run {
    std::vector<Uint64> checksums;
    int levelReached = 1;
    int score = 0;
    int completed = 0;
    int lostLives = 0;
};

static Run PlayOnce(int frameLimit)
{
    game = GameState{};
    memset(scrollPhase, 0, sizeof scrollPhase);
    manualClock = ManualClock{};
    manualClock.enabled = 1;
    srand(1);
    Run run;
    Autopilot pilot;
    AutopilotPress(SDLK_RETURN);
    int lastLevel = 1;
    int readyPanels = 0;
    while (pilot.frames < frameLimit) {
        int panelBefore = game.panelState;
        AutopilotFrame(pilot);
        run.checksums.push_back(ScreenChecksum());
        if (game.panelState == 2 && panelBefore != 2)
            readyPanels++;
        if (game.level != lastLevel && game.level <= 11) {
            lastLevel = game.level;
            printf("  level %d reached at frame %d, score %d, lives %d\n", game.level, pilot.frames, game.score, game.lives);
        }
        if (game.inMenu == 1 && game.panelState == 1) {
            run.completed = game.gameCompleted;
            break;
        }
    }
    run.levelReached = game.level;
    run.score = game.score;
    run.lostLives = readyPanels - 1;
    printf("  %s after %d frames (%d ms of game time): level %d, score %d, balls lost %d\n",
           run.completed ? "game completed" : (game.inMenu ? "game over" : "stopped"),
           pilot.frames, pilot.frames * pilot.frameMs, run.levelReached, run.score, run.lostLives);
    return run;
}

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    int frameLimit = argc > 1 ? atoi(argv[1]) : 400000;
    if (StartUp() != 0)
        return 1;
    printf("first run\n");
    Run first = PlayOnce(frameLimit);
    printf("second run\n");
    Run second = PlayOnce(frameLimit);
    bool same = first.checksums == second.checksums;
    printf("frames identical in both runs: %s (%zu frames)\n", same ? "yes" : "NO", first.checksums.size());
    return same ? 0 : 1;
}
