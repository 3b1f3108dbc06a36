#include "game/play.h"
#include "game/bonus.h"
#include "game/extended.h"
#include "game/levels.h"
#include "game/state.h"

// The playfield is the ten brick columns between the side walls, open at
// the bottom.
constexpr int32_t playfieldLeft = 160;
constexpr int32_t playfieldRight = 480;
constexpr int32_t ballSize = 16;
constexpr int32_t bottomLine = 383; // below it a ball is lost, or bounced by the wall

static void ClampBat()
{
    int32_t batWidth = assets.batImage->w;
    if (game.batX <= playfieldLeft + 2)
        game.batX = playfieldLeft + 2;
    if (game.batX >= playfieldRight - batWidth)
        game.batX = playfieldRight - batWidth;
}

static void MoveBall()
{
    // Extended precision with 1.2 as the nearest double, just below 1.2:
    // where frameDelta * 1.2 would be a whole number the product lands just
    // under it, so 25 ms moves a ball of direction 2 by 5 pixels, not 6.
    Extended step = ExtMul(ExtFromFloat(game.frameDelta), ExtFromDouble(1.2));
    game.ballX += ExtToInt(ExtMul(ExtFromInt(game.ballDX), step));
    game.ballY += ExtToInt(ExtMul(ExtFromInt(game.ballDY), step));
}

static void BounceOffWalls()
{
    if (game.ballX <= playfieldLeft) {
        game.ballX = playfieldLeft;
        game.ballDX = -game.ballDX;
    }
    if (game.ballY <= 0) {
        game.ballY = 0;
        game.ballDY = -game.ballDY;
    }
    if (game.ballX > playfieldRight - ballSize - 1) {
        game.ballX = playfieldRight - ballSize;
        game.ballDX = -game.ballDX;
    }
}

static void BounceOffBat()
{
    // Three zones over 64 pixels, whatever the bat image's width; where two
    // share an edge the later one wins. Only the ball's left edge counts.
    if (game.ballY < game.batY - 16)
        return;
    if (game.ballX >= game.batX && game.ballX <= game.batX + 16)
        game.ballDY = -1;
    if (game.ballX >= game.batX + 16 && game.ballX <= game.batX + 48)
        game.ballDY = -2;
    if (game.ballX >= game.batX + 48 && game.ballX <= game.batX + 64)
        game.ballDY = -1;
}

static void HitBrick(int i)
{
    Brick& b = brickTable.bricks[i];
    game.brickLayerDirty = 1;

    // Back off one pixel against the direction of travel on each axis.
    if (game.ballDX == -1 || game.ballDX == -2)
        game.ballX += 1;
    if (game.ballDX == 1 || game.ballDX == 2)
        game.ballX -= 1;
    if (game.ballDY == -1 || game.ballDY == -2)
        game.ballY += 1;
    if (game.ballDY == 1 || game.ballDY == 2)
        game.ballY -= 1;

    b.hitsLeft -= 1;
    game.score += 1;
    b.kind = b.hitsLeft;
    workingMap.cells[i] = b.hitsLeft;

    if (b.hitsLeft == 0) {
        b.kind = 0;
        workingMap.cells[i] = 0;
        game.bricksLeft -= 1;
        RollBonus();
        SpawnDebris(b.left, b.top);
    }

    if (game.bricksLeft <= 0) {
        game.level += 1;
        game.panelState = panelResult;
        game.levelSetupPending = 1;
        game.debrisCount = 0;
    }

    if (game.ballX <= b.left)
        game.ballDX = -game.ballDX;
    if (game.ballX >= b.right)
        game.ballDX = -game.ballDX;
    if (game.ballY <= b.top)
        game.ballDY = -game.ballDY;
    if (game.ballY >= b.bottom)
        game.ballDY = -game.ballDY;
}

static void ScanBricks()
{
    for (int i = 0; i < fieldCells; i++) {
        const Brick& b = brickTable.bricks[i];
        // Touching counts; every hit sees the nudges of the hits before it.
        bool hit = game.ballX + ballSize >= b.left && game.ballX <= b.right && game.ballY + ballSize >= b.top &&
                   game.ballY <= b.bottom && b.kind != 0;
        if (hit)
            HitBrick(i);
    }
}

void PlayOncePerFrame()
{
    ClampBat();
    UpdateBonusTimers();
}

void PlayStep()
{
    PlayOncePerFrame();
    PlayBallStep();
}

void PlayBallStep()
{
    MoveBall();
    BounceOffWalls();
    BounceOffBat();

    // The added point keeps the award from repeating next frame. A score of
    // 0 counts too, so every game opens with one more life and a score of 1.
    if (game.score % 100 == 0) {
        game.score += 1;
        game.lives += 1;
    }

    if (game.gameCompleted == 1) {
        game.panelState = panelResult;
        game.inMenu = 1;
    }

    // Only during play: when the last level has just been found cleared the
    // game is already back in the menu, and losing a life there would raise
    // the ready panel over the completion panel.
    if (game.inMenu == 0 && game.wallActive == 0 && game.ballY > bottomLine) {
        if (game.lives > 0) {
            game.lives -= 1;
            game.ballX = ballStartX;
            game.ballY = ballStartY;
            game.batX = batRestX;
            game.panelState = panelReady;
        } else {
            game.inMenu = 1;
            game.panelState = panelResult;
        }
    }

    if (game.wallActive == 1 && game.ballY > bottomLine) {
        game.ballDY = -game.ballDY;
        game.ballY = bottomLine + 1;
    }

    ScanBricks();
}
