/*
 * Builds PNG files byte by byte in std::string. PngChunk frames data as length, type, data and a
 * CRC-32, ProbeRows makes the filtered rows of the probe picture from ProbePixel, and Deflate and
 * Compress wrap zlib. Each Probe function lays out signature, IHDR, extra chunks, IDAT and IEND,
 * changing only what goes between them or inside the stream, so the picture stays the same
 * whatever else the file carries. Each z_stream lives within one function, from deflateInit to
 * deflateEnd, and Deflate may run on it several times with different flushes.
 */
#include "png_files.h"

#include <zlib.h>

#include <vector>

void PutBigEndian(std::string& to, uint32_t value)
{
    // Most significant byte first, as PNG stores numbers: 13 becomes 00 00 00 0D.
    for (int shift = 24; shift >= 0; shift -= 8)
        to += static_cast<char>((value >> shift) & 0xff);
}

std::string PngChunk(const char* type, const std::string& data)
{
    std::string chunk;
    PutBigEndian(chunk, static_cast<uint32_t>(data.size()));
    // The CRC covers the four type bytes and the data but not the length; exactly four bytes are
    // read from type.
    const std::string body = std::string(type, 4) + data;
    chunk += body;
    PutBigEndian(chunk, static_cast<uint32_t>(
                            crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
    return chunk;
}

uint32_t ProbePixel(uint32_t x, uint32_t y)
{
    // Unsigned wrap and the mask keep each channel in 0..255 for any x and y: pixel (3, 2) is red
    // 24, green 223, blue 293 & 0xff = 37, that is 0x18DF25.
    const uint32_t red = (x * 8) & 0xff;
    const uint32_t green = (255 - y * 16) & 0xff;
    const uint32_t blue = (x * 37 + y * 91) & 0xff;
    return red << 16 | green << 8 | blue;
}

static std::string ProbeRows(uint32_t width = probeWidth, uint32_t height = probeHeight)
{
    std::string rows;
    rows.reserve(size_t{ height } * (1 + 3 * size_t{ width }));
    for (uint32_t y = 0; y < height; y++) {
        // Each row opens with filter type 0, then three bytes per pixel, red first: 16 rows of 97
        // bytes make 1552.
        rows += '\0';
        for (uint32_t x = 0; x < width; x++) {
            const uint32_t colour = ProbePixel(x, y);
            for (int shift = 16; shift >= 0; shift -= 8)
                rows += static_cast<char>((colour >> shift) & 0xff);
        }
    }
    return rows;
}

// Everything deflate makes of the input with the given flush.
static std::string Deflate(z_stream& z, const std::string& input, int flush)
{
    std::string out;
    std::vector<unsigned char> buffer(1 << 16);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    z.avail_in = static_cast<uInt>(input.size());
    do {
        z.next_out = buffer.data();
        z.avail_out = static_cast<uInt>(buffer.size());
        deflate(&z, flush);
        out.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - z.avail_out);
    } while (z.avail_out == 0 || z.avail_in != 0);
    return out;
}

static std::string Compress(const std::string& input)
{
    z_stream z{};
    deflateInit(&z, 9);
    std::string out = Deflate(z, input, Z_FINISH);
    deflateEnd(&z);
    return out;
}

static std::string Header(uint32_t width = probeWidth, uint32_t height = probeHeight)
{
    std::string header;
    PutBigEndian(header, width);
    PutBigEndian(header, height);
    // Bit depth 8, colour type 2 (RGB), then compression, filter and interlace methods 0.
    header += std::string("\x08\x02\x00\x00\x00", 5);
    return header;
}

static std::string WithImageData(const std::string& chunks, const std::string& imageData)
{
    // IHDR here is always the 32x16 probe header, whatever imageData holds.
    return "\x89PNG\r\n\x1a\n" + PngChunk("IHDR", Header()) + chunks + PngChunk("IDAT", imageData) +
           PngChunk("IEND", "");
}

// The chunk over and over, up to about totalBytes.
static std::string Repeated(const std::string& chunk, size_t totalBytes)
{
    std::string chunks;
    chunks.reserve(totalBytes + chunk.size());
    // Only whole chunks are added, so the result can pass totalBytes: 30-byte chunks with
    // totalBytes 100 stop at 120.
    while (chunks.size() < totalBytes)
        chunks += chunk;
    return chunks;
}

std::string ProbePng(const std::string& chunksBeforeImageData)
{
    return WithImageData(chunksBeforeImageData, Compress(ProbeRows()));
}

std::string ProbePngWithCompressedTexts(int count, size_t textBytes)
{
    // One letter over and over: deflate's best ratio, about 1000 to 1.
    const std::string text(textBytes, 'a');
    // zTXt data is a keyword, its null terminator, compression method 0, then the zlib stream.
    const std::string chunk = PngChunk("zTXt", std::string("Comment\0\0", 9) + Compress(text));
    std::string chunks;
    chunks.reserve(chunk.size() * static_cast<size_t>(count));
    for (int i = 0; i < count; i++)
        chunks += chunk;
    return ProbePng(chunks);
}

std::string ProbePngWithChunks(const char* type, size_t chunkBytes, size_t totalBytes)
{
    std::string data(chunkBytes, 'x');
    // tEXt needs a null-terminated keyword, so its first eight bytes become "Comment" and the
    // null; shorter data stays all 'x'.
    if (std::string(type) == "tEXt" && chunkBytes >= 8)
        data.replace(0, 8, std::string("Comment\0", 8));
    return ProbePng(Repeated(PngChunk(type, data), totalBytes));
}

std::string ProbePngWithEmptyImageDataChunks(size_t totalBytes)
{
    std::string png = ProbePng("");
    // IEND is always the last 12 bytes (length, type and CRC, no data), so the empty IDATs go
    // after the real one and just before it.
    const size_t end = png.size() - 12; // IEND
    return png.substr(0, end) + Repeated(PngChunk("IDAT", ""), totalBytes) + png.substr(end);
}

std::string ProbePngWithPaddedImageData(uint32_t width, uint32_t height, size_t streamBytes, size_t chunkBytes)
{
    z_stream z{};
    deflateInit(&z, 9);
    // After a sync flush the stream is at a byte boundary, where an empty
    // stored block takes five bytes; none changes what the stream inflates to.
    std::string stream = Deflate(z, ProbeRows(width, height), Z_SYNC_FLUSH);
    const std::string end = Deflate(z, "", Z_FINISH);
    deflateEnd(&z);
    // A stored block with BFINAL clear, length 0 and that length's complement.
    const std::string emptyBlock("\0\0\0\xff\xff", 5);
    if (stream.size() + end.size() < streamBytes)
        stream.reserve(streamBytes);
    // Padding stops before passing streamBytes, so the stream can fall up to four bytes short of
    // it; a stream already longer gets none.
    while (stream.size() + end.size() + emptyBlock.size() <= streamBytes)
        stream += emptyBlock;
    stream += end;
    std::string chunks;
    chunks.reserve(stream.size() / chunkBytes * (12 + chunkBytes) + 12 + chunkBytes);
    // chunkBytes must be at least 1; the last IDAT takes what remains and can be shorter.
    for (size_t at = 0; at < stream.size(); at += chunkBytes)
        chunks += PngChunk("IDAT", stream.substr(at, chunkBytes));
    return "\x89PNG\r\n\x1a\n" + PngChunk("IHDR", Header(width, height)) + chunks + PngChunk("IEND", "");
}

std::string ProbePngInflatingTo(uint64_t inflatedBytes)
{
    // After a full flush deflate starts afresh, so every further megabyte of
    // zeros compresses to the same bytes: one is made and repeated, and the
    // stream's checksum is worked out for the whole.
    constexpr size_t piece = 1 << 20;
    const std::string rows = ProbeRows();
    const std::string zeros(piece, '\0');
    z_stream z{};
    deflateInit(&z, 9);
    std::string stream = Deflate(z, rows, Z_FULL_FLUSH);
    const std::string repeated = Deflate(z, zeros, Z_FULL_FLUSH);
    std::string end = Deflate(z, "", Z_FINISH);
    deflateEnd(&z);

    // adler32(0, nullptr, 0) gives Adler-32's starting value.
    uLong adler =
        adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(rows.data()), static_cast<uInt>(rows.size()));
    const uLong pieceAdler =
        adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(piece));
    // Pieces round up: rows of 1552 bytes and an inflatedBytes of 1553 add one whole megabyte of
    // zeros, so the stream inflates to at least inflatedBytes.
    const uint64_t pieces = inflatedBytes > rows.size() ? (inflatedBytes - rows.size() + piece - 1) / piece : 0;
    stream.reserve(stream.size() + repeated.size() * static_cast<size_t>(pieces) + end.size());
    for (uint64_t i = 0; i < pieces; i++) {
        stream += repeated;
        // adler32_combine extends the checksum as if each megabyte had been fed in, without
        // reading it again.
        adler = adler32_combine(adler, pieceAdler, static_cast<z_off_t>(piece));
    }
    // The stream ends with its Adler-32 in four big-endian bytes; deflate saw only one megabyte of
    // zeros, so those bytes are replaced with the checksum of the whole.
    end.resize(end.size() - 4);
    PutBigEndian(end, static_cast<uint32_t>(adler));
    return WithImageData("", stream + end);
}
