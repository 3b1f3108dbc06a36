// Almost every mutation of a PNG breaks a chunk CRC, and the image check
// stops at the first bad CRC, so plain mutation never gets past it. After
// libFuzzer's own mutation this puts the CRCs right again, except on one
// input in eight, which keeps the CRC paths covered.
#include <cstddef>
#include <cstdint>
#include <zlib.h>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

static uint32_t ReadBigEndian(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           static_cast<uint32_t>(p[3]);
}

static void FixChunkCrcs(uint8_t* data, size_t size)
{
    size_t offset = 8;
    while (size >= offset + 12) {
        const size_t length = ReadBigEndian(data + offset);
        if (length > size - offset - 12)
            return;
        const uLong crc = crc32(0, data + offset + 4, static_cast<uInt>(length + 4));
        uint8_t* out = data + offset + 8 + length;
        out[0] = static_cast<uint8_t>(crc >> 24);
        out[1] = static_cast<uint8_t>(crc >> 16);
        out[2] = static_cast<uint8_t>(crc >> 8);
        out[3] = static_cast<uint8_t>(crc);
        offset += 12 + length;
    }
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    size = LLVMFuzzerMutate(data, size, maxSize);
    if (seed % 8 != 0)
        FixChunkCrcs(data, size);
    return size;
}
