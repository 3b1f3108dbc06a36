#include "gfx/pixel.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Depth {
    int bits;
    Uint32 rmask, gmask, bmask;
    Uint32 valueMask;
};

const Depth depths[] = {
    { 8, 0, 0, 0, 0xFF },
    { 16, 0xF800, 0x07E0, 0x001F, 0xFFFF },
    { 24, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF },
    { 32, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFFFF },
};

class PixelTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError(); }

    void TearDown() override
    {
        for (SDL_Surface* s : surfaces) {
            SDL_FreeSurface(s);
        }
    }

    SDL_Surface* Make(int w, int h, const Depth& d)
    {
        SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, d.bits, d.rmask, d.gmask, d.bmask, 0);
        EXPECT_NE(s, nullptr) << SDL_GetError();
        if (s != nullptr) {
            SDL_FillRect(s, nullptr, 0);
            surfaces.push_back(s);
        }
        return s;
    }

    SDL_Surface* MakeScreen(int bits = 32) { return Make(640, 400, depths[bits / 8 - 1]); }

    std::vector<SDL_Surface*> surfaces;
};

Uint8* RawPixel(SDL_Surface* s, int x, int y)
{
    return static_cast<Uint8*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch +
           static_cast<ptrdiff_t>(x) * s->format->BytesPerPixel;
}

// SDL keeps a pixel of 2 to 4 bytes in the machine's byte order: byte i
// of it is this byte of the pixel value.
Uint8 StoredByte(Uint32 value, int bytesPerPixel, int i)
{
    int shift = SDL_BYTEORDER == SDL_LIL_ENDIAN ? 8 * i : 8 * (bytesPerPixel - 1 - i);
    return static_cast<Uint8>(value >> shift);
}

// Which of a three-byte pixel's bytes holds the channel at this shift.
int ChannelByte(int shift)
{
    return SDL_BYTEORDER == SDL_LIL_ENDIAN ? shift / 8 : 2 - shift / 8;
}

// Points that differ from 0 within the square of half-size `reach` around (cx, cy), relative to it.
std::set<std::pair<int, int>> LitPoints(SDL_Surface* s, int cx, int cy, int reach)
{
    std::set<std::pair<int, int>> points;
    for (int y = cy - reach; y <= cy + reach; y++) {
        for (int x = cx - reach; x <= cx + reach; x++) {
            if (GetPixel(s, x, y) != 0) {
                points.insert({ x - cx, y - cy });
            }
        }
    }
    return points;
}

std::string CaptureGetPixel(SDL_Surface* s, int x)
{
    testing::internal::CaptureStdout();
    GetPixel(s, x, 0);
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

void PrintTo(const Depth& d, std::ostream* os)
{
    *os << d.bits << " bpp";
}

class PixelDepthTest : public PixelTest, public testing::WithParamInterface<Depth> {};

// Width 5 makes the pitch differ from w * bpp at 8, 16 and 24 bits, so a
// wrong row stride or pixel size lands on the wrong bytes.
TEST_P(PixelDepthTest, PutThenGetRoundTripsAtTheRightAddress)
{
    const Depth d = GetParam();
    SDL_Surface* s = Make(5, 4, d);
    ASSERT_NE(s, nullptr);
    const int bpp = s->format->BytesPerPixel;
    ASSERT_EQ(bpp * 8, d.bits);

    const Uint32 value = 0xA1B2C3D4u;
    PutPixel(s, 3, 2, value);

    EXPECT_EQ(GetPixel(s, 3, 2), value & d.valueMask);
    // The stored bytes are the value's low bytes in the machine's order.
    const Uint8* raw = RawPixel(s, 3, 2);
    for (int i = 0; i < bpp; i++) {
        EXPECT_EQ(raw[i], StoredByte(value, bpp, i)) << "byte " << i;
    }
    // Nothing else on the surface moved.
    for (int y = 0; y < s->h; y++) {
        for (int x = 0; x < s->w; x++) {
            if (x != 3 || y != 2) {
                EXPECT_EQ(GetPixel(s, x, y), 0u) << x << "," << y;
            }
        }
    }
}

TEST_P(PixelDepthTest, PutPixelRGBStoresTheMappedColour)
{
    const Depth d = GetParam();
    SDL_Surface* s = Make(5, 4, d);
    ASSERT_NE(s, nullptr);

    PutPixelRGB(s, 4, 3, 200, 100, 50);
    EXPECT_EQ(GetPixel(s, 4, 3), SDL_MapRGB(s->format, 200, 100, 50));
    EXPECT_EQ(GetPixel(s, 3, 3), 0u);
}

INSTANTIATE_TEST_SUITE_P(AllDepths, PixelDepthTest, testing::ValuesIn(depths),
                         [](const testing::TestParamInfo<Depth>& c) { return std::to_string(c.param.bits) + "bpp"; });

// Three-byte pixels are stored in the machine's byte order whatever the
// mask layout, so each channel sits in the byte its shift names.
TEST_F(PixelTest, ThreeBytePixelsFollowTheFormatShifts)
{
    const Depth layouts[] = {
        { 24, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF },
        { 24, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF },
    };
    for (const Depth& d : layouts) {
        SCOPED_TRACE(testing::Message() << "Rmask " << std::hex << d.rmask);
        SDL_Surface* s = Make(3, 2, d);
        ASSERT_NE(s, nullptr);
        const SDL_PixelFormat* f = s->format;

        PutPixel(s, 1, 1, 0x112233);
        const Uint8* raw = RawPixel(s, 1, 1);
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(raw[i], StoredByte(0x112233, 3, i)) << "byte " << i;
        }
        PutPixelRGB(s, 0, 1, 0xA0, 0xB0, 0xC0);
        const Uint8* rgb = RawPixel(s, 0, 1);
        EXPECT_EQ(rgb[ChannelByte(f->Rshift)], 0xA0);
        EXPECT_EQ(rgb[ChannelByte(f->Gshift)], 0xB0);
        EXPECT_EQ(rgb[ChannelByte(f->Bshift)], 0xC0);

        Uint8* other = RawPixel(s, 2, 0);
        other[0] = 0x10;
        other[1] = 0x20;
        other[2] = 0x30;
        Uint8 r = 0;
        Uint8 g = 0;
        Uint8 b = 0;
        SDL_GetRGB(GetPixel(s, 2, 0), s->format, &r, &g, &b);
        EXPECT_EQ(r, other[ChannelByte(f->Rshift)]);
        EXPECT_EQ(g, other[ChannelByte(f->Gshift)]);
        EXPECT_EQ(b, other[ChannelByte(f->Bshift)]);
    }
}

