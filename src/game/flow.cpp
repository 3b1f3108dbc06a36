#include "game/flow.h"
#include "game/state.h"

void PressEnter()
{
    // Each test reads the flags as the ones before it left them.
    if (game.inMenu == 1 && game.panelState == panelNone) {
        game.inMenu = 0;
        game.newGameRequested = 1;
    }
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
    game.batX = 160;
    game.ballX = 170;
    game.ballY = 370;
    game.ballDX = -2;
    game.ballDY = -2;
    game.lives = 3;
    game.score = 0;
}

void StartNewGame()
{
    game.inMenu = 0;
    game.wallActive = 0;
    game.wallTimer = 1500;
    game.bonus10Shown = 0;
    game.bonus10Timer = 200;
    game.bonus20Shown = 0;
    game.bonus20Timer = 200;
    game.level = 1;
    game.levelSetupPending = 1;
    game.bricksLeft = 0;
    game.debrisCount = 0;
    game.lives = 3;
    game.panelState = panelReady;
    game.batX = 250;
    game.ballX = 170;
    game.gamePlayed = 1;
    game.ballY = 370;
    game.ballDX = -2;
    game.brickLayerDirty = 1;
    game.ballDY = -2;
    game.score = 0;
    game.newGameRequested = 0;
}
