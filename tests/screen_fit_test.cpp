#include "desktop/screen_fit.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>

TEST(ScreenFit, TheScaleIsWholeOnlyWhereTheSideThatSetsItIsAWholeMultiple)
{
    struct Row {
        int width, height, whole;
    };
    const Row
        rows[] = {
            { 640, 400, 1 },   { 1280, 800, 1 }, { 2560, 1600, 1 }, { 3840, 2400, 1 },
            { 1280, 1024, 1 }, // width sets 2, the height has room to spare
            { 1920, 800, 1 },  // height sets 2
            { 800, 600, 0 },   // 1.25
            { 1920, 1080, 0 }, // 2.7: the width's 3 does not fit the height
            { 3840, 2160, 0 }, { 1366, 768, 0 }, { 1280, 799, 0 },  { 1279, 800, 0 },
            { 639, 400, 0 },   { 640, 399, 0 },  { 0, 0, 0 },
        };
    for (const Row& row : rows)
        EXPECT_EQ(ScaleIsWhole(row.width, row.height), row.whole) << row.width << "x" << row.height;
}

// The dummy driver's desktop is 1024x768, no whole scale.
TEST(ScreenFit, ThePlayersOwnScaleMethodStands)
{
    struct Row {
        const char* playerMethod;  // SDL12COMPAT_SCALE_METHOD, or none
        const char* playerQuality; // SDL_RENDER_SCALE_QUALITY, or none
        const char* quality;       // what SDL 2 is then told, or none
    };
    const Row rows[] = {
        { nullptr, nullptr, "linear" },    { "nearest", nullptr, nullptr }, { "linear", nullptr, nullptr },
        { nullptr, "nearest", "nearest" }, { "", nullptr, "linear" },
    };
    for (const Row& row : rows) {
        for (const char* name : { "SDL12COMPAT_SCALE_METHOD", "SDL_RENDER_SCALE_QUALITY" })
            unsetenv(name);
        if (row.playerMethod != nullptr)
            setenv("SDL12COMPAT_SCALE_METHOD", row.playerMethod, 1);
        if (row.playerQuality != nullptr)
            setenv("SDL_RENDER_SCALE_QUALITY", row.playerQuality, 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ChooseScaleMethod();
        const char* quality = getenv("SDL_RENDER_SCALE_QUALITY");
        EXPECT_EQ(quality == nullptr ? std::string("(none)") : std::string(quality),
                  row.quality == nullptr ? std::string("(none)") : std::string(row.quality))
            << "player's method " << (row.playerMethod ? row.playerMethod : "(none)");
        SDL_Quit();
    }
    for (const char* name : { "SDL12COMPAT_SCALE_METHOD", "SDL_RENDER_SCALE_QUALITY" })
        unsetenv(name);
}

// A screen that changes size: the game's own filter follows it (crisp at a
// whole scale), and says when the mode must be set again to take it; a
// player's own filter stands. The dummy driver's desktop starts it linear.
TEST(ScreenFit, TheGamesOwnFilterFollowsANewScreenSize)
{
    struct Row {
        const char* playerQuality; // SDL_RENDER_SCALE_QUALITY before start-up, or none
        int width, height;
        int changed;
        const char* quality;
    };
    const Row rows[] = {
        { nullptr, 1280, 800, 1, "nearest" }, { nullptr, 1920, 1080, 0, "linear" },
        { nullptr, 1024, 768, 0, "linear" },  { nullptr, 640, 400, 1, "nearest" },
        { "linear", 1280, 800, 0, "linear" }, { "nearest", 1920, 1080, 0, "nearest" },
    };
    for (const Row& row : rows) {
        for (const char* name : { "SDL12COMPAT_SCALE_METHOD", "SDL_RENDER_SCALE_QUALITY" })
            unsetenv(name);
        if (row.playerQuality != nullptr)
            setenv("SDL_RENDER_SCALE_QUALITY", row.playerQuality, 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ChooseScaleMethod();
        EXPECT_EQ(ChooseScaleMethodFor(row.width, row.height), row.changed) << row.width << "x" << row.height;
        EXPECT_STREQ(getenv("SDL_RENDER_SCALE_QUALITY"), row.quality) << row.width << "x" << row.height;
        // Told once: the same size again changes nothing.
        EXPECT_EQ(ChooseScaleMethodFor(row.width, row.height), 0);
        SDL_Quit();
    }
    // And back: crisp at 2x, smoothed again at 2.7x.
    unsetenv("SDL_RENDER_SCALE_QUALITY");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ChooseScaleMethod();
    EXPECT_EQ(ChooseScaleMethodFor(1280, 800), 1);
    EXPECT_EQ(ChooseScaleMethodFor(1920, 1080), 1);
    EXPECT_STREQ(getenv("SDL_RENDER_SCALE_QUALITY"), "linear");
    SDL_Quit();
    for (const char* name : { "SDL12COMPAT_SCALE_METHOD", "SDL_RENDER_SCALE_QUALITY" })
        unsetenv(name);
}
