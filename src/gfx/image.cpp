#include "gfx/image.h"

#include <SDL_image.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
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
    char warning[160];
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

// SDL_image's own libpng has the default handlers, which print warnings on
// stderr. Whatever makes ours warn would make that one print, so the first
// warning is kept and the file refused with it.
static void PngWarning(png_structp png, png_const_charp message)
{
    PngSource* source = static_cast<PngSource*>(png_get_error_ptr(png));
    if (source->warning[0] == '\0')
        snprintf(source->warning, sizeof source->warning, "%s", message);
}

// A 16-bit grey image reaches SDL_image's surface as 8-bit greys, so a key
// there would make 0x8000 to 0x80ff transparent for a transparent grey of
// 0x8000. The check's decoding, which sees the 16-bit samples, notes which
// pixels are that grey exactly and which 8-bit greys the others become.
struct GreyScan {
    long exactGrey;              // -1: nothing to note
    std::vector<png_byte> isKey; // a byte a pixel, row by row
    bool levelUsed[256];         // by the pixels that are not the key
};

static void ScanGreyRow(GreyScan* scan, const png_byte* row, png_uint_32 width, png_uint_32 y, int pass,
                        bool interlaced)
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

// Decodes every row into one scratch row and reads on to IEND, so that a
// file which is cut short, has a bad CRC or damaged image data is caught
// here. No C++ object with a destructor lives across the setjmp.
static int CheckPng(PngSource* source, png_bytep* row, GreyScan* scan)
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
    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    if (png_get_bit_depth(png, info) != 16 || png_get_color_type(png, info) != PNG_COLOR_TYPE_GRAY)
        scan->exactGrey = -1;
    if (scan->exactGrey >= 0)
        scan->isKey.assign(static_cast<size_t>(width) * height, 0);
    for (int pass = 0; pass < passes; pass++)
        for (png_uint_32 y = 0; y < height; y++) {
            png_read_row(png, *row, nullptr);
            if (scan->exactGrey >= 0)
                ScanGreyRow(scan, *row, width, y, pass, passes > 1);
        }
    png_read_end(png, nullptr);

    png_free(png, *row);
    *row = nullptr;
    png_destroy_read_struct(&png, &info, nullptr);
    return 1;
}

// A chunk's name as libpng would print it: letters only.
static void ChunkName(const png_byte* type, char name[5])
{
    for (int i = 0; i < 4; i++)
        name[i] = isalpha(type[i]) ? static_cast<char>(type[i]) : '?';
    name[4] = '\0';
}

// The header chunk's data, after the signature and the chunk's length and
// type: width, height, bit depth, colour type, compression, filter and
// interlace method. NULL when the file does not start with one; libpng then
// names the fault.
static const png_byte* HeaderFields(const png_byte* data, size_t size)
{
    if (size < 8 + 8 + 13 || memcmp(data + 12, "IHDR", 4) != 0)
        return nullptr;
    return data + 16;
}

// The first chunk must be the header; its sides are judged as soon as it
// is read, before libpng or SDL_image allocate or decode a single row.
static int CheckImageSize(const png_byte* header)
{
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

static bool ValidDepth(unsigned depth)
{
    return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
}

// The bytes of filtered rows that the header's size and format need, or 0
// when the header is not one libpng takes (libpng then names the fault).
// Interlaced images hold seven smaller images, each row with its filter byte.
static size_t ImageDataBytes(const png_byte* header)
{
    const unsigned long long width = png_get_uint_32(header);
    const unsigned long long height = png_get_uint_32(header + 4);
    const unsigned depth = header[8];
    unsigned channels = 0;
    switch (header[9]) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        channels = 1;
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        channels = 2;
        break;
    case PNG_COLOR_TYPE_RGB:
        channels = 3;
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        channels = 4;
        break;
    default:
        return 0;
    }
    if (!ValidDepth(depth))
        return 0;
    const unsigned long long bitsPerPixel = static_cast<unsigned long long>(channels) * depth;
    if (header[12] == PNG_INTERLACE_NONE)
        return static_cast<size_t>(height * (1 + (width * bitsPerPixel + 7) / 8));
    static const unsigned adam7[7][4] = { { 0, 0, 8, 8 }, { 4, 0, 8, 8 }, { 0, 4, 4, 8 }, { 2, 0, 4, 4 },
                                          { 0, 2, 2, 4 }, { 1, 0, 2, 2 }, { 0, 1, 1, 2 } };
    unsigned long long bytes = 0;
    for (const auto& pass : adam7) {
        const unsigned long long passWidth = width > pass[0] ? (width - pass[0] + pass[2] - 1) / pass[2] : 0;
        const unsigned long long passHeight = height > pass[1] ? (height - pass[1] + pass[3] - 1) / pass[3] : 0;
        if (passWidth != 0 && passHeight != 0)
            bytes += passHeight * (1 + (passWidth * bitsPerPixel + 7) / 8);
    }
    return static_cast<size_t>(bytes);
}

