// Every test runs headless: SDL must pick its dummy video driver before any
// test initialises it, whatever the developer's shell says. Suites may start
// SDL's video but never quit it: others keep drawing into the game's video
// mode after them.
#include <gtest/gtest.h>
#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
