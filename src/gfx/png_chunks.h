// The chunk walk: a PNG's chunks read one after another, each CRC checked,
// and what the game's images use of them kept for the decoders, with every
// size judged before the bytes behind it are read or inflated.
#pragma once
#include "gfx/png_input.h"

#include <png.h>
#include <cstddef>
#include <vector>

// The game's images are at most 1111 pixels wide and 640x400 in area. A
// PNG of a few hundred bytes can declare 16000x16000 zero pixels, which
// take half a minute and gigabytes to decode twice (our check, then
// SDL_image), so the header is measured before anything is decoded. Four
// times the largest image in area, decoded in a fraction of a second on a
// slow machine and 4 MB as a 32-bit surface, leaves room for bigger art;
// a side of 4096 still allows a font strip four times as wide as ours.
constexpr png_uint_32 maxImageSide = 4096;
constexpr unsigned long maxImagePixels = 1UL << 20;

// What the decoders are given: the file with only the chunks the game's
// images use, and the colour key that stands for a grey image's tRNS chunk.
struct KeptChunks {
    std::vector<png_byte> bytes;
    long greyKey;   // -1 for none
    long exactGrey; // a 16-bit image's transparent grey as the file has it; -1 for none
};

// Text, profiles, timestamps, animation frames and unknown ancillary chunks
// change nothing in the game's pictures, yet libpng would inflate the
// compressed ones and check them all twice (here, then in SDL_image). The
// copy keeps the critical chunks, which libpng judges, and the first tRNS
// chunk before the image data when it means something; for a grey image it
// becomes the key instead. Every chunk's CRC is checked on the way, the
// dropped ones' too, so a damaged file is refused whatever part is damaged.
// The image data must be one run of IDAT chunks, as the format has it, and
// no longer than the header's image can need (MaxImageDataStream).
//
// libpng allocates and clears a buffer of a chunk's declared length before
// it reads the data, so one damaged length would make a file of a few bytes
// cost up to 2 GB and many seconds before the short read is noticed: every
// chunk up to IEND must fit in the bytes there are before it is read.
int KeepWhatTheGameUses(PngInput* input, KeptChunks* kept);

// Inflates the kept copy's image data no further than its header can need;
// 0 with the reason set when it would go further.
int CheckImageDataSize(const png_byte* data, size_t size);