// Deflate never needs much more than the bytes it compresses: stored, or an
// eighth more at worst for an encoder that uses only the fixed codes, plus a
// flush and a new block after every row and the stream's own header and
// end. Image data beyond that is padding, such as millions of empty blocks,
// which would cost every inflate (ours, libpng's, SDL_image's) seconds for
// an image of a few pixels; it is refused before it is read. SIZE_MAX when
// the header is not one libpng takes.
static size_t MaxImageDataStream(const png_byte* header)
{
    const size_t needed = ImageDataBytes(header);
    if (needed == 0)
        return SIZE_MAX;
    // An interlaced image's seven passes have fewer than twice its rows.
    const size_t height = png_get_uint_32(header + 4);
    const size_t rows = header[12] == PNG_INTERLACE_NONE ? height : 2 * height + 7;
    return needed + needed / 8 + 64 * rows + 1024;
}

// A compressed stream a few megabytes long can inflate to gigabytes, which
// libpng and then SDL_image would each inflate to the end: seconds of work
// for an image of a few pixels. The image data is inflated here into a small
// scratch buffer, never past one byte more than the header can need, and a
// stream that reaches that byte is refused. Other damage is left to libpng,
// which names it.
static int CheckImageDataSize(const png_byte* data, size_t size)
{
    const png_byte* header = HeaderFields(data, size);
    if (header == nullptr)
        return 1;
    const size_t needed = ImageDataBytes(header);
    if (needed == 0)
        return 1;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        SDL_SetError("out of memory");
        return 0;
    }
    png_byte scratch[16384];
    size_t inflated = 0;
    int result = Z_OK;
    size_t offset = 8;
    while (result == Z_OK && size - offset >= 12) {
        const png_byte* chunk = data + offset;
        const size_t length = static_cast<size_t>(png_get_uint_32(chunk));
        offset += 12 + length;
        if (memcmp(chunk + 4, "IDAT", 4) != 0)
            continue;
        stream.next_in = const_cast<png_byte*>(chunk + 8);
        stream.avail_in = static_cast<uInt>(length);
        while (result == Z_OK && stream.avail_in > 0 && inflated <= needed) {
            stream.next_out = scratch;
            stream.avail_out = static_cast<uInt>(std::min(sizeof scratch, needed + 1 - inflated));
            result = inflate(&stream, Z_NO_FLUSH);
            inflated += static_cast<size_t>(stream.next_out - scratch);
        }
        if (inflated > needed)
            break;
    }
    inflateEnd(&stream);
    if (inflated > needed) {
        SDL_SetError("IDAT: image data inflates past the %lu bytes a %lux%lu image needs",
                     static_cast<unsigned long>(needed), static_cast<unsigned long>(png_get_uint_32(header)),
                     static_cast<unsigned long>(png_get_uint_32(header + 4)));
        return 0;
    }
    return 1;
}

// What the decoders are given: the file with only the chunks the game's
// images use, and the colour key that stands for a grey image's tRNS chunk.
struct KeptChunks {
    std::vector<png_byte> bytes;
    long greyKey;   // -1 for none
    long exactGrey; // a 16-bit image's transparent grey as the file has it; -1 for none
};

// SDL_image turns a grey PNG whose tRNS chunk names one transparent grey
// into grey-and-alpha pixels on a 16-bit surface whose masks say RGB 5-6-5:
// wrong colours on little-endian machines and "Out of memory" on big-endian
// ones. Without the chunk it makes what it makes of every grey PNG, 8 bits
// a pixel over a palette of the 256 greys, with each value scaled to 8 bits;
// the transparent grey, scaled the same way, is then the colour key. -1
// when the chunk names no grey of the image's depth: such a chunk means
// nothing, and libpng would only warn and keep it.
static long GreyKey(const png_byte* data, size_t length, unsigned depth)
{
    if (length != 2 || !ValidDepth(depth))
        return -1;
    const unsigned grey = png_get_uint_16(data);
    const unsigned top = (1u << depth) - 1;
    if (grey > top)
        return -1;
    return depth == 16 ? grey >> 8 : grey * 255 / top;
}

