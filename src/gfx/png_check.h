// The libpng check: the bytes the decoders will be given, decoded by libpng
// from the signature to IEND before SDL_image sees them, so a damaged file
// is refused at once instead of being handed to a decoder that can spin on
// it for ever (SDL_image 1.2 does not tell libpng about a short read, and
// libpng then re-reads a stale chunk header endlessly).
#pragma once
#include "gfx/grey_key.h"

#include <png.h>
#include <cstddef>

// 1 when libpng decodes the bytes whole without an error or a warning;
// otherwise 0 with libpng's words in SDL_GetError(). A 16-bit grey image
// with a transparent grey (scan->exactGrey) is noted in scan as it is
// decoded.
int CheckWithLibpng(const png_byte* data, size_t size, GreyScan* scan);
