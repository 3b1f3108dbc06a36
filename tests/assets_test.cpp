// The game blits every image exactly as IMG_Load returns it, and several of
// them with colour key 0, so the files themselves carry the contract: size,
// a plain 8- or 24-bit format, where pixel value 0 may appear, and the
// palette the background shares with the bricks.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

Surface Load(const std::string& name)
{
    return Surface(IMG_Load(("GFX/" + name).c_str()));
}

// Every pixel value of the surface, row by row, read straight from memory.
std::vector<Uint32> Pixels(SDL_Surface* surface)
{
    std::vector<Uint32> out;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        return out;
    }
    const int bpp = surface->format->BytesPerPixel;
    for (int y = 0; y < surface->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch;
        for (int x = 0; x < surface->w; ++x) {
            const Uint8* p = row + static_cast<ptrdiff_t>(x) * bpp;
            Uint32 value = p[0];
            if (bpp == 3) {
                value = SDL_BYTEORDER == SDL_BIG_ENDIAN ? (Uint32{ p[0] } << 16) | (Uint32{ p[1] } << 8) | p[2]
                                                        : (Uint32{ p[2] } << 16) | (Uint32{ p[1] } << 8) | p[0];
            }
            out.push_back(value);
        }
    }
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
    return out;
}

// Where pixel value 0 (the transparent value under colour key 0) may be.
enum class Zeros {
    Anywhere,   // opaque images: value 0 is an ordinary colour
    Everywhere, // the empty brick
    Nowhere,    // bricks going into the colour-keyed brick layer
    Corners,    // sprites: transparent corners, solid across the middle
    Frame,      // the panel: rounded corners, opaque where text goes
    Cells,      // the block font: checked cell by cell below
};

struct ImageRule {
    const char* name;
    int width;
    int height;
    Zeros zeros;
};

// One image a row reads as the table it is.
// clang-format off
const ImageRule imageRules[] = {
    { "64font.png", 512, 32, Zeros::Cells },
    { "VALIKKO.png", 508, 92, Zeros::Anywhere },
    { "IKKUNA.png", 320, 200, Zeros::Frame },
    { "B0.png", 32, 16, Zeros::Everywhere },
    { "B1.png", 32, 16, Zeros::Nowhere },
    { "B2.png", 32, 16, Zeros::Nowhere },
    { "B3.png", 32, 16, Zeros::Nowhere },
    { "B4.png", 32, 16, Zeros::Nowhere },
    { "MAILA.png", 64, 8, Zeros::Corners },
    { "PALLO.png", 16, 16, Zeros::Corners },
    { "TAUSTA.png", 640, 400, Zeros::Anywhere },
    { "ALAKIMP.png", 315, 16, Zeros::Anywhere },
};
// clang-format on

void PrintTo(const ImageRule& rule, std::ostream* out)
{
    *out << rule.name;
}

class GfxFiles : public testing::Test {
protected:
    static void SetUpTestSuite() { SDL_InitSubSystem(SDL_INIT_VIDEO); }
};

class GfxImage : public GfxFiles, public testing::WithParamInterface<ImageRule> {};

int CountZeros(const std::vector<Uint32>& px, int w, int x0, int y0, int x1, int y1)
{
    int zeros = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            zeros += px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] == 0;
        }
    }
    return zeros;
}

