#include "gfx/png_chunks.h"
#include "gfx/grey_key.h"
#include "gfx/png_format.h"

#include <SDL.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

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
int CheckImageDataSize(const png_byte* data, size_t size)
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
int KeepWhatTheGameUses(PngInput* input, KeptChunks* kept)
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
