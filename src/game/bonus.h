// Random bonuses (the wall, +10, +20) and the bricks that fall away.
#pragma once
#include <SDL.h>
#include <cstdint>

constexpr int debrisSlots = 300;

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
