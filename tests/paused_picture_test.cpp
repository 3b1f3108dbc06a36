// A paused game shows its paused picture again when the window system asks
// (uncovered, resized), without running a frame or changing the game.
#include "support.h"

#include "app/clock.h"
#include "app/main_loop.h"
#include "app/paused_picture.h"
#include "game/state.h"
#include "screens/block_font.h"

#include <gtest/gtest.h>
#include <vector>

// Reads every third pixel on every third row; two screens compare equal only when all these
// sampled values match.
static std::vector<Uint32> ScreenPixels()
{
    std::vector<Uint32> pixels;
    for (int y = 0; y < assets.screen->h; y += 3)
        for (int x = 0; x < assets.screen->w; x += 3)
            pixels.push_back(ReadValue(assets.screen, x, y));
    return pixels;
}

// Only a resize gets a size; every other field of each event stays zero from the value
// initialisation.
static void PushType(Uint8 type)
{
    SDL_Event event{};
    event.type = type;
    if (type == SDL_VIDEORESIZE) {
        event.resize.w = 1024;
        event.resize.h = 768;
    }
    SDL_PushEvent(&event);
}

TEST(PausedPicture, ExposureAndResizeShowThePausedPictureAgain)
{
    // Each event type runs in a freshly started world, and SetPaused(0) at the end clears the
    // pause for the next round.
    for (Uint8 type : { SDL_VIDEOEXPOSE, SDL_VIDEORESIZE }) {
        SCOPED_TRACE(static_cast<int>(type));
        StartTestWorld();
        game.inMenu = 0;
        game.newGameRequested = 0;
        game.levelSetupPending = 0;
        game.panelState = panelNone;
        game.ballX = 300;
        game.ballY = 200;
        game.ballDX = 2;
        game.ballDY = 2;
        // With the clock at 16, RunUntilFrame draws one frame with the ball mid-field and moving
        // before the pause key.
        manualClock.now = 16;
        ASSERT_EQ(RunUntilFrame(), LoopDrewFrame);
        PushKey(SDLK_p);
        ASSERT_EQ(MainLoopStep(), LoopHandledEvent);
        ASSERT_EQ(gamePaused, 1);
        const std::vector<Uint32> paused = ScreenPixels();
        const int ballX = game.ballX, ballY = game.ballY;
        const Uint32 lastTicks = game.lastTicks;

        // What another window left on the game's.
        SDL_FillRect(assets.screen, nullptr, SDL_MapRGB(assets.screen->format, 255, 255, 255));
        // Without this check, a paused picture that is already all white would let the later
        // comparison pass with no repaint at all.
        ASSERT_NE(ScreenPixels(), paused);
        // If the repaint ran a frame, 5000 ms would move the ball and change lastTicks.
        manualClock.now += 5000;
        PushType(type);
        EXPECT_EQ(MainLoopStep(), LoopHandledEvent);
        EXPECT_EQ(ScreenPixels(), paused);
        EXPECT_TRUE(ShowsBlockText(BlockTextCenterX("PAUSED", 323), 184, "PAUSED"));
        // The event was taken by the step before, so this step has nothing to handle and stays
        // paused.
        EXPECT_EQ(MainLoopStep(), LoopPaused);
        EXPECT_EQ(gamePaused, 1);
        EXPECT_EQ(game.ballX, ballX);
        EXPECT_EQ(game.ballY, ballY);
        EXPECT_EQ(game.lastTicks, lastTicks) << "a frame ran";
        SetPaused(0);
    }
}

// Not paused, the next frame draws the screen anyway: nothing is put back.
TEST(PausedPicture, InPlayAnExposureDrawsNothingOfItsOwn)
{
    StartTestWorld();
    // Pausing and unpausing first leaves the white fill at 5,5 as the only check that an exposure
    // in play puts no picture back.
    SetPaused(1);
    SetPaused(0);
    SDL_FillRect(assets.screen, nullptr, SDL_MapRGB(assets.screen->format, 255, 255, 255));
    PushType(SDL_VIDEOEXPOSE);
    EXPECT_EQ(MainLoopStep(), LoopHandledEvent);
    EXPECT_EQ(ReadRGB(assets.screen, 5, 5), 0xFFFFFFu);
}

TEST(PausedPicture, OnlyExposureAndResizeAskForARepaint)
{
    // One event is reused, and only its type changes between checks.
    SDL_Event event{};
    for (Uint8 type : { SDL_KEYDOWN, SDL_KEYUP, SDL_MOUSEMOTION, SDL_ACTIVEEVENT, SDL_QUIT, SDL_JOYAXISMOTION }) {
        event.type = type;
        EXPECT_EQ(AsksForRepaint(event), 0) << static_cast<int>(type);
    }
    for (Uint8 type : { SDL_VIDEOEXPOSE, SDL_VIDEORESIZE }) {
        event.type = type;
        EXPECT_EQ(AsksForRepaint(event), 1) << static_cast<int>(type);
    }
}
