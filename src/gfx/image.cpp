#include "gfx/image.h"

#include <SDL_image.h>
#include <png.h>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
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

// No image of the game comes near this; anything larger is not one of them,
// and reading it whole would only cost time and memory.
constexpr off_t maxImageFileBytes = 64L << 20;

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

// The header chunk's data, after the signature and the chunk's length and
// type: width, height, bit depth, colour type and three bytes more. NULL
// when the file does not start with one; libpng then names the fault.
static const png_byte* HeaderFields(const png_byte* data, size_t size)
{
    if (size < 8 + 8 + 13 || memcmp(data + 12, "IHDR", 4) != 0)
        return nullptr;
    return data + 16;
}

// The first chunk must be the header; its sides are judged here, before
// libpng or SDL_image allocate or decode a single row.
static int CheckImageSize(const png_byte* data, size_t size)
{
    const png_byte* header = HeaderFields(data, size);
    if (header == nullptr)
        return 1;
    const png_uint_32 width = png_get_uint_32(header);
    const png_uint_32 height = png_get_uint_32(header + 4);
    if (width > maxImageSide || height > maxImageSide ||
        static_cast<unsigned long long>(width) * height > maxImagePixels) {
        SDL_SetError("%lux%lu pixels is too large (at most %lu a side and %lu in all)",
                     static_cast<unsigned long>(width), static_cast<unsigned long>(height),
                     static_cast<unsigned long>(maxImageSide), maxImagePixels);
        return 0;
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
    if (!CheckImageSize(static_cast<const png_byte*>(data), size))
        return 0;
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

static SDL_Surface* DecodePng(const void* data, size_t size)
{
    SDL_RWops* stream = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (stream == nullptr)
        return nullptr;
    static char pngType[] = "PNG";
    return IMG_LoadTyped_RW(stream, 1, pngType);
}

// SDL_image turns a grey PNG whose tRNS chunk names one transparent grey
// into grey-and-alpha pixels on a 16-bit surface whose masks say RGB 5-6-5:
// wrong colours on little-endian machines and "Out of memory" on big-endian
// ones. Without the chunk it makes what it makes of every grey PNG, 8 bits
// a pixel over a palette of the 256 greys, with each value scaled to 8 bits;
// the transparent grey, scaled the same way, is then the colour key. Finds
// that chunk (the lengths have been checked) and the key it stands for, or
// -1 for none: another colour type, no tRNS, or a grey beyond the depth,
// which libpng ignores too.
static long GreyTransparentChunk(const png_byte* data, size_t size, size_t* chunkOffset)
{
    const png_byte* header = HeaderFields(data, size);
    if (header == nullptr || header[9] != PNG_COLOR_TYPE_GRAY)
        return -1;
    const int depth = header[8];
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16)
        return -1;
    size_t offset = 8;
    while (size - offset >= 12) {
        const png_byte* chunk = data + offset;
        const size_t length = static_cast<size_t>(png_get_uint_32(chunk));
        if (memcmp(chunk + 4, "IDAT", 4) == 0 || memcmp(chunk + 4, "IEND", 4) == 0)
            return -1;
        if (memcmp(chunk + 4, "tRNS", 4) == 0) {
            const unsigned grey = static_cast<unsigned>(chunk[8] << 8 | chunk[9]);
            const unsigned top = (1u << depth) - 1;
            if (length != 2 || grey > top)
                return -1;
            *chunkOffset = offset;
            return depth == 16 ? grey >> 8 : grey * 255 / top;
        }
        offset += 12 + length;
    }
    return -1;
}

SDL_Surface* ImageLoadFromMemory(const void* data, size_t size)
{
    if (size > INT_MAX) {
        SDL_SetError("file too large");
        return nullptr;
    }
    if (!ImageCheckPng(data, size))
        return nullptr;
    const png_byte* bytes = static_cast<const png_byte*>(data);
    size_t chunk = 0;
    const long key = GreyTransparentChunk(bytes, size, &chunk);
    if (key < 0)
        return DecodePng(data, size);
    std::vector<png_byte> withoutKey(bytes, bytes + chunk);
    withoutKey.insert(withoutKey.end(), bytes + chunk + 12 + 2, bytes + size);
    SDL_Surface* image = DecodePng(withoutKey.data(), withoutKey.size());
    if (image != nullptr && image->format->BitsPerPixel == 8)
        SDL_SetColorKey(image, SDL_SRCCOLORKEY, static_cast<Uint32>(key));
    return image;
}

// Only a regular file is read: a FIFO would block the open for ever and a
// device such as /dev/zero never ends. The open does not wait (a FIFO
// without a writer), and the type and size are taken from the descriptor,
// so a name swapped between a check and the open cannot fool it.
SDL_Surface* ImageLoad(const char* path)
{
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        SDL_SetError("%s", strerror(errno));
        return nullptr;
    }
    struct stat about;
    if (fstat(fd, &about) != 0) {
        SDL_SetError("%s", strerror(errno));
        close(fd);
        return nullptr;
    }
    if (!S_ISREG(about.st_mode)) {
        SDL_SetError("not a regular file");
        close(fd);
        return nullptr;
    }
    if (about.st_size > maxImageFileBytes) {
        SDL_SetError("file too large (%lld bytes, at most %lld)", static_cast<long long>(about.st_size),
                     static_cast<long long>(maxImageFileBytes));
        close(fd);
        return nullptr;
    }
    // One byte more than fstat counted tells a file that grew meanwhile.
    std::vector<unsigned char> bytes(static_cast<size_t>(about.st_size) + 1);
    size_t got = 0;
    int readError = 0;
    while (got < bytes.size()) {
        ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            readError = n < 0 ? errno : 0;
            break;
        }
        got += static_cast<size_t>(n);
    }
    close(fd);
    if (readError != 0) {
        SDL_SetError("%s", strerror(readError));
        return nullptr;
    }
    if (got == bytes.size()) {
        SDL_SetError("the file grew while it was read");
        return nullptr;
    }
    return ImageLoadFromMemory(bytes.data(), got);
}
