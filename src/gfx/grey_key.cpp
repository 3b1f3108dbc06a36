#include "gfx/grey_key.h"
#include "gfx/png_format.h"

#include <algorithm>

void ScanGreyRow(GreyScan* scan, const png_byte* row, png_uint_32 width, png_uint_32 y, int pass, bool interlaced)
{
    if (interlaced && !PNG_ROW_IN_INTERLACE_PASS(y, pass))
        return;
    for (png_uint_32 x = 0; x < width; x++) {
        if (interlaced && !PNG_COL_IN_INTERLACE_PASS(x, pass))
            continue;
        const unsigned grey = png_get_uint_16(row + 2 * static_cast<size_t>(x));
        if (grey == static_cast<unsigned long>(scan->exactGrey))
            scan->isKey[static_cast<size_t>(y) * width + x] = 1;
        else
            scan->levelUsed[grey >> 8] = true;
    }
}

// SDL_image turns a grey PNG whose tRNS chunk names one transparent grey
// into grey-and-alpha pixels on a 16-bit surface whose masks say RGB 5-6-5:
// wrong colours on little-endian machines and "Out of memory" on big-endian
// ones. Without the chunk it makes what it makes of every grey PNG, 8 bits
// a pixel over a palette of the 256 greys, with each value scaled to 8 bits;
// the transparent grey, scaled the same way, is then the colour key. -1
// when the chunk names no grey of the image's depth: such a chunk means
// nothing, and libpng would only warn and keep it.
long GreyKey(const png_byte* data, size_t length, unsigned depth)
{
    if (length != 2 || !ValidDepth(depth))
        return -1;
    const unsigned grey = png_get_uint_16(data);
    const unsigned top = (1u << depth) - 1;
    if (grey > top)
        return -1;
    return depth == 16 ? grey >> 8 : grey * 255 / top;
}

// The key of a 16-bit grey image on SDL_image's 8-bit surface: the 8-bit
// grey of the transparent one when no other pixel becomes that grey, as
// is usual. Otherwise the transparent pixels are moved to the nearest grey
// no pixel uses, which becomes the key; their colour shows only if the key
// is replaced. -1 for no key (no pixel is the transparent grey), -2 when
// every grey is taken, with the reason set.
long ExactGreyKey(SDL_Surface* image, const GreyScan* scan, long greyKey)
{
    if (!scan->levelUsed[greyKey])
        return greyKey;
    if (std::find(scan->isKey.begin(), scan->isKey.end(), 1) == scan->isKey.end())
        return -1;
    long spare = -1;
    for (long distance = 1; distance < 256 && spare < 0; distance++) {
        if (greyKey - distance >= 0 && !scan->levelUsed[greyKey - distance])
            spare = greyKey - distance;
        else if (greyKey + distance < 256 && !scan->levelUsed[greyKey + distance])
            spare = greyKey + distance;
    }
    if (spare < 0) {
        SDL_SetError("tRNS: the transparent grey 0x%04lx cannot be told from the others at 8 bits: the image "
                     "uses every grey",
                     static_cast<unsigned long>(scan->exactGrey));
        return -2;
    }
    if (SDL_LockSurface(image) != 0)
        return -2;
    for (int y = 0; y < image->h; y++) {
        Uint8* pixels = static_cast<Uint8*>(image->pixels) + static_cast<size_t>(y) * image->pitch;
        for (int x = 0; x < image->w; x++)
            if (scan->isKey[static_cast<size_t>(y) * static_cast<size_t>(image->w) + static_cast<size_t>(x)])
                pixels[x] = static_cast<Uint8>(spare);
    }
    SDL_UnlockSurface(image);
    return spare;
}