TEST_F(PixelTest, GetPixelReportsColumnsOutsideTheSurface)
{
    SDL_Surface* s = Make(7, 3, depths[3]);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, 0x00ABCDEF);

    struct Case {
        int x;
        const char* output;
    };
    const Case cases[] = {
        { -1, "x too small in GetPixel!\n" },
        { -50, "x too small in GetPixel!\n" },
        { 7, "x too big in GetPixel!\n" },
        { 8, "x too big in GetPixel!\n" },
        { 6, "" },
        { 0, "" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CaptureGetPixel(s, c.x), c.output) << "x " << c.x;
    }
    // Outside the surface nothing is read: the answer is 0, not a neighbour.
    testing::internal::CaptureStdout();
    EXPECT_EQ(GetPixel(s, 7, 0), 0u);
    EXPECT_EQ(GetPixel(s, -1, 1), 0u);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(GetPixel(s, 6, 0), 0x00ABCDEFu);
}

TEST_F(PixelTest, PutPixelClippedStaysInsideTheScreenArea)
{
    // Wider and taller than the screen: the clip is the screen, not the surface.
    SDL_Surface* s = Make(700, 450, depths[3]);
    ASSERT_NE(s, nullptr);

    const int outside[][2] = { { 640, 0 }, { 0, 400 }, { -1, 5 }, { 5, -1 }, { 650, 10 }, { 10, 420 } };
    for (const auto& p : outside) {
        PutPixelClipped(s, p[0], p[1], 255, 255, 255);
    }
    for (int y = 0; y < s->h; y++) {
        for (int x = 0; x < s->w; x++) {
            ASSERT_EQ(GetPixel(s, x, y), 0u) << x << "," << y;
        }
    }

    PutPixelClipped(s, 639, 399, 255, 0, 0);
    PutPixelClipped(s, 0, 0, 0, 0, 255);
    EXPECT_EQ(GetPixel(s, 639, 399), SDL_MapRGB(s->format, 255, 0, 0));
    EXPECT_EQ(GetPixel(s, 0, 0), SDL_MapRGB(s->format, 0, 0, 255));
}

TEST_F(PixelTest, DrawCircleSmallRadii)
{
    using Points = std::set<std::pair<int, int>>;
    struct Case {
        int radius;
        Points points;
    };
    // Laid out by hand: clang-format would stack the twelve points of the
    // radius-2 ring one to a line.
    // clang-format off
    const Case cases[] = {
        { 0, { { 0, 0 } } },
        { 1, { { 0, 1 }, { 0, -1 }, { 1, 0 }, { -1, 0 } } },
        { 2, { { 0, 2 }, { 0, -2 }, { 2, 0 }, { -2, 0 }, { 1, 2 }, { -1, 2 }, { 1, -2 }, { -1, -2 },
               { 2, 1 }, { 2, -1 }, { -2, 1 }, { -2, -1 } } },
        // A negative radius still runs the first pass, and only that.
        { -3, { { 0, -3 }, { 0, 3 }, { 3, 0 }, { -3, 0 } } },
    };
    // clang-format on
    for (const Case& c : cases) {
        SDL_Surface* s = MakeScreen();
        ASSERT_NE(s, nullptr);
        DrawCircle(s, 100, 50, c.radius, 255, 255, 255);
        EXPECT_EQ(LitPoints(s, 100, 50, 6), c.points) << "radius " << c.radius;
    }
}

