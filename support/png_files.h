// PNG files built in memory, for the tests and the tools: the chunk builder
// and the files a hostile probe puts where an image should be. Each of
// those shows the same small picture (ProbePixel), so a test can tell a
// file that loads with the right pixels from one that merely loads.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// A 32-bit value in network order, and a whole chunk (length, type, data,
// CRC).
void PutBigEndian(std::string& to, uint32_t value);
std::string PngChunk(const char* type, const std::string& data);

// The picture: 32x16, 8-bit RGB, not interlaced.
constexpr uint32_t probeWidth = 32;
constexpr uint32_t probeHeight = 16;
// The colour of pixel (x, y), packed 0xRRGGBB; the larger pictures below
// repeat the same pattern.
uint32_t ProbePixel(uint32_t x, uint32_t y);
// Its bytes of filtered rows, as the header asks: 16 rows of 1 + 96 bytes.
constexpr size_t probeImageDataBytes = size_t{ probeHeight } * (1 + 3 * size_t{ probeWidth });

// The picture as a PNG with the given chunks between IHDR and IDAT.
std::string ProbePng(const std::string& chunksBeforeImageData);
// With count zTXt chunks, each of whose texts inflates to textBytes.
std::string ProbePngWithCompressedTexts(int count, size_t textBytes);
// With chunks of the given type (tEXt, or an ancillary type of nobody's)
// of chunkBytes of data each (0 for empty ones), about totalBytes in all.
std::string ProbePngWithChunks(const char* type, size_t chunkBytes, size_t totalBytes);
// The picture's image data, then empty IDAT chunks up to about totalBytes.
std::string ProbePngWithEmptyImageDataChunks(size_t totalBytes);
// A width x height picture (8-bit RGB) whose image data is its rows, then
// empty deflate blocks until the stream is streamBytes long (if it is not
// already), then the stream's end, split into IDATs of chunkBytes each:
// with chunkBytes 1, a flood of a million chunks a megabyte of stream.
std::string ProbePngWithPaddedImageData(uint32_t width, uint32_t height, size_t streamBytes, size_t chunkBytes);
// The picture's header, but an IDAT stream of the picture's rows followed
// by zeros up to inflatedBytes in all: a few megabytes that inflate to
// gigabytes when inflatedBytes asks for them.
std::string ProbePngInflatingTo(uint64_t inflatedBytes);
