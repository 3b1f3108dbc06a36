// Mutations that get past the image check. Almost every byte-level change
// to a PNG breaks a chunk CRC or the zlib stream, and the check stops there,
// so plain mutation rarely reaches the decoder or the font code. After
// libFuzzer's own mutation the CRCs are put right again (except on one input
// in eight, which keeps the CRC paths covered), and one mutation in four
// works on the decompressed image data instead: inflate the IDAT chunks,
// mutate the filtered rows, deflate them into one IDAT chunk.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>
#include <zlib.h>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

// Larger row data is left to the plain mutations: recompressing it for
// every input would cost more than running the target.
constexpr size_t maxRawSize = 1 << 18;

static uint32_t ReadBigEndian(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           static_cast<uint32_t>(p[3]);
}

static void WriteBigEndian(uint8_t* p, uint32_t value)
{
    p[0] = static_cast<uint8_t>(value >> 24);
    p[1] = static_cast<uint8_t>(value >> 16);
    p[2] = static_cast<uint8_t>(value >> 8);
    p[3] = static_cast<uint8_t>(value);
}

static void FixChunkCrcs(uint8_t* data, size_t size)
{
    size_t offset = 8;
    while (size >= offset + 12) {
        const size_t length = ReadBigEndian(data + offset);
        if (length > size - offset - 12)
            return;
        const uLong crc = crc32(0, data + offset + 4, static_cast<uInt>(length + 4));
        WriteBigEndian(data + offset + 8 + length, static_cast<uint32_t>(crc));
        offset += 12 + length;
    }
}

// Empty when the data does not inflate to at most maxRawSize bytes.
static std::vector<uint8_t> Inflate(const std::vector<uint8_t>& packed)
{
    std::vector<uint8_t> raw(packed.size() * 4 + 256);
    z_stream stream = {};
    if (inflateInit(&stream) != Z_OK)
        return {};
    stream.next_in = const_cast<Bytef*>(packed.data());
    stream.avail_in = static_cast<uInt>(packed.size());
    int status = Z_OK;
    for (;;) {
        stream.next_out = raw.data() + stream.total_out;
        stream.avail_out = static_cast<uInt>(raw.size() - stream.total_out);
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK || stream.avail_out != 0 || raw.size() >= maxRawSize)
            break;
        raw.resize(raw.size() * 2);
    }
    const bool whole = status == Z_STREAM_END || (status == Z_OK && stream.avail_out != 0);
    raw.resize(whole ? stream.total_out : 0);
    inflateEnd(&stream);
    return raw;
}

// Returns the new size, or 0 when the input has no IDAT data to work on or
// the result would not fit.
static size_t MutateImageData(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    size_t offset = 8;
    size_t first = 0;
    size_t end = 0;
    std::vector<uint8_t> packed;
    while (size >= offset + 12) {
        const size_t length = ReadBigEndian(data + offset);
        if (length > size - offset - 12)
            break;
        const bool idat = memcmp(data + offset + 4, "IDAT", 4) == 0;
        if (idat && (first == 0 || end == offset)) {
            if (first == 0)
                first = offset;
            packed.insert(packed.end(), data + offset + 8, data + offset + 8 + length);
            end = offset + 12 + length;
        }
        offset += 12 + length;
    }
    if (first == 0)
        return 0;
    std::vector<uint8_t> raw = Inflate(packed);
    if (raw.empty())
        return 0;
    const size_t rawSize = raw.size();
    raw.resize(rawSize + rawSize / 8 + 64);
    raw.resize(LLVMFuzzerMutate(raw.data(), rawSize, raw.size()));

    uLongf zipSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> zipped(zipSize);
    if (compress2(zipped.data(), &zipSize, raw.data(), static_cast<uLong>(raw.size()),
                  seed % 8 == 0 ? Z_NO_COMPRESSION : Z_BEST_SPEED) != Z_OK)
        return 0;
    const size_t newSize = first + 12 + zipSize + (size - end);
    if (newSize > maxSize)
        return 0;
    std::vector<uint8_t> out(data, data + first);
    out.resize(first + 8);
    WriteBigEndian(out.data() + first, static_cast<uint32_t>(zipSize));
    memcpy(out.data() + first + 4, "IDAT", 4);
    out.insert(out.end(), zipped.begin(), zipped.begin() + static_cast<ptrdiff_t>(zipSize));
    out.resize(out.size() + 4);
    out.insert(out.end(), data + end, data + size);
    memcpy(data, out.data(), out.size());
    return out.size();
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    size_t newSize = 0;
    if (seed % 4 == 0)
        newSize = MutateImageData(data, size, maxSize, seed / 4);
    if (newSize == 0)
        newSize = LLVMFuzzerMutate(data, size, maxSize);
    if (seed % 8 != 1)
        FixChunkCrcs(data, newSize);
    return newSize;
}