TEST_F(PixelTest, DrawCircleIsSymmetricAndOnTheRadius)
{
    SDL_Surface* s = MakeScreen();
    ASSERT_NE(s, nullptr);
    const int radius = 17;
    DrawCircle(s, 300, 200, radius, 255, 255, 255);
    const auto points = LitPoints(s, 300, 200, radius + 2);

    // Roughly 5.7 points per unit of radius; a missing stretch falls short.
    EXPECT_GE(points.size(), 4u * radius);
    for (const auto& [x, y] : points) {
        const int d2 = x * x + y * y;
        EXPECT_GT(d2, (radius - 1) * (radius - 1)) << x << "," << y;
        EXPECT_LT(d2, (radius + 1) * (radius + 1)) << x << "," << y;
        EXPECT_TRUE(points.count({ y, x }) && points.count({ -x, y }) && points.count({ x, -y })) << x << "," << y;
    }
    // The four axis points close the outline.
    EXPECT_TRUE(points.count({ 0, radius }) && points.count({ radius, 0 }) && points.count({ 0, -radius }) &&
                points.count({ -radius, 0 }));
}

TEST_F(PixelTest, DrawCircleAtTheEdgeDrawsOnlyTheVisiblePart)
{
    SDL_Surface* s = MakeScreen();
    ASSERT_NE(s, nullptr);
    DrawCircle(s, 0, 200, 5, 255, 255, 255);

    int lit = 0;
    for (int y = 0; y < s->h; y++) {
        for (int x = 0; x < s->w; x++) {
            if (GetPixel(s, x, y) != 0) {
                lit++;
                // Points left of the screen must not wrap into the previous row.
                EXPECT_LE(x, 5) << x << "," << y;
                EXPECT_LE(std::abs(y - 200), 5) << x << "," << y;
            }
        }
    }
    EXPECT_GT(lit, 0);
}

TEST_F(PixelTest, DrawCircleTakesBlueBeforeGreen)
{
    struct Case {
        Uint8 a, b, c;
        Uint8 red, green, blue;
    };
    const Case cases[] = {
        { 255, 0, 0, 255, 0, 0 },
        { 0, 255, 0, 0, 0, 255 },
        { 0, 0, 255, 0, 255, 0 },
    };
    SDL_Surface* s = MakeScreen();
    ASSERT_NE(s, nullptr);
    for (const Case& c : cases) {
        DrawCircle(s, 10, 10, 0, c.a, c.b, c.c);
        Uint8 r = 0;
        Uint8 g = 0;
        Uint8 b = 0;
        SDL_GetRGB(GetPixel(s, 10, 10), s->format, &r, &g, &b);
        EXPECT_EQ(r, c.red);
        EXPECT_EQ(g, c.green);
        EXPECT_EQ(b, c.blue);
    }
}

// The compat layer re-reads `pixels` from its own surface on every lock and
// unlock, so clearing the pointer first shows whether a lock call happened.
TEST_F(PixelTest, LocksOnlyWhenSDLSaysTheSurfaceMustBeLocked)
{
    struct Case {
        Uint32 flags;
        int offset;
        bool mustLock;
    };
    const Case cases[] = {
        { 0, 0, false },
        { SDL_SRCCOLORKEY, 0, false },
        { SDL_HWSURFACE, 0, true },
        { SDL_ASYNCBLIT, 0, true },
        { SDL_RLEACCEL, 0, true },
        { 0, 4, true },
    };
    SDL_Surface* s = Make(4, 4, depths[3]);
    ASSERT_NE(s, nullptr);
    void* pixels = s->pixels;
    const Uint32 flags = s->flags;

    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << std::hex << c.flags << " offset " << c.offset);
        s->flags = flags | c.flags;
        s->offset = c.offset;

        s->pixels = nullptr;
        LockSurfaceIfNeeded(s);
        EXPECT_EQ(s->pixels != nullptr, c.mustLock);
        s->pixels = nullptr;
        UnlockSurfaceIfNeeded(s);
        EXPECT_EQ(s->pixels != nullptr, c.mustLock);
    }
    s->flags = flags;
    s->offset = 0;
    s->pixels = pixels;
}

}
