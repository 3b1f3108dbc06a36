/*
 * Converts an SDL surface of any pixel depth into a packed buffer of three bytes per pixel, then
 * writes that buffer with libpng's simplified write API. The surface is locked only while its
 * pixels are read.
 */
#include "png_writer.h"

#include <png.h>
#include <cstddef>
#include <vector>

bool SavePng(SDL_Surface* surface, const char* path)
{
    // The buffer holds width times height times three bytes and no alpha; the sizes are multiplied
    // as size_t.
    std::vector<Uint8> rgb(static_cast<size_t>(surface->w) * surface->h * 3);
    if (SDL_MUSTLOCK(surface))
        SDL_LockSurface(surface);
    int bpp = surface->format->BytesPerPixel;
    for (int y = 0; y < surface->h; y++) {
        const Uint8* row = static_cast<const Uint8*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch;
        for (int x = 0; x < surface->w; x++) {
            Uint32 pixel = 0;
            const Uint8* p = row + static_cast<ptrdiff_t>(x) * bpp;
            switch (bpp) {
            case 1:
                pixel = *p;
                break;
            case 2:
                pixel = *reinterpret_cast<const Uint16*>(p);
                break;
            case 3:
                // In the machine's byte order, as SDL stores it.
                if (SDL_BYTEORDER == SDL_LIL_ENDIAN)
                    pixel = static_cast<Uint32>(p[0] | p[1] << 8 | p[2] << 16);
                else
                    pixel = static_cast<Uint32>(p[0] << 16 | p[1] << 8 | p[2]);
                break;
            // Every depth other than 1, 2 or 3 bytes is read as a 32-bit pixel.
            default:
                pixel = *reinterpret_cast<const Uint32*>(p);
                break;
            }
            Uint8* out = &rgb[(static_cast<size_t>(y) * surface->w + x) * 3];
            // SDL_GetRGB maps the raw value through the surface's format, including its palette at
            // 8 bits.
            SDL_GetRGB(pixel, surface->format, &out[0], &out[1], &out[2]);
        }
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(surface->w);
    image.height = static_cast<png_uint_32>(surface->h);
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 lets libpng take packed rows of width times three bytes.
    return png_image_write_to_file(&image, path, 0, rgb.data(), 0, nullptr) != 0;
}