// Whether a colour image's tRNS chunk is one libpng takes as it is: a
// palette's alphas, no more than there are colours; one colour whose
// samples fit the depth. Any other is ignored by libpng, with a warning.
static bool UsableColourTransparency(const png_byte* data, size_t length, unsigned colourType, unsigned depth,
                                     size_t paletteLength)
{
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        return length >= 1 && length <= paletteLength / 3;
    if (colourType != PNG_COLOR_TYPE_RGB || length != 6 || !ValidDepth(depth))
        return false;
    for (size_t i = 0; i < 6; i += 2)
        if (png_get_uint_16(data + i) > (1u << depth) - 1)
            return false;
    return true;
}

// Where a PNG's bytes come from: memory, or a file read through a buffer
// as it is walked, so that the chunks which are dropped never take more
// memory than the buffer, and a file of millions of tiny chunks costs a
// read() a buffer, not two a chunk.
constexpr size_t inputBufferBytes = 1 << 16;

struct PngInput {
    const png_byte* data; // all the bytes from memory; for a file, its buffer
    int fd;               // -1 for memory
    size_t size;          // all there is
    size_t offset;        // of the next byte taken
    size_t bufferStart;   // for a file: data holds its bytes [bufferStart, bufferEnd)
    size_t bufferEnd;
    png_byte* buffer;
};

// Makes the next n bytes (n at most a buffer) readable at input->data +
// input->offset - input->bufferStart, or returns 0 with the reason set.
static int Fill(PngInput* input, size_t n)
{
    if (n > input->size - input->offset) {
        SDL_SetError("unexpected end of file");
        return 0;
    }
    if (input->fd < 0 || input->offset + n <= input->bufferEnd)
        return 1;
    // What is left of the buffer moves to its front, and the rest is read.
    const size_t kept = input->bufferEnd - input->offset;
    memmove(input->buffer, input->buffer + (input->offset - input->bufferStart), kept);
    input->bufferStart = input->offset;
    input->bufferEnd = input->offset + kept;
    while (input->bufferEnd < input->offset + n) {
        const size_t room =
            std::min(inputBufferBytes - (input->bufferEnd - input->bufferStart), input->size - input->bufferEnd);
        ssize_t r = read(input->fd, input->buffer + (input->bufferEnd - input->bufferStart), room);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            SDL_SetError("%s", strerror(errno));
            return 0;
        }
        if (r == 0) {
            SDL_SetError("the file shrank while it was read");
            return 0;
        }
        input->bufferEnd += static_cast<size_t>(r);
    }
    return 1;
}

// The next n bytes (n at most a buffer), taken; null with the reason set.
static const png_byte* Take(PngInput* input, size_t n)
{
    if (!Fill(input, n))
        return nullptr;
    const png_byte* bytes = input->data + (input->offset - input->bufferStart);
    input->offset += n;
    return bytes;
}

// The next n bytes, copied out; 0 with the reason set.
static int ReadInput(PngInput* input, png_byte* out, size_t n)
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

static int CrcError(const png_byte* type)
{
    char name[5];
    ChunkName(type, name);
    SDL_SetError("%s: CRC error", name);
    return 0;
}

// Reads a chunk's data and CRC into the copy and checks the CRC.
static int KeepChunk(PngInput* input, const png_byte header[8], size_t length, std::vector<png_byte>& to)
{
    const size_t start = to.size();
    to.insert(to.end(), header, header + 8);
    to.resize(start + 12 + length);
    if (!ReadInput(input, to.data() + start + 8, length + 4))
        return 0;
    const uLong crc = crc32(0, to.data() + start + 4, static_cast<uInt>(length + 4));
    if (crc == png_get_uint_32(to.data() + start + 8 + length))
        return 1;
    return CrcError(header + 4);
}

// Reads a chunk's data into the copy, after what is there, leaving out its
// CRC, which is checked.
static int AppendChunkData(PngInput* input, const png_byte header[8], size_t length, std::vector<png_byte>& to)
{
    const size_t start = to.size();
    to.resize(start + length);
    if (!ReadInput(input, to.data() + start, length))
        return 0;
    const png_byte* stored = Take(input, 4);
    if (stored == nullptr)
        return 0;
    const uLong crc = crc32(crc32(0, header + 4, 4), to.data() + start, static_cast<uInt>(length));
    if (crc == png_get_uint_32(stored))
        return 1;
    return CrcError(header + 4);
}

