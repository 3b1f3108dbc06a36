// Where a PNG's bytes come from, for the chunk walk.
#pragma once
#include "platform.h"

#include <png.h>
#include <cstddef>

// Where a PNG's bytes come from: memory, or a file read through a buffer
// as it is walked, so that the chunks which are dropped never take more
// memory than the buffer, and a file of millions of tiny chunks costs a
// read a buffer, not two a chunk. A file is a game file (platform.h).
constexpr size_t inputBufferBytes = 1 << 16;

struct PngInput {
    const png_byte* data; // all the bytes from memory; for a file, its buffer
    const GameFile* file; // null for memory
    size_t size;          // all there is
    size_t offset;        // of the next byte taken
    size_t bufferStart;   // for a file: data holds its bytes [bufferStart, bufferEnd)
    size_t bufferEnd;
    png_byte* buffer;
};

// All of size bytes in memory.
PngInput MemoryInput(const void* data, size_t size);
// An open regular file of size bytes, read into buffer (inputBufferBytes).
PngInput FileInput(const GameFile* file, size_t size, png_byte* buffer);

// The next n bytes (n at most a buffer), taken; null with the reason set.
const png_byte* Take(PngInput* input, size_t n);

// The next n bytes, copied out; 0 with the reason set.
int ReadInput(PngInput* input, png_byte* out, size_t n);
