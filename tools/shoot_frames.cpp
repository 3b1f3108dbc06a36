// Plays the game headless and saves the screens worth looking at as PNG:
//   shoot_frames [folder]      (default: frames)
// Run it from the repository root, where GFX/ is.
#include "png_writer.h"
#include "autopilot_player.h"

#include "game/bonus.h"
#include "game/levels.h"
#include "platform.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

// Replaced by the first argument when one is given.
static std::string folder = "frames";

static void Save(const char* name)
{
    std::string path = folder + "/" + name + ".png";
    if (!SavePng(assets.screen, path.c_str()))
        printf("could not write %s\n", path.c_str());
    else
        printf("%s\n", path.c_str());
}

// Adds 16 to the manual clock, then steps the main loop again for as long as a step reports that
// it handled an event.
static void Frame()
{
    manualClock.now += 16;
    while (MainLoopStep() == LoopHandledEvent) {
    }
}

static void Press(SDLKey key)
{
    AutopilotPress(key);
    Frame();
}

// Stops when pilot.frames reaches 100000, so a condition that never comes true still ends.
static void PlayUntil(Autopilot& pilot, bool (*done)())
{
    while (!done() && pilot.frames < 100000)
        AutopilotFrame(pilot);
}

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (argc > 1)
        folder = argv[1];
    // An existing folder makes mkdir fail, which is ignored; Save reports each file it cannot
    // write.
    mkdir(folder.c_str(), 0755);
    if (StartUp() != 0)
        return 1;
    manualClock.enabled = 1;

    for (int i = 0; i < 40; i++)
        Frame();
    Save("menu_first");

    Press(SDLK_RETURN);
    Save("play_new_game");
    Frame();
    Save("panel_go_for_it");
    Press(SDLK_RETURN);

    Autopilot pilot;
    // Debris is scanned from index 1 up to and including debrisCount, counting active pieces with
    // y between 150 and 340.
    PlayUntil(pilot, [] {
        int falling = 0;
        for (int i = 1; i <= game.debrisCount; i++)
            falling += debrisTable[i].active && debrisTable[i].y > 150 && debrisTable[i].y < 340;
        return game.bricksLeft <= 10 && falling >= 2;
    });
    Save("play_half_cleared");
    Press(SDLK_p);
    Save("play_paused");
    Press(SDLK_p);

    // The wall is forced on for a single autopilot frame with a timer of 1234; afterwards
    // wallActive is reset to 0 and wallTimer to 1500.
    game.wallActive = 1;
    game.wallTimer = 1234;
    AutopilotFrame(pilot);
    Save("play_wall_up");
    game.wallActive = 0;
    game.wallTimer = 1500;

    // Playing on until panelState is 1; the extra Frame before saving lets the panel be drawn.
    PlayUntil(pilot, [] { return game.panelState == 1; });
    Frame();
    Save("panel_well_done");
    Press(SDLK_RETURN);
    Save("play_level_2");

    // A lost last ball ends the game.
    game.lives = 0;
    game.score = 57;
    // The ball at y 390 moving down by 2 is lost within the two frames that follow.
    game.ballY = 390;
    game.ballDY = 2;
    Frame();
    Frame();
    Save("menu_game_over");
    Press(SDLK_RETURN);
    Save("menu_rated");

    // A game that has cleared the tenth level.
    Press(SDLK_RETURN);
    Press(SDLK_RETURN);
    game.level = 10;
    // No bricks left with a pending setup of level 10; brickLayerDirty makes the brick layer drawn
    // again.
    game.levelSetupPending = 1;
    game.bricksLeft = 0;
    game.brickLayerDirty = 1;
    Frame();
    Save("play_level_10");
    // Moving the level past 10 with a score of 2101; two frames reach the completion menu.
    game.level = 11;
    game.levelSetupPending = 1;
    game.score = 2101;
    Frame();
    Frame();
    Save("menu_completed");
    return 0;
}