// Reads past a chunk's data, a buffer at a time, checking its CRC.
static int SkipChunk(PngInput* input, const png_byte header[8], size_t length)
{
    uLong crc = crc32(0, header + 4, 4);
    for (size_t left = length; left > 0;) {
        const size_t n = std::min(left, inputBufferBytes);
        const png_byte* bytes = Take(input, n);
        if (bytes == nullptr)
            return 0;
        crc = crc32(crc, bytes, static_cast<uInt>(n));
        left -= n;
    }
    const png_byte* stored = Take(input, 4);
    if (stored == nullptr)
        return 0;
    if (crc == png_get_uint_32(stored))
        return 1;
    return CrcError(header + 4);
}

// The image data's chunks, which must follow one another, become a single
// IDAT in the copy: libpng and SDL_image then read the data at the cost of
// its bytes, however many chunks the file splits it into.
static void CloseImageData(std::vector<png_byte>& bytes, size_t start)
{
    const size_t length = bytes.size() - start - 8;
    for (int i = 0; i < 4; i++)
        bytes[start + static_cast<size_t>(i)] = static_cast<png_byte>(length >> (24 - 8 * i));
    const uLong crc = crc32(0, bytes.data() + start + 4, static_cast<uInt>(length + 4));
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<png_byte>(crc >> shift));
}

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
static int KeepWhatTheGameUses(PngInput* input, KeptChunks* kept)
{
    static const png_byte signature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    kept->greyKey = -1;
    kept->exactGrey = -1;
    kept->bytes.resize(8);
    if (input->size < 8 || !ReadInput(input, kept->bytes.data(), 8) || memcmp(kept->bytes.data(), signature, 8) != 0) {
        SDL_SetError("not a PNG file");
        return 0;
    }
    unsigned depth = 0;
    unsigned colourType = 0;
    bool seenHeader = false;
    bool seenTransparency = false;
    size_t paletteLength = 0;
    size_t maxStream = SIZE_MAX;
    size_t imageDataStart = 0; // where the copy's IDAT begins; 0 before one
    bool imageDataEnded = false;
    char endedBy[5] = ""; // the chunk after the image data
    while (input->size - input->offset >= 8) {
        const png_byte* taken = Take(input, 8);
        if (taken == nullptr)
            return 0;
        png_byte header[8];
        memcpy(header, taken, 8);
        const size_t length = static_cast<size_t>(png_get_uint_32(header));
        const png_byte* type = header + 4;
        char name[5];
        if (length > input->size - input->offset || input->size - input->offset - length < 4) {
            ChunkName(type, name);
            SDL_SetError("%s: chunk of %lu bytes runs past the end of the file", name,
                         static_cast<unsigned long>(length));
            return 0;
        }
        // libpng and the size check need the header first, whole.
        if (!seenHeader && (memcmp(type, "IHDR", 4) != 0 || length != 13)) {
            ChunkName(type, name);
            SDL_SetError(memcmp(type, "IHDR", 4) == 0 ? "%s: invalid" : "%s: missing IHDR", name);
            return 0;
        }
        const bool imageData = memcmp(type, "IDAT", 4) == 0;
        if (imageData && imageDataEnded) {
            SDL_SetError("IDAT: the image data is split by a %s chunk (its chunks must follow one another)", endedBy);
            return 0;
        }
        if (imageData) {
            if (imageDataStart == 0) {
                imageDataStart = kept->bytes.size();
                kept->bytes.insert(kept->bytes.end(), header, header + 8);
            }
            const size_t stream = kept->bytes.size() - imageDataStart - 8;
            if (length > maxStream - stream) {
                SDL_SetError("IDAT: more than the %lu bytes of compressed image data a %lux%lu image can need",
                             static_cast<unsigned long>(maxStream),
                             static_cast<unsigned long>(png_get_uint_32(kept->bytes.data() + 16)),
                             static_cast<unsigned long>(png_get_uint_32(kept->bytes.data() + 20)));
                return 0;
            }
            if (!AppendChunkData(input, header, length, kept->bytes))
                return 0;
            continue;
        }
        if (imageDataStart != 0 && !imageDataEnded) {
            CloseImageData(kept->bytes, imageDataStart);
            imageDataEnded = true;
            ChunkName(type, endedBy);
        }
        const bool critical = (type[0] & 0x20) == 0;
        const bool grey = colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA;
        bool keep = critical;
        // A palette in a grey image is an error libpng only warns of.
        if (memcmp(type, "PLTE", 4) == 0 && grey)
            keep = false;
        const bool transparency = memcmp(type, "tRNS", 4) == 0 && !seenTransparency && imageDataStart == 0;
        if (transparency || keep) {
            if (!KeepChunk(input, header, length, kept->bytes))
                return 0;
        } else if (!SkipChunk(input, header, length)) {
            return 0;
        }
        if (!transparency && !keep)
            continue;
        const png_byte* data = kept->bytes.data() + kept->bytes.size() - 4 - length;
        if (!seenHeader) {
            if (!CheckImageSize(data))
                return 0;
            seenHeader = true;
            depth = data[8];
            colourType = data[9];
            maxStream = MaxImageDataStream(data);
        }
        if (memcmp(type, "PLTE", 4) == 0)
            paletteLength = length;
        if (transparency) {
            seenTransparency = true;
            bool usable = false;
            if (colourType == PNG_COLOR_TYPE_GRAY) {
                kept->greyKey = GreyKey(data, length, depth);
                if (kept->greyKey >= 0 && depth == 16)
                    kept->exactGrey = png_get_uint_16(data);
            } else {
                usable = UsableColourTransparency(data, length, colourType, depth, paletteLength);
            }
            if (!usable)
                kept->bytes.resize(kept->bytes.size() - 12 - length);
        }
        if (memcmp(type, "IEND", 4) == 0)
            break;
    }
    if (imageDataStart != 0 && !imageDataEnded)
        CloseImageData(kept->bytes, imageDataStart);
    return 1;
}

