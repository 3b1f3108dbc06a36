// Runs the game headless for a long time and prints its resident memory at
// intervals, to show that nothing grows while it plays:
//   soak [frames] [--every N] [--offscreen]
// The autopilot plays game after game (menu, panels, play, the completion
// panel, a new game); frames are flipped on the video surface as in the
// game unless --offscreen is given. Ctrl+C stops it. Run it from the
// repository root, where GFX/ is.
#include "autopilot_player.h"

#include "game/flow.h"
#include "game/state.h"
#include "platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

static long ResidentKilobytes()
{
    long pages = 0;
    long resident = 0;
    FILE* f = fopen("/proc/self/statm", "r");
    if (f == nullptr)
        return -1;
    if (fscanf(f, "%ld %ld", &pages, &resident) != 2)
        resident = -1;
    fclose(f);
    return resident < 0 ? -1 : resident * (sysconf(_SC_PAGESIZE) / 1024);
}

static double Seconds()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    long frames = 1000000;
    long every = 100000;
    int offscreen = 0;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--every") == 0 && i + 1 < argc)
            every = atol(argv[++i]);
        else if (strcmp(argv[i], "--offscreen") == 0)
            offscreen = 1;
        else if (argv[i][0] != '-')
            frames = atol(argv[i]);
        else {
            fprintf(stderr, "usage: %s [frames] [--every N] [--offscreen]\n", argv[0]);
            return 2;
        }
    }
    if (frames < 1 || every < 1)
        return 2;
    // A Ctrl+C while the images load ends the tool as one during play does.
    if (int code = StartUp(); code != 0)
        return code == startUpClosed ? 130 : 1;
    OffscreenSwap swap;
    if (offscreen)
        swap = AutopilotDrawOffscreen();

    RecordedGame rec;
    AutopilotStartGame(rec);
    int games = 0;
    double start = Seconds();
    long minRss = ResidentKilobytes();
    long maxRss = minRss;
    printf("%10s %8s %10s %6s\n", "frame", "games", "rss kB", "s");
    printf("%10d %8d %10ld %6.0f\n", 0, games, minRss, 0.0);
    long frame = 0;
    while (frame < frames && quitRequested == 0) {
        // In the menu, Enter closes the end-of-game panel and starts the next game.
        if (game.inMenu == 1) {
            AutopilotPress(SDLK_RETURN);
            if (game.panelState == 0)
                games++;
        }
        AutopilotFrame(rec.pilot);
        frame++;
        if (frame % every == 0 || frame == frames) {
            long rss = ResidentKilobytes();
            minRss = rss < minRss ? rss : minRss;
            maxRss = rss > maxRss ? rss : maxRss;
            printf("%10ld %8d %10ld %6.0f\n", frame, games, rss, Seconds() - start);
        }
    }
    printf("%ld frames, %d games, resident %ld to %ld kB\n", frame, games, minRss, maxRss);
    AutopilotDrawOnScreen(swap);
    ShutDown();
    return quitRequested ? 130 : 0;
}
