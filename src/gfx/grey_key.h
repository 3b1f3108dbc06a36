// The colour key of a grey image. SDL_image decodes a grey PNG to 8-bit
// greys over a palette, so the transparent grey its tRNS chunk names
// becomes a colour key on that surface, and for a 16-bit image the key is
// made exact from what the libpng check saw of the 16-bit samples.
#pragma once
#include <SDL.h>
#include <png.h>

#include <cstddef>
#include <vector>

// A 16-bit grey image reaches SDL_image's surface as 8-bit greys, so a key
// there would make 0x8000 to 0x80ff transparent for a transparent grey of
// 0x8000. The check's decoding, which sees the 16-bit samples, notes which
// pixels are that grey exactly and which 8-bit greys the others become.
struct GreyScan {
    long exactGrey;              // -1: nothing to note
    std::vector<png_byte> isKey; // a byte a pixel, row by row
    bool levelUsed[256];         // by the pixels that are not the key
};

// Notes one decoded row of a 16-bit grey image (the rows of pass, for an
// interlaced one).
void ScanGreyRow(GreyScan* scan, const png_byte* row, png_uint_32 width, png_uint_32 y, int pass, bool interlaced);

// SDL_image turns a grey PNG whose tRNS chunk names one transparent grey
// into grey-and-alpha pixels on a 16-bit surface whose masks say RGB 5-6-5:
// wrong colours on little-endian machines and "Out of memory" on big-endian
// ones. Without the chunk it makes what it makes of every grey PNG, 8 bits
// a pixel over a palette of the 256 greys, with each value scaled to 8 bits;
// the transparent grey, scaled the same way, is then the colour key. -1
// when the chunk names no grey of the image's depth: such a chunk means
// nothing, and libpng would only warn and keep it.
long GreyKey(const png_byte* data, size_t length, unsigned depth);

// The key of a 16-bit grey image on SDL_image's 8-bit surface: the 8-bit
// grey of the transparent one when no other pixel becomes that grey, as
// is usual. Otherwise the transparent pixels are moved to the nearest grey
// no pixel uses, which becomes the key; their colour shows only if the key
// is replaced. -1 for no key (no pixel is the transparent grey), -2 when
// every grey is taken, with the reason set.
long ExactGreyKey(SDL_Surface* image, const GreyScan* scan, long greyKey);
