// The screen checksum goes by pixel values, so a machine that stores them
// in the other byte order hashes a screen alike.
#include "autopilot_player.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A row of 24 bytes, whole pixels at every depth, stored in either order.
std::vector<Uint8> StoredRow(int bytesPerPixel, bool bigEndian)
{
    std::vector<Uint8> row(24);
    for (int pixel = 0; pixel < 24 / bytesPerPixel; pixel++) {
        Uint32 value = 0x9E3779B9u * static_cast<Uint32>(pixel + 1);
        for (int b = 0; b < bytesPerPixel; b++) {
            int at = pixel * bytesPerPixel + (bigEndian ? bytesPerPixel - 1 - b : b);
            row[static_cast<size_t>(at)] = static_cast<Uint8>(value >> (8 * b));
        }
    }
    return row;
}

TEST(ScreenChecksum, BigEndianRowsGiveTheLittleEndianWords)
{
    for (int bytesPerPixel = 1; bytesPerPixel <= 4; bytesPerPixel++) {
        std::vector<Uint8> little = StoredRow(bytesPerPixel, false);
        std::vector<Uint8> big = StoredRow(bytesPerPixel, true);
        for (int i = 0; i < 24; i += 8) {
            SCOPED_TRACE(testing::Message() << bytesPerPixel << " bytes per pixel, offset " << i);
            const Uint8* bytes = little.data() + i;
            Uint64 expected = 0;
            for (int k = 7; k >= 0; k--) {
                expected = expected << 8 | bytes[k];
            }
            EXPECT_EQ(LittleEndianPixelWord(little.data(), i, bytesPerPixel, false), expected);
            EXPECT_EQ(LittleEndianPixelWord(big.data(), i, bytesPerPixel, true), expected);
        }
    }
}

TEST(ScreenChecksum, SixteenBitPixelsFillTheWordFromTheFirstPixelUp)
{
    const Uint8 little[8] = { 0x02, 0x01, 0x04, 0x03, 0x06, 0x05, 0x08, 0x07 };
    const Uint8 big[8] = { 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08 };
    EXPECT_EQ(LittleEndianPixelWord(little, 0, 2, false), 0x0708050603040102ull);
    EXPECT_EQ(LittleEndianPixelWord(big, 0, 2, true), 0x0708050603040102ull);
}

}
