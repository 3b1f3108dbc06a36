// Plays whole games headless with the autopilot and checks that they are
// the same every time:
//   autopilot [--runs N] [--levels N] [--flip] [--table]
// --runs     games to play from the same start (default 2); every frame of
//            each must match the first
// --levels   stop a game after this many levels cleared (default: all ten)
// --flip     draw into the real video surface and flip it, as the game does
//            (slow); by default frames are drawn into an off-screen surface
//            of the same format
// --table    print the level clears in the form the replay test keeps
// Ctrl+C stops it. Run it from the repository root, where GFX/ is.
#include "autopilot_player.h"

#include "game/flow.h"
#include "game/state.h"
#include "platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

struct Options {
    int runs = 2;
    int levels = 10;
    int flip = 0;
    int table = 0;
};

static double Seconds()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Plays one game; returns 0 when it was interrupted.
static int PlayOnce(const Options& options, int run, std::vector<Uint64>& checksums, RecordedGame& rec)
{
    AutopilotStartGame(rec);
    double start = Seconds();
    double lastShown = 0;
    int going = 1;
    while (going && (options.levels >= 10 || rec.clearCount < options.levels)) {
        going = AutopilotRecordFrame(rec);
        checksums.push_back(ScreenChecksum());
        double now = Seconds() - start;
        if (now - lastShown >= 0.5 || !going) {
            lastShown = now;
            fprintf(stderr, "\rrun %d  level %2d  frame %7d  %6.0f frames/s ", run, game.level, rec.pilot.frames,
                    rec.pilot.frames / (now > 0 ? now : 1));
        }
    }
    fprintf(stderr, "\n");
    if (quitRequested)
        return 0;
    for (int i = 0; i < rec.clearCount; i++) {
        const LevelClear& c = rec.clears[i];
        printf("  level %2d cleared at frame %6d, score %4d, lives %d\n", c.level, c.frame, c.score, c.lives);
    }
    printf("  %s after %d frames (%d ms of game time), score %d, %.1f s\n",
           rec.finished ? (game.gameCompleted ? "game completed" : "game over") : "stopped", rec.pilot.frames,
           rec.pilot.frames * rec.pilot.frameMs, game.score, Seconds() - start);
    return 1;
}

static int ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            options.runs = atoi(argv[++i]);
        else if (strcmp(argv[i], "--levels") == 0 && i + 1 < argc)
            options.levels = atoi(argv[++i]);
        else if (strcmp(argv[i], "--flip") == 0)
            options.flip = 1;
        else if (strcmp(argv[i], "--table") == 0)
            options.table = 1;
        else {
            fprintf(stderr, "usage: %s [--runs N] [--levels N] [--flip] [--table]\n", argv[0]);
            return 0;
        }
    }
    return options.runs >= 1 && options.levels >= 1;
}

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    Options options;
    if (!ParseOptions(argc, argv, options))
        return 2;
    // A Ctrl+C while the images load ends the tool as one during play does.
    if (int code = StartUp(); code != 0)
        return code == startUpClosed ? 130 : 1;
    OffscreenSwap swap;
    if (!options.flip)
        swap = AutopilotDrawOffscreen();

    std::vector<Uint64> first;
    RecordedGame firstGame;
    int same = 1;
    for (int run = 1; run <= options.runs && same; run++) {
        std::vector<Uint64> checksums;
        RecordedGame rec;
        printf("run %d\n", run);
        if (!PlayOnce(options, run, run == 1 ? first : checksums, run == 1 ? firstGame : rec)) {
            printf("interrupted\n");
            AutopilotDrawOnScreen(swap);
            ShutDown();
            return 130;
        }
        if (run > 1) {
            same = checksums == first;
            printf("  frames identical to run 1: %s (%zu frames)\n", same ? "yes" : "NO", checksums.size());
        }
    }
    if (options.table) {
        for (int i = 0; i < firstGame.clearCount; i++) {
            const LevelClear& c = firstGame.clears[i];
            printf("    { %d, %d, %d, %d, 0x%016llxull },\n", c.level, c.frame, c.score, c.lives,
                   static_cast<unsigned long long>(c.framesHash));
        }
    }
    AutopilotDrawOnScreen(swap);
    ShutDown();
    return same ? 0 : 1;
}
