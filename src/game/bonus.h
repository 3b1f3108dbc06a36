// Random bonuses (the wall, +10, +20) and the bricks that fall away.
#pragma once
#include "game/levels.h"
#include <SDL.h>
#include <cstdint>

// Slot 0 is never used and every brick a level loses takes the next slot;
// the count goes back to 0 with each level and each new game. So the slots
// from 1 must hold the largest field a level can have, 150 bricks, every
// cell between the side walls: the table is never full.
constexpr int debrisSlots = 300;
static_assert(debrisSlots - 1 >= largestLevelBricks, "the debris table cannot hold the largest level");

struct Debris {
    float x;
    float y;
    int32_t active;
};

// Slot 0 is never used: a level's destroyed bricks take slots 1, 2, 3 ...
extern Debris debrisTable[debrisSlots];

void RollBonus();
void UpdateBonusTimers();
void SpawnDebris(int32_t left, int32_t top);
void UpdateDebris(SDL_Surface* surface);