// The checks before any decoding, and the copy the decoders are given.
static int CheckAndKeep(PngInput* input, KeptChunks* kept, GreyScan* scan)
{
    if (!KeepWhatTheGameUses(input, kept))
        return 0;
    if (!CheckImageDataSize(kept->bytes.data(), kept->bytes.size()))
        return 0;
    PngSource source = { kept->bytes.data(), kept->bytes.size(), 0, "", "" };
    png_bytep row = nullptr;
    scan->exactGrey = kept->exactGrey;
    if (!CheckPng(&source, &row, scan)) {
        SDL_SetError("%s", source.message);
        return 0;
    }
    if (source.warning[0] != '\0') {
        SDL_SetError("%s", source.warning);
        return 0;
    }
    return 1;
}

static PngInput MemoryInput(const void* data, size_t size)
{
    return { static_cast<const png_byte*>(data), -1, size, 0, 0, size, nullptr };
}

int ImageCheckPng(const void* data, size_t size)
{
    PngInput input = MemoryInput(data, size);
    KeptChunks kept;
    GreyScan scan{};
    return CheckAndKeep(&input, &kept, &scan);
}

// The key of a 16-bit grey image on SDL_image's 8-bit surface: the 8-bit
// grey of the transparent one when no other pixel becomes that grey, as
// is usual. Otherwise the transparent pixels are moved to the nearest grey
// no pixel uses, which becomes the key; their colour shows only if the key
// is replaced. -1 for no key (no pixel is the transparent grey), -2 when
// every grey is taken, with the reason set.
static long ExactGreyKey(SDL_Surface* image, const GreyScan* scan, long greyKey)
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

static SDL_Surface* LoadPng(PngInput* input)
{
    KeptChunks kept;
    GreyScan scan{};
    if (!CheckAndKeep(input, &kept, &scan))
        return nullptr;
    SDL_RWops* stream = SDL_RWFromConstMem(kept.bytes.data(), static_cast<int>(kept.bytes.size()));
    if (stream == nullptr)
        return nullptr;
    static char pngType[] = "PNG";
    SDL_Surface* image = IMG_LoadTyped_RW(stream, 1, pngType);
    if (image == nullptr || kept.greyKey < 0 || image->format->BitsPerPixel != 8)
        return image;
    long key = kept.greyKey;
    if (scan.exactGrey >= 0)
        key = ExactGreyKey(image, &scan, kept.greyKey);
    if (key == -2) {
        SDL_FreeSurface(image);
        return nullptr;
    }
    if (key >= 0)
        SDL_SetColorKey(image, SDL_SRCCOLORKEY, static_cast<Uint32>(key));
    return image;
}

SDL_Surface* ImageLoadFromMemory(const void* data, size_t size)
{
    if (size > INT_MAX) {
        SDL_SetError("file too large");
        return nullptr;
    }
    PngInput input = MemoryInput(data, size);
    return LoadPng(&input);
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
    // Read as it is walked: a file that grows meanwhile is read no further
    // than fstat said, one that shrinks ends short.
    std::vector<png_byte> buffer(inputBufferBytes);
    PngInput input = { buffer.data(), fd, static_cast<size_t>(about.st_size), 0, 0, 0, buffer.data() };
    SDL_Surface* image = LoadPng(&input);
    close(fd);
    return image;
}
