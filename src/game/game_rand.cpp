#include "game/game_rand.h"

#include <cstdint>

namespace {

// glibc's TYPE_3: 31 words, the second tap 3 words ahead of the first.
constexpr int degree = 31;
constexpr int separation = 3;

struct RandState {
    int32_t table[degree];
    int front;
    int rear;
    bool seeded;
};

RandState randState = {};

uint32_t Step()
{
    // The sum wraps modulo 2^32, as glibc adds the words as unsigned.
    uint32_t sum = static_cast<uint32_t>(randState.table[randState.front]) +
                   static_cast<uint32_t>(randState.table[randState.rear]);
    randState.table[randState.front] = static_cast<int32_t>(sum);
    randState.front = (randState.front + 1) % degree;
    randState.rear = (randState.rear + 1) % degree;
    // The lowest bit is the least random one.
    return sum >> 1;
}

} // namespace

void GameSrand(unsigned seed)
{
    if (seed == 0)
        seed = 1;
    int32_t word = static_cast<int32_t>(seed);
    randState.table[0] = word;
    for (int i = 1; i < degree; i++) {
        // 16807 * word mod (2^31 - 1), without overflowing 31 bits.
        int64_t hi = word / 127773;
        int64_t lo = word % 127773;
        word = static_cast<int32_t>(16807 * lo - 2836 * hi);
        if (word < 0)
            word += 2147483647;
        randState.table[i] = word;
    }
    randState.front = separation;
    randState.rear = 0;
    randState.seeded = true;
    // The first 310 numbers are thrown away, as glibc does.
    for (int i = 0; i < degree * 10; i++)
        Step();
}

int GameRand()
{
    if (!randState.seeded)
        GameSrand(1);
    return static_cast<int>(Step());
}