TEST_P(GfxImage, LoadsInAPlainFormatWithZerosWhereIntended)
{
    const ImageRule& rule = GetParam();
    Surface image = Load(rule.name);
    ASSERT_TRUE(image) << IMG_GetError();
    const int w = image->w;
    const int h = image->h;
    ASSERT_EQ(w, rule.width);
    ASSERT_EQ(h, rule.height);
    const int bpp = image->format->BytesPerPixel;
    ASSERT_TRUE(bpp == 1 || bpp == 3) << bpp << " bytes per pixel";
    EXPECT_EQ(bpp == 1, image->format->palette != nullptr);
    EXPECT_EQ(image->format->Amask, 0u);
    EXPECT_EQ(image->flags & SDL_SRCCOLORKEY, 0u) << "a tRNS chunk became a colour key";

    const std::vector<Uint32> px = Pixels(image.get());
    ASSERT_EQ(px.size(), static_cast<size_t>(w * h));
    auto at = [&](int x, int y) {
        return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
    };
    const int all = CountZeros(px, w, 0, 0, w, h);

    switch (rule.zeros) {
    case Zeros::Anywhere:
        break;
    case Zeros::Everywhere:
        EXPECT_EQ(all, w * h);
        break;
    case Zeros::Nowhere:
        EXPECT_EQ(all, 0);
        break;
    case Zeros::Corners:
        for (int y : { 0, h - 1 }) {
            for (int x : { 0, w - 1 }) {
                EXPECT_EQ(at(x, y), 0u) << "corner " << x << "," << y;
            }
        }
        EXPECT_NE(at(w / 2, h / 2), 0u);
        EXPECT_LE(CountZeros(px, w, 0, h / 2, w, h / 2 + 1), w / 4) << "middle row";
        EXPECT_LE(CountZeros(px, w, w / 2, 0, w / 2 + 1, h), h / 4) << "middle column";
        break;
    case Zeros::Frame:
        EXPECT_EQ(at(0, 0), 0u);
        EXPECT_EQ(at(w - 1, h - 1), 0u);
        // Block text goes in x 32..288, y 44..156 and must not see through.
        EXPECT_EQ(CountZeros(px, w, 24, 40, w - 24, h - 40), 0);
        // The frame itself is drawn all the way round.
        EXPECT_EQ(CountZeros(px, w, 10, 0, w - 10, 1), 0);
        EXPECT_EQ(CountZeros(px, w, 0, 10, 1, h - 10), 0);
        break;
    case Zeros::Cells:
        for (int k = 0; k < 64; ++k) {
            const int x0 = (k % 32) * 16;
            const int y0 = (k / 32) * 16;
            const int cellZeros = CountZeros(px, w, x0, y0, x0 + 16, y0 + 16);
            if (k == 32) {
                EXPECT_EQ(cellZeros, 256) << "space must be empty";
            } else {
                EXPECT_LT(cellZeros, 256) << "cell " << k << " is empty";
            }
            // A clear last column and row keep neighbouring letters apart.
            EXPECT_EQ(CountZeros(px, w, x0 + 15, y0, x0 + 16, y0 + 16), 16) << "cell " << k;
            EXPECT_EQ(CountZeros(px, w, x0, y0 + 15, x0 + 16, y0 + 16), 16) << "cell " << k;
        }
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Each, GfxImage, testing::ValuesIn(imageRules),
                         [](const testing::TestParamInfo<ImageRule>& param) {
                             const std::string name = param.param.name;
                             return name.substr(0, name.find('.'));
                         });

// Bricks are copied into a second copy of the background; with identical
// palettes SDL copies indices, so a brick can never turn into the key.
TEST_F(GfxFiles, BricksShareTheBackgroundPalette)
{
    Surface background = Load("TAUSTA.png");
    ASSERT_TRUE(background) << IMG_GetError();
    const SDL_Palette* expected = background->format->palette;
    ASSERT_NE(expected, nullptr);
    ASSERT_EQ(expected->ncolors, 256);
    for (const char* name : { "B0.png", "B1.png", "B2.png", "B3.png", "B4.png" }) {
        Surface brick = Load(name);
        ASSERT_TRUE(brick) << name << ": " << IMG_GetError();
        const SDL_Palette* palette = brick->format->palette;
        ASSERT_NE(palette, nullptr) << name;
        ASSERT_EQ(palette->ncolors, expected->ncolors) << name;
        for (int i = 0; i < palette->ncolors; ++i) {
            const SDL_Color a = palette->colors[i];
            const SDL_Color b = expected->colors[i];
            ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b) << name << " index " << i;
        }
    }
}

