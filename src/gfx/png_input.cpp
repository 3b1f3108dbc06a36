#include "gfx/png_input.h"

#include <SDL.h>
#include <algorithm>
#include <cstring>

// Makes the next n bytes (n at most a buffer) readable at input->data +
// input->offset - input->bufferStart, or returns 0 with the reason set.
static int Fill(PngInput* input, size_t n)
{
    if (n > input->size - input->offset) {
        SDL_SetError("unexpected end of file");
        return 0;
    }
    if (input->file == nullptr || input->offset + n <= input->bufferEnd)
        return 1;
    // What is left of the buffer moves to its front, and the rest is read.
    const size_t kept = input->bufferEnd - input->offset;
    memmove(input->buffer, input->buffer + (input->offset - input->bufferStart), kept);
    input->bufferStart = input->offset;
    input->bufferEnd = input->offset + kept;
    while (input->bufferEnd < input->offset + n) {
        const size_t room =
            std::min(inputBufferBytes - (input->bufferEnd - input->bufferStart), input->size - input->bufferEnd);
        const long r = ReadGameFile(input->file, input->buffer + (input->bufferEnd - input->bufferStart), room);
        if (r < 0)
            return 0;
        if (r == 0) {
            SDL_SetError("the file shrank while it was read");
            return 0;
        }
        input->bufferEnd += static_cast<size_t>(r);
    }
    return 1;
}

// The next n bytes (n at most a buffer), taken; null with the reason set.
const png_byte* Take(PngInput* input, size_t n)
{
    if (!Fill(input, n))
        return nullptr;
    const png_byte* bytes = input->data + (input->offset - input->bufferStart);
    input->offset += n;
    return bytes;
}

// The next n bytes, copied out; 0 with the reason set.
int ReadInput(PngInput* input, png_byte* out, size_t n)
{
    while (n > 0) {
        const size_t piece = std::min(n, inputBufferBytes);
        const png_byte* bytes = Take(input, piece);
        if (bytes == nullptr)
            return 0;
        memcpy(out, bytes, piece);
        out += piece;
        n -= piece;
    }
    return 1;
}

PngInput MemoryInput(const void* data, size_t size)
{
    return { static_cast<const png_byte*>(data), nullptr, size, 0, 0, size, nullptr };
}

PngInput FileInput(const GameFile* file, size_t size, png_byte* buffer)
{
    return { buffer, file, size, 0, 0, 0, buffer };
}
