#include "gfx/image.h"

#include <SDL_image.h>
#include <png.h>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

// Larger images cannot become SDL 1.2 surfaces anyway (the pitch is 16 bits),
// and the limit keeps a damaged header from making the check decode for ages.
constexpr png_uint_32 maxImageSide = 16384;

struct PngSource {
    const png_byte* data;
    size_t size;
    size_t offset;
    char message[160];
};

static void PngReadFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->size - source->offset)
        png_error(png, "unexpected end of file");
    memcpy(out, source->data + source->offset, length);
    source->offset += length;
}

static void PngError(png_structp png, png_const_charp message)
{
    PngSource* source = static_cast<PngSource*>(png_get_error_ptr(png));
    snprintf(source->message, sizeof source->message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are about files libpng accepts; the game has nothing to add.
static void PngWarning(png_structp, png_const_charp) {}

// Decodes every row into one scratch row and reads on to IEND, so that a
// file which is cut short, has a bad CRC or damaged image data is caught
// here. No C++ object with a destructor lives across the setjmp.
static int CheckPng(PngSource* source, png_bytep* row)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, source, PngError, PngWarning);
    if (png == nullptr) {
        snprintf(source->message, sizeof source->message, "out of memory");
        return 0;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_free(png, *row);
        *row = nullptr;
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return 0;
    }
    png_set_read_fn(png, source, PngReadFromMemory);
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    png_set_user_limits(png, maxImageSide, maxImageSide);

    png_read_info(png, info);
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    *row = static_cast<png_bytep>(png_malloc(png, png_get_rowbytes(png, info)));
    png_uint_32 height = png_get_image_height(png, info);
    for (int pass = 0; pass < passes; pass++)
        for (png_uint_32 y = 0; y < height; y++)
            png_read_row(png, *row, nullptr);
    png_read_end(png, nullptr);

    png_free(png, *row);
    *row = nullptr;
    png_destroy_read_struct(&png, &info, nullptr);
    return 1;
}

// libpng allocates and clears a buffer of the declared length before it
// reads an ancillary chunk's data, so one damaged length makes a file of a
// few bytes cost up to 2 GB and many seconds before the short read is
// noticed. Every chunk up to IEND must fit in the bytes there are.
static int CheckChunkLengths(const png_byte* data, size_t size)
{
    size_t offset = 8;
    while (size - offset >= 8) {
        const png_byte* header = data + offset;
        const size_t length = static_cast<size_t>(png_get_uint_32(header));
        if (length > size - offset - 8 || size - offset - 8 - length < 4) {
            // The name as libpng would print it: letters only.
            char name[5] = "????";
            for (int i = 0; i < 4; i++)
                if (isalpha(header[4 + i]))
                    name[i] = static_cast<char>(header[4 + i]);
            SDL_SetError("%s: chunk of %lu bytes runs past the end of the file", name,
                         static_cast<unsigned long>(length));
            return 0;
        }
        if (memcmp(header + 4, "IEND", 4) == 0)
            break;
        offset += 12 + length;
    }
    return 1;
}

int ImageCheckPng(const void* data, size_t size)
{
    static const png_byte signature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    if (size < sizeof signature || memcmp(data, signature, sizeof signature) != 0) {
        SDL_SetError("not a PNG file");
        return 0;
    }
    if (!CheckChunkLengths(static_cast<const png_byte*>(data), size))
        return 0;
    PngSource source = { static_cast<const png_byte*>(data), size, 0, "" };
    png_bytep row = nullptr;
    if (!CheckPng(&source, &row)) {
        SDL_SetError("%s", source.message);
        return 0;
    }
    return 1;
}

SDL_Surface* ImageLoadFromMemory(const void* data, size_t size)
{
    if (size > INT_MAX) {
        SDL_SetError("file too large");
        return nullptr;
    }
    if (!ImageCheckPng(data, size))
        return nullptr;
    SDL_RWops* stream = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (stream == nullptr)
        return nullptr;
    static char pngType[] = "PNG";
    return IMG_LoadTyped_RW(stream, 1, pngType);
}

SDL_Surface* ImageLoad(const char* path)
{
    FILE* file = fopen(path, "rb");
    if (file == nullptr) {
        SDL_SetError("%s", strerror(errno));
        return nullptr;
    }
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    int readError = ferror(file) ? errno : 0;
    fclose(file);
    if (readError != 0) {
        SDL_SetError("%s", strerror(readError));
        return nullptr;
    }
    return ImageLoadFromMemory(bytes.data(), bytes.size());
}
