// The bonus rolls' random numbers: the sequence of glibc's rand() (its
// additive-feedback generator, TYPE_3), whatever the C library, so a build
// on musl, on another system or in WebAssembly rolls the same bonuses.
#pragma once

// The next number, 0 to 2147483647. Never seeded, it starts as glibc's
// rand() does, as if seeded with 1.
int GameRand();

// Restarts the sequence as glibc's srand(seed) does (0 counts as 1).
void GameSrand(unsigned seed);
