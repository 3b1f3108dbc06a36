// PNG images as SDL_image 1.2 loads them: 16-bit channels stripped to 8,
// small depths unpacked to a byte, grey expanded, paletted images kept
// paletted with one fully transparent index as the colour key, a single
// transparent colour of an RGB or grey image as the key, and more
// transparency than that as an alpha channel.
#include "SDL_image.h"

#include <png.h>
#include <csetjmp>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

struct PngInput {
    const png_byte* data;
    size_t size;
    size_t offset;
};

// libpng's read callback, reading from the buffered bytes. The check compares against the bytes
// left, so it cannot wrap, because offset never passes size. A short read raises png_error, which
// ends in Fail.
void ReadFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    PngInput* input = static_cast<PngInput*>(png_get_io_ptr(png));
    if (length > input->size - input->offset)
        png_error(png, "unexpected end of file");
    memcpy(out, input->data + input->offset, length);
    input->offset += length;
}

// libpng's warnings are dropped; only errors stop the decoding.
void Warn(png_structp, png_const_charp) {}

// Returns to the setjmp in DecodePng, which sets the error and frees everything.
void Fail(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// The decoding proper; the surface, or null with the reason set.
SDL_Surface* DecodePng(const std::vector<png_byte>& bytes)
{
    PngInput input = { bytes.data(), bytes.size(), 0 };
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Warn);
    if (png == nullptr) {
        SDL_SetError("Couldn't allocate memory for PNG file or incompatible PNG dll");
        return nullptr;
    }
    png_infop info = png_create_info_struct(png);
    // Volatile: set between setjmp and a longjmp that returns to it.
    SDL_Surface* volatile surface = nullptr;
    std::vector<png_bytep> rows;
    // setjmp returns nonzero when any later libpng failure jumps back here. That path frees the
    // surface if one was already made, and rows, declared above, is still valid. When info is
    // null, the || skips setjmp and this cleanup runs at once.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        SDL_SetError("Error reading the PNG file.");
        SDL_FreeSurface(surface);
        png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
        return nullptr;
    }
    png_set_read_fn(png, &input, ReadFromMemory);
    png_read_info(png, info);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    // 16-bit channels become 8 bits, depths of 1, 2 or 4 are unpacked to one byte a pixel, and
    // grey below 8 bits is scaled up to 8.
    png_set_strip_16(png);
    png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_GRAY)
        png_set_expand(png);

    int key = -1;
    png_color_16p transparent = nullptr;
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_bytep alphas = nullptr;
        int alphaCount = 0;
        png_get_tRNS(png, info, &alphas, &alphaCount, &transparent);
        if (colorType == PNG_COLOR_TYPE_PALETTE) {
            int found = -1;
            int i = 0;
            // The palette keeps a key only if tRNS marks at most one entry fully transparent and
            // every other listed entry opaque. Alphas {255, 0, 255} give key 1. Alphas {0, 128} or
            // {0, 0} stop the loop early, so the image is expanded to RGBA instead.
            for (; i < alphaCount; i++) {
                if (alphas[i] == 0) {
                    if (found >= 0)
                        break;
                    found = i;
                } else if (alphas[i] != 255) {
                    break;
                }
            }
            if (i == alphaCount)
                key = found;
            else
                png_set_expand(png);
        } else {
            // For RGB or grey, tRNS names one colour. Setting key to 0 only marks that a key
            // exists; the real pixel is mapped from transparent once the surface exists.
            key = 0;
        }
    }
    if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Re-reads the header so bitDepth, colorType and channels describe the pixels after the
    // transforms.
    png_read_update_info(png, info);
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);

    int channels = png_get_channels(png, info);
    Uint32 rmask = 0;
    Uint32 gmask = 0;
    Uint32 bmask = 0;
    Uint32 amask = 0;
    // The masks put the channels in memory order R, G, B and then A, which is the order libpng
    // writes them.
    if (colorType != PNG_COLOR_TYPE_PALETTE) {
        if (SDL_BYTEORDER == SDL_LIL_ENDIAN) {
            rmask = 0x000000FF;
            gmask = 0x0000FF00;
            bmask = 0x00FF0000;
            amask = channels == 4 ? 0xFF000000 : 0;
        } else {
            int shift = channels == 4 ? 0 : 8;
            rmask = 0xFF000000 >> shift;
            gmask = 0x00FF0000 >> shift;
            bmask = 0x0000FF00 >> shift;
            amask = 0x000000FF >> shift;
        }
    }
    // The depth follows from the transformed image: 8 × 1 = 8 for palette or grey, 8 × 3 = 24 for
    // RGB, 8 × 4 = 32 with alpha.
    surface = SDL_CreateRGBSurface(SDL_SWSURFACE, static_cast<int>(width), static_cast<int>(height),
                                   bitDepth * channels, rmask, gmask, bmask, amask);
    if (surface == nullptr) {
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }
    if (key != -1) {
        Uint32 keyPixel = static_cast<Uint32>(key);
        if (colorType != PNG_COLOR_TYPE_PALETTE)
            keyPixel = SDL_MapRGB(surface->format, static_cast<Uint8>(transparent->red),
                                  static_cast<Uint8>(transparent->green), static_cast<Uint8>(transparent->blue));
        SDL_SetColorKey(surface, SDL_SRCCOLORKEY, keyPixel);
    }

    // Each row pointer aims into the surface at its pitch, so libpng decodes straight into the
    // pixels.
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; y++)
        rows[y] = static_cast<png_bytep>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
    png_read_image(png, rows.data());

    // SDL 1.2 keeps only the image's own entries in the palette.
    SDL_Palette* palette = surface->format->palette;
    if (palette != nullptr) {
        int count = 0;
        // Grey, now 8 bits, lands on an 8-bit paletted surface, which gets a 256-step ramp from
        // black to white.
        if (colorType == PNG_COLOR_TYPE_GRAY) {
            for (; count < 256; count++)
                palette->colors[count] =
                    SDL_Color{ static_cast<Uint8>(count), static_cast<Uint8>(count), static_cast<Uint8>(count), 255 };
        } else {
            png_colorp entries = nullptr;
            png_get_PLTE(png, info, &entries, &count);
            for (int i = 0; i < count; i++)
                palette->colors[i] = SDL_Color{ entries[i].red, entries[i].green, entries[i].blue, 255 };
        }
        // With no PLTE entries, the palette keeps the size it was created with.
        if (count > 0)
            palette->ncolors = count;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return surface;
}

} // namespace

SDL_Surface* IMG_LoadTyped_RW(SDL_RWops* source, int freeSource, const char* type)
{
    if (source == nullptr) {
        SDL_SetError("Passed a NULL data source");
        return nullptr;
    }
    std::vector<png_byte> bytes;
    png_byte chunk[4096];
    size_t got = 0;
    // Reads the whole source in 4096-byte chunks until a read yields nothing.
    while ((got = SDL_RWread(source, chunk, 1, sizeof chunk)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    if (freeSource)
        SDL_RWclose(source);
    static const png_byte signature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    // A null type is judged by the 8-byte signature alone. Any named type other than PNG, in any
    // case, is refused.
    if ((type != nullptr && strcasecmp(type, "PNG") != 0) || bytes.size() < 8 ||
        memcmp(bytes.data(), signature, 8) != 0) {
        SDL_SetError("Unsupported image format");
        return nullptr;
    }
    return DecodePng(bytes);
}
