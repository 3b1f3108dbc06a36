/*
 * Rolls random bonuses, counts down how long the wall and the +10 and +20 notes last, and moves
 * the fallen bricks. All of it works on the shared game record and debris table, scaled by
 * game.frameDelta.
 */
#include "game/bonus.h"
#include "game/extended.h"
#include "game/game_rand.h"
#include "game/state.h"

void RollBonus()
{
    // All three numbers are drawn on every call, so the generator's sequence
    // does not depend on which bonus happens to be running.
    int wallRoll = GameRand() % (30 * game.level);
    int tenRoll = GameRand() % (20 * game.level);
    int twentyRoll = GameRand() % (40 * game.level);

    if (game.wallActive != 0)
        return;
    // The wall and the +10 are rolled for only while no note is shown, and the wall takes
    // precedence over the +10 in the same call.
    if (game.bonus10Shown == 0 && game.bonus20Shown == 0 && wallRoll == 5) {
        game.wallActive = 1;
        return;
    }
    if (game.bonus10Shown == 0 && game.bonus20Shown == 0 && tenRoll == 5) {
        game.score += 10;
        game.bonus10Shown = 1;
    }
    // A +10 given in this call blocks the +20.
    if (game.bonus10Shown == 1 || game.bonus20Shown == 1)
        return;
    if (twentyRoll == 5) {
        game.score += 20;
        game.bonus20Shown = 1;
    }
}

void UpdateBonusTimers()
{
    // Cut to whole time units, so a frame of 0.8 units leaves every timer where it was.
    int32_t d = static_cast<int32_t>(game.frameDelta);
    if (game.wallActive == 1)
        game.wallTimer -= d;
    if (game.wallTimer < 1) {
        game.wallActive = 0;
        game.wallTimer = wallTime;
    }
    if (game.bonus10Shown == 1)
        game.bonus10Timer -= d;
    if (game.bonus10Timer < 1) {
        game.bonus10Shown = 0;
        game.bonus10Timer = bonusNoteTime;
    }
    if (game.bonus20Shown == 1)
        game.bonus20Timer -= d;
    if (game.bonus20Timer < 1) {
        game.bonus20Shown = 0;
        game.bonus20Timer = bonusNoteTime;
    }
}

void SpawnDebris(int32_t left, int32_t top)
{
    // Counting up before the write keeps slot 0 unused: a level's first brick lands in slot 1.
    game.debrisCount += 1;
    Debris& d = debrisTable[game.debrisCount];
    d.active = 1;
    d.x = static_cast<float>(left);
    d.y = static_cast<float>(top);
}

void UpdateDebris(SDL_Surface* surface)
{
    for (int slot = 1; slot <= game.debrisCount; slot++) {
        Debris& d = debrisTable[slot];
        // At y 0 the step is (0+1)/200+2 = 2.005, so a delta of 1 moves the brick 2 pixels; at y
        // 399 it moves 4.
        if (static_cast<int32_t>(d.y) <= 416) {
            // Falls faster the lower it is: about 2 pixels per time unit at
            // the top of the screen, 4 near the bottom.
            Extended step = ExtAdd(ExtDiv(ExtAdd(ExtFromFloat(d.y), ExtFromInt(1)), ExtFromInt(200)), ExtFromInt(2));
            step = ExtMul(step, ExtFromFloat(game.frameDelta));
            d.y += static_cast<float>(ExtToInt(step));
        }
        // Parked at 500 and switched off, so later frames neither move nor draw it.
        if (static_cast<int32_t>(d.y) > 416) {
            d.y = 500.0f;
            d.active = 0;
        }
        if (static_cast<int32_t>(d.y) <= 416 && d.active == 1) {
            SDL_Rect at = { static_cast<Sint16>(static_cast<int32_t>(d.x)),
                            static_cast<Sint16>(static_cast<int32_t>(d.y)), 0, 0 };
            SDL_BlitSurface(assets.brickImages[1], nullptr, surface, &at);
        }
    }
}
