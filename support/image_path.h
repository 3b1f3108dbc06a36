// One input through everything the game does with an image: load it, blit
// it, and use a copy of it as a proportional font. The fuzz target and the
// corpus replay test both run exactly this, so what the fuzzer finds is
// replayed by the normal test suite.
#pragma once
#include <cstddef>
#include <cstdint>

struct ImagePathResult {
    int loaded; // 1 when the bytes became a surface
    int width;  // of the loaded image, else 0
    int height;
    char reason[256]; // why it was refused; empty when it loaded
};

// Needs no video mode: only software surfaces are made. Leaves the current
// font as it found it and frees everything it made.
ImagePathResult RunImagePath(const uint8_t* data, size_t size);
