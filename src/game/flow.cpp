/*
 * Sets the shared game record's flags to move between menu, panels and play in answer to Enter and
 * Escape. PressEnter in the menu only raises newGameRequested, and StartNewGame does the reset and
 * lowers it again. ReturnToMenu restores the serve, bat, level, lives and score, but leaves the
 * bonus timers, bricks left and debris for StartNewGame to reset.
 */
#include "game/flow.h"
#include "game/state.h"

void PressEnter()
{
    // Each test reads the flags as the ones before it left them.
    if (game.inMenu == 1 && game.panelState == panelNone) {
        game.inMenu = 0;
        game.newGameRequested = 1;
    }
    // The first test leaves inMenu at 1 only when it did not fire, so this fires without it; the
    // last test then finds panelNone and does nothing.
    if (game.inMenu == 1 && game.panelState == panelResult) {
        game.panelState = panelNone;
        game.gameCompleted = 0;
    }
    if (game.panelState == panelReady)
        game.panelState = panelNone;
    if (game.panelState == panelResult)
        game.panelState = panelNone;
}

void PressEscape()
{
    if (game.inMenu == 1)
        quitRequested = 1;
    else
        ReturnToMenu();
}

void ReturnToMenu()
{
    game.inMenu = 1;
    game.level = 1;
    game.levelSetupPending = 1;
    game.panelState = panelNone;
    game.batX = batRestX;
    game.ballX = ballStartX;
    game.ballY = ballStartY;
    game.ballDX = ballStartDX;
    game.ballDY = ballStartDY;
    game.lives = startingLives;
    game.score = 0;
}

void StartNewGame()
{
    game.inMenu = 0;
    game.wallActive = 0;
    game.wallTimer = wallTime;
    game.bonus10Shown = 0;
    game.bonus10Timer = bonusNoteTime;
    game.bonus20Shown = 0;
    game.bonus20Timer = bonusNoteTime;
    game.level = 1;
    game.levelSetupPending = 1;
    game.bricksLeft = 0;
    game.debrisCount = 0;
    game.lives = startingLives;
    game.panelState = panelReady;
    game.batX = batLevelStartX;
    game.ballX = ballStartX;
    game.gamePlayed = 1;
    game.ballY = ballStartY;
    game.ballDX = ballStartDX;
    game.brickLayerDirty = 1;
    game.ballDY = ballStartDY;
    game.score = 0;
    game.newGameRequested = 0;
}

int InMenu()
{
    return game.inMenu;
}