// The HUD font marks its glyphs in row 0 and is recoloured to red at start-up.
TEST_F(GfxFiles, HudFontMarksEveryPrintableGlyph)
{
    Surface font = Load("parafont.png");
    ASSERT_TRUE(font) << IMG_GetError();
    ASSERT_EQ(font->format->BytesPerPixel, 3);
    EXPECT_EQ(font->format->Amask, 0u);
    EXPECT_EQ(font->flags & SDL_SRCCOLORKEY, 0u);
    const int w = font->w;
    const int h = font->h;
    EXPECT_LE(h - 1, 22) << "glyphs must fit between the HUD's lines";
    const std::vector<Uint32> px = Pixels(font.get());
    ASSERT_EQ(px.size(), static_cast<size_t>(w * h));

    const Uint32 marker = px[0];
    std::vector<int> runWidths;
    for (int x = 0; x < w;) {
        if (px[static_cast<size_t>(x)] == marker) {
            ++x;
            continue;
        }
        const int start = x;
        while (x < w && px[static_cast<size_t>(x)] != marker) {
            ++x;
        }
        runWidths.push_back(x - start);
    }
    EXPECT_EQ(runWidths.size(), 94u) << "one run per character from '!' to '~'";
    EXPECT_EQ(px[static_cast<size_t>(w - 1)], marker) << "the last run must be closed";
    ASSERT_FALSE(runWidths.empty());
    EXPECT_GE(runWidths[0], 4) << "a space is drawn as wide as '!'";

    const Uint32 key = px[static_cast<size_t>(h - 1) * static_cast<size_t>(w)];
    int ink = 0;
    for (int y = 1; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Uint32 value = px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
            Uint8 r = 0;
            Uint8 g = 0;
            Uint8 b = 0;
            SDL_GetRGB(value, font->format, &r, &g, &b);
            ASSERT_TRUE(r == g && g == b) << "coloured pixel at " << x << "," << y;
            if (y == h - 1) {
                ASSERT_EQ(value, key) << "the bottom row stays blank";
            }
            ink += value != key;
        }
    }
    EXPECT_GT(ink, 94 * 8);
}

// The desktop icon, one PNG per size under data/icons/hicolor: each must be
// there at its size and show the brick and the ball, not an empty tile.
class IconFile : public GfxFiles, public testing::WithParamInterface<int> {};

TEST_P(IconFile, HasItsSizeAndShowsBrickAndBall)
{
    const int size = GetParam();
    const std::string dim = std::to_string(size) + "x" + std::to_string(size);
    const std::string path = "data/icons/hicolor/" + dim + "/apps/brickfall.png";
    Surface icon(IMG_Load(path.c_str()));
    ASSERT_TRUE(icon) << path << ": " << IMG_GetError();
    EXPECT_EQ(icon->w, size);
    EXPECT_EQ(icon->h, size);
    const int bpp = icon->format->BytesPerPixel;
    ASSERT_TRUE(bpp == 3 || bpp == 4) << bpp << " bytes per pixel";

    if (SDL_MUSTLOCK(icon.get())) {
        ASSERT_EQ(SDL_LockSurface(icon.get()), 0);
    }
    int opaque = 0;
    int red = 0;
    int bright = 0;
    for (int y = 0; y < icon->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(icon->pixels) + static_cast<ptrdiff_t>(y) * icon->pitch;
        for (int x = 0; x < icon->w; ++x) {
            Uint32 value = 0;
            for (int i = 0; i < bpp; ++i) {
                const int shift = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 8 * (bpp - 1 - i) : 8 * i;
                value |= Uint32{ row[x * bpp + i] } << shift;
            }
            Uint8 r = 0;
            Uint8 g = 0;
            Uint8 b = 0;
            Uint8 a = 0;
            SDL_GetRGBA(value, icon->format, &r, &g, &b, &a);
            if (a < 128) {
                continue;
            }
            ++opaque;
            red += r > g + 80 && r > b + 80;         // the brick
            bright += r > 170 && g > 170 && b > 190; // the lit side of the ball
        }
    }
    if (SDL_MUSTLOCK(icon.get())) {
        SDL_UnlockSurface(icon.get());
    }
    const int area = size * size;
    EXPECT_GE(opaque, area * 3 / 4) << "the tile fills most of the icon";
    EXPECT_GE(red, area / 16) << "the brick is missing or too small";
    EXPECT_GE(bright, 1) << "the ball's highlight is missing";
}

INSTANTIATE_TEST_SUITE_P(Hicolor, IconFile, testing::Values(16, 32, 48, 64, 128, 256),
                         [](const testing::TestParamInfo<int>& param) { return "Size" + std::to_string(param.param); });

}
