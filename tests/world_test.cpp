// ResetWorld must leave the process as a fresh one: every global the game
// keeps is put back, so a game played after it draws exactly the frames a
// new process draws. A global that play reads, added without its reset
// line, shows up here as a first level that differs.
#include "support.h"
#include "autopilot_player.h"

#include "app/main_loop.h"
#include "app/world.h"
#include "game/flow.h"
#include "game/game_rand.h"
#include "game/state.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <string>

// The autopilot tool, which only a build with the tools has (empty without).
#ifdef BRICKFALL_AUTOPILOT_EXE
static const char* const autopilotExe = BRICKFALL_AUTOPILOT_EXE;
#else
static const char* const autopilotExe = "";
#endif

// The first level clear of a whole game played by the autopilot tool in a
// process of its own, as the replay table writes it.
static std::string FirstClearOfAFreshProcess()
{
    const std::string command = std::string(autopilotExe) + " --runs 1 --levels 1 --table 2>/dev/null";
    FILE* tool = popen(command.c_str(), "r");
    if (tool == nullptr)
        return "";
    std::string line;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, tool) != nullptr)
        if (std::string(buffer).rfind("    { 1,", 0) == 0)
            line = buffer;
    pclose(tool);
    return line;
}

static std::string TableLine(const LevelClear& c)
{
    char line[128];
    snprintf(line, sizeof line, "    { %d, %d, %d, %d, 0x%016llxull },\n", c.level, c.frame, c.score, c.lives,
             static_cast<unsigned long long>(c.framesHash));
    return line;
}

TEST(World, AResetWorldReplaysAsAFreshProcess)
{
    if (autopilotExe[0] == '\0')
        GTEST_SKIP() << "built without the tools (BRICKFALL_TOOLS=OFF): no autopilot to compare against";
    const std::string fresh = FirstClearOfAFreshProcess();
    ASSERT_FALSE(fresh.empty()) << "the autopilot tool gave no level clear";

    // Leave every kind of state behind: a game under another seed part
    // played, with debris, a bonus roll or two and the menu wave moved on, a
    // pause, a key held and events waiting.
    StartTestWorld();
    GameSrand(7);
    Autopilot pilot;
    AutopilotPress(SDLK_RETURN);
    for (int i = 0; i < 900; i++)
        AutopilotFrame(pilot);
    ASSERT_EQ(game.inMenu, 0);
    SetPaused(1);
    PressEscape();
    for (int i = 0; i < 50; i++)
        AutopilotFrame(pilot);
    HoldKey(SDLK_LEFT, true);
    PushKey(SDLK_RETURN);

    RecordedGame rec;
    AutopilotStartGame(rec);
    while (rec.clearCount == 0 && rec.pilot.frames < 20000)
        if (!AutopilotRecordFrame(rec))
            break;
    ASSERT_EQ(rec.clearCount, 1);
    EXPECT_EQ(TableLine(rec.clears[0]), fresh);
}
