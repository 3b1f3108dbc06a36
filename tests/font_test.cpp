/*
 * Tests a bitmap font module: it reads glyph widths from a marker row on the top line of an image,
 * then measures, draws, places, formats, renders and recolours text. The font images are built in
 * memory, with a colour for each code, so expected output can be painted independently and
 * compared pixel by pixel. `FontTest` builds the shared test font in `SetUp` and frees it in
 * `TearDown`. Extra fonts and surfaces go into its `fonts` and `surfaces` vectors so `TearDown`
 * frees them too. `Draws` runs a drawing call on one background canvas, paints the expected glyphs
 * with `PaintExpected` on a second canvas, and compares the two with `SamePixels`.
 */
#include "gfx/font.h"
#include "gfx/font_test_api.h"
#include "gfx/pixel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Test fonts are 32-bit images built in memory. Glyph pixels carry a colour
// that names their code, and each glyph has one key-coloured (transparent)
// pixel at its top-left, so a drawn text can be checked pixel by pixel.
const int fontImageHeight = 6;

// Only 24 and 32 bits get explicit RGB masks, and `amask` is used only there. EXPECT_NE records a
// failure but still returns null, so every caller checks the result.
SDL_Surface* NewSurface(int w, int h, int bits = 32, Uint32 amask = 0)
{
    SDL_Surface* s = nullptr;
    if (bits == 24 || bits == 32) {
        s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, bits, 0xFF0000, 0x00FF00, 0x0000FF, amask);
    } else {
        s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, bits, 0, 0, 0, 0);
    }
    EXPECT_NE(s, nullptr) << SDL_GetError();
    return s;
}

Uint32 Marker(SDL_Surface* s)
{
    return SDL_MapRGB(s->format, 0xFF, 0x00, 0xFF);
}
Uint32 Key(SDL_Surface* s)
{
    return SDL_MapRGB(s->format, 0x00, 0x00, 0xFE);
}
// Red carries the code and green carries 255 minus the code, so codes 0 to 255 give distinct
// colours. A blue of 0x55 keeps every ink colour apart from Marker, Key and Background.
Uint32 Ink(SDL_Surface* s, int code)
{
    return SDL_MapRGB(s->format, static_cast<Uint8>(code), static_cast<Uint8>(255 - code), 0x55);
}
Uint32 Background(SDL_Surface* s)
{
    return SDL_MapRGB(s->format, 0x20, 0x20, 0x20);
}

void Fill(SDL_Surface* s, Uint32 value)
{
    SDL_FillRect(s, nullptr, value);
}

// '!' is 3 wide (so is the space), '"' is 1 wide, every other code up to
// 200 is 5 wide; codes above 200 have no glyph. Codes above 127 catch
// texts indexed by signed char.
int TestGlyphWidth(int code)
{
    // The space gets the same width as '!', matching how the scan sizes ' ' from the first glyph.
    if (code == '!' || code == ' ') {
        return 3;
    }
    if (code == '"') {
        return 1;
    }
    // Control codes such as '\n' (10) fall below ' ' and get 0. So does 230, being above 200.
    return code > ' ' && code <= 200 ? 5 : 0;
}

// A marker column, then for each code from '!' to 200 its run and one marker column.
SDL_Surface* MakeTestFontImage()
{
    // For codes 33 to 200 this adds 3+1 for '!', 1+1 for '"' and 166 times 5+1, so the image is
    // 1003 columns wide.
    int width = 1;
    for (int code = '!'; code <= 200; code++) {
        width += TestGlyphWidth(code) + 1;
    }
    SDL_Surface* s = NewSurface(width, fontImageHeight);
    if (s == nullptr) {
        return nullptr;
    }
    // Filling with the key leaves the bottom-left pixel (0,5) key-coloured. The font is expected
    // to take its colour key from that pixel.
    Fill(s, Key(s));
    // Pixel (0,0) sets the marker colour that the scan looks for along row 0.
    PutPixel(s, 0, 0, Marker(s));
    int x = 1;
    for (int code = '!'; code <= 200; code++) {
        const int w = TestGlyphWidth(code);
        for (int i = 0; i < w; i++) {
            for (int y = 0; y < fontImageHeight; y++) {
                PutPixel(s, x + i, y, Ink(s, code));
            }
        }
        // Glyph rectangles start at row 1, so (x,1) is the top-left pixel of the drawn glyph. This
        // is the hole that `PaintExpected` skips.
        PutPixel(s, x, 1, Key(s));
        // The marker sits just after the run. For example, '!' fills columns 1–3, its marker is at
        // column 4, and '"' starts at column 5.
        PutPixel(s, x + w, 0, Marker(s));
        x += w + 1;
    }
    return s;
}

// A glyph code and the canvas column where its left edge should land.
struct Placed {
    int code;
    int x;
};

// What drawing `placed` at row y should leave: `rows` glyph rows each, the
// hole left alone, everything clipped to the canvas.
void PaintExpected(SDL_Surface* canvas, const std::vector<Placed>& placed, int y, int rows)
{
    for (const Placed& p : placed) {
        for (int i = 0; i < TestGlyphWidth(p.code); i++) {
            for (int r = 0; r < rows; r++) {
                const int px = p.x + i;
                const int py = y + r;
                // The skip at i 0, r 0 matches the transparent hole made in `MakeTestFontImage`.
                // Everything off the canvas is dropped, because the drawing code clips the same
                // way.
                if ((i == 0 && r == 0) || px < 0 || px >= canvas->w || py < 0 || py >= canvas->h) {
                    continue;
                }
                PutPixel(canvas, px, py, Ink(canvas, p.code));
            }
        }
    }
}

// Lays a text out the plain way: each glyph after the previous one.
std::vector<Placed> Layout(const char* text, int x)
{
    std::vector<Placed> placed;
    // Reading the text as unsigned means 0xC8 becomes code 200, not a negative index.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; p++) {
        // A space only moves x forward, matching the blank that `FontDrawChar` leaves for ' '.
        // Codes with zero width are placed but paint nothing.
        if (*p != ' ') {
            placed.push_back({ *p, x });
        }
        x += TestGlyphWidth(*p);
    }
    return placed;
}

// Sizes are compared first. After that, every pixel is counted, and the first five differences are
// listed in hex.
testing::AssertionResult SamePixels(SDL_Surface* actual, SDL_Surface* expected)
{
    if (actual->w != expected->w || actual->h != expected->h) {
        return testing::AssertionFailure()
               << "size " << actual->w << "x" << actual->h << " vs " << expected->w << "x" << expected->h;
    }
    int differences = 0;
    testing::Message first;
    for (int y = 0; y < actual->h; y++) {
        for (int x = 0; x < actual->w; x++) {
            const Uint32 a = GetPixel(actual, x, y);
            const Uint32 e = GetPixel(expected, x, y);
            if (a != e) {
                if (differences < 5) {
                    first << " (" << x << "," << y << "): " << std::hex << a << " want " << e << std::dec;
                }
                differences++;
            }
        }
    }
    if (differences == 0) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << differences << " pixels differ:" << first;
}

std::string CapturedStdout()
{
    // gtest captures stdout at the file-descriptor level, so printf output still buffered in the C
    // stream must be flushed to be seen.
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// After `SetUp`, `font` is the current font, since `FontFromSurface` makes each new font current.
class FontTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_Surface* image = MakeTestFontImage();
        ASSERT_NE(image, nullptr);
        // The image goes to the font and is not put in `surfaces`.
        font = FontFromSurface(image);
        ASSERT_NE(font, nullptr);
    }

    void TearDown() override
    {
        // The current font is cleared before the fonts are freed, so no freed font stays current.
        FontSetCurrent(nullptr);
        for (FontInfo* f : fonts) {
            FontFree(f);
        }
        if (font != nullptr) {
            FontFree(font);
        }
        for (SDL_Surface* s : surfaces) {
            SDL_FreeSurface(s);
        }
    }

    // A second font, every glyph 7 pixels wide, made current as it is built.
    FontInfo* AddWideFont()
    {
        // Markers at columns 0, 8 and 16 give two 7-wide runs, at columns 1–7 and 9–15. These
        // become '!' and '"', and the space takes the width of '!'.
        SDL_Surface* image = NewSurface(17, 4);
        if (image == nullptr) {
            return nullptr;
        }
        Fill(image, Ink(image, 1));
        PutPixel(image, 0, 0, Marker(image));
        PutPixel(image, 8, 0, Marker(image));
        PutPixel(image, 16, 0, Marker(image));
        FontInfo* wide = FontFromSurface(image);
        if (wide != nullptr) {
            fonts.push_back(wide);
        }
        return wide;
    }

    // A grey background is used, so pixels no glyph touches compare equal on both canvases.
    SDL_Surface* Canvas(int w, int h = 10)
    {
        SDL_Surface* s = NewSurface(w, h);
        if (s != nullptr) {
            Fill(s, Background(s));
            surfaces.push_back(s);
        }
        return s;
    }

    // Draws with `draw` on one canvas, paints `placed` on another, compares.
    template <typename Draw>
    testing::AssertionResult Draws(int canvasWidth, Draw draw, const std::vector<Placed>& placed, int y = 2,
                                   int rows = fontImageHeight - 1)
    {
        SDL_Surface* actual = Canvas(canvasWidth);
        SDL_Surface* expected = Canvas(canvasWidth);
        if (actual == nullptr || expected == nullptr) {
            return testing::AssertionFailure() << "no canvas";
        }
        draw(actual);
        PaintExpected(expected, placed, y, rows);
        return SamePixels(actual, expected);
    }

    FontInfo* font = nullptr;
    std::vector<FontInfo*> fonts;
    std::vector<SDL_Surface*> surfaces;
};

// ---------------------------------------------------------------- glyph scan

struct ScanCase {
    const char* name;
    const char* markerRow; // 'M' marker pixel, anything else not
    // When set, marker pixels are 0 and the other marker-row pixels are ink. Otherwise the other
    // pixels are 0, so a zero pixel never plays both roles.
    bool markerIsZero;
    std::vector<std::pair<int, SDL_Rect>> glyphs; // code, x, w (y and h are checked apart)
    int spaceWidth;
    const char* output;
};

// gtest shows a case by its marker row.
void PrintTo(const ScanCase& c, std::ostream* os)
{
    *os << c.markerRow;
}

class FontScanTest : public testing::TestWithParam<ScanCase> {
protected:
    // There is no shared font here, so each case's scanned font is the only one made current.
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    void TearDown() override { FontSetCurrent(nullptr); }
};

// y 1 and h 4 are the rectangle every glyph gets in the 4-row scan images.
SDL_Rect Run(int x, int w)
{
    SDL_Rect r = { static_cast<Sint16>(x), 1, static_cast<Uint16>(w), 4 };
    return r;
}

TEST_P(FontScanTest, BuildsTheGlyphTableFromTheMarkerRow)
{
    const ScanCase& c = GetParam();
    const int width = static_cast<int>(strlen(c.markerRow));
    const int height = 4;
    SDL_Surface* image = NewSurface(width, height);
    ASSERT_NE(image, nullptr);
    const Uint32 marker = c.markerIsZero ? 0 : Marker(image);
    const Uint32 other = c.markerIsZero ? Ink(image, 40) : 0;
    // Rows 1 to 3 get ink so glyph columns have content. Row 0 is then overwritten from
    // `markerRow`.
    Fill(image, Ink(image, 50));
    for (int x = 0; x < width; x++) {
        PutPixel(image, x, 0, c.markerRow[x] == 'M' ? marker : other);
    }
    PutPixel(image, 0, height - 1, Key(image));

    testing::internal::CaptureStdout();
    FontInfo* f = FontFromSurface(image);
    EXPECT_EQ(CapturedStdout(), c.output);
    ASSERT_NE(f, nullptr);

    EXPECT_EQ(FontCurrent(), f);
    EXPECT_EQ(FontHeight(f), height);
    // All 256 entries are checked. Codes not listed must stay all zero, and ' ' must be full
    // height, starting at 0,0.
    for (int code = 0; code < 256; code++) {
        SDL_Rect want = { 0, 0, 0, 0 };
        for (const auto& [glyphCode, rect] : c.glyphs) {
            if (glyphCode == code) {
                want = rect;
            }
        }
        if (code == ' ') {
            want = { 0, 0, static_cast<Uint16>(c.spaceWidth), static_cast<Uint16>(height) };
        }
        const SDL_Rect& got = f->glyphs[code];
        EXPECT_TRUE(got.x == want.x && got.y == want.y && got.w == want.w && got.h == want.h)
            << "code " << code << ": " << got.x << "," << got.y << " " << got.w << "x" << got.h << " want " << want.x
            << "," << want.y << " " << want.w << "x" << want.h;
    }
    EXPECT_NE(f->surface->flags & SDL_SRCCOLORKEY, 0u);
    EXPECT_EQ(f->surface->format->colorkey, Key(image));
    FontFree(f);
}

// ClosedRuns traces as follows: the marker at 0, run 1–2 gives '!' width 2, the marker at 3, run
// 4–6 gives '"' width 3, and adjacent markers 7 and 8 enclose no run. WidthOne has no runs, so ' '
// gets width 0.
INSTANTIATE_TEST_SUITE_P(
    Images, FontScanTest,
    testing::Values(
        // Column 9 is a run that begins in the last column: not recorded.
        ScanCase{ "ClosedRuns", "M..M...MM.", false, { { 33, Run(1, 2) }, { 34, Run(4, 3) } }, 2, "" },
        // The last run meets the edge: it asks for column 6 once and ends there.
        ScanCase{
            "RunToTheEdge", "M..M..", false, { { 33, Run(1, 2) }, { 34, Run(4, 2) } }, 2, "x too big in GetPixel!\n" },
        ScanCase{ "RunToTheEdgeZeroMarker",
                  "M..M..",
                  true,
                  { { 33, Run(1, 2) }, { 34, Run(4, 2) } },
                  2,
                  "x too big in GetPixel!\n" },
        ScanCase{ "WidthOne", "M", false, {}, 0, "" }),
    [](const testing::TestParamInfo<ScanCase>& c) { return std::string(c.param.name); });

TEST_F(FontTest, ScanStopsAtCode255)
{
    // 230 one-pixel runs: the 223rd is code 255, the rest are ignored.
    std::string row = "M";
    // The row is 461 columns: one marker, then 230 pairs of one ink pixel and one marker.
    for (int i = 0; i < 230; i++) {
        row += ".M";
    }
    SDL_Surface* image = NewSurface(static_cast<int>(row.size()), 3);
    ASSERT_NE(image, nullptr);
    Fill(image, Ink(image, 1));
    for (size_t x = 0; x < row.size(); x++) {
        if (row[x] == 'M') {
            PutPixel(image, static_cast<int>(x), 0, Marker(image));
        }
    }
    FontInfo* f = FontFromSurface(image);
    ASSERT_NE(f, nullptr);
    fonts.push_back(f);
    EXPECT_EQ(f->glyphs[33].x, 1);
    // The run with index 222 starts at column 1 + 2·222 = 445 and gets code 33 + 222 = 255.
    EXPECT_EQ(f->glyphs[255].x, 1 + 2 * 222);
    EXPECT_EQ(f->glyphs[255].w, 1);
    EXPECT_EQ(f->height, 3);
}

// ---------------------------------------------------------------- loading

TEST_F(FontTest, FontLoadOfAMissingFileFailsQuietly)
{
    testing::internal::CaptureStdout();
    FontInfo* f = FontLoad("GFX/there-is-no-such-font.png");
    // A missing file prints nothing and returns null.
    EXPECT_EQ(CapturedStdout(), "");
    EXPECT_EQ(f, nullptr);
    // A failed load leaves the current font as it was.
    EXPECT_EQ(FontCurrent(), font);
}

TEST_F(FontTest, FontLoadScansTheGameFont)
{
    FILE* file = fopen("GFX/parafont.png", "rb");
    // The test is skipped, not failed, when the game image is absent.
    if (file == nullptr) {
        GTEST_SKIP() << "GFX/parafont.png is not there yet";
    }
    fclose(file);

    FontInfo* f = FontLoad("GFX/parafont.png");
    ASSERT_NE(f, nullptr);
    fonts.push_back(f);
    EXPECT_EQ(FontCurrent(), f);
    EXPECT_EQ(FontHeight(f), f->surface->h);
    EXPECT_GT(FontGlyphWidth(f, '!'), 0);
    // The space takes the width of '!', as in the in-memory images.
    EXPECT_EQ(FontGlyphWidth(f, ' '), FontGlyphWidth(f, '!'));
    EXPECT_EQ(f->glyphs['!'].y, 1);
    EXPECT_EQ(f->glyphs['!'].h, f->surface->h);
    LockSurfaceIfNeeded(f->surface);
    // The bottom-left pixel is read under lock, for comparison with the colour key.
    const Uint32 key = GetPixel(f->surface, 0, f->surface->h - 1);
    UnlockSurfaceIfNeeded(f->surface);
    EXPECT_NE(f->surface->flags & SDL_SRCCOLORKEY, 0u);
    EXPECT_EQ(f->surface->format->colorkey, key);

    // What the game does with it: turn it red.
    FontInfo* red = FontRecolor(f, 255, 0, 0);
    ASSERT_NE(red, nullptr);
    fonts.push_back(red);
    EXPECT_EQ(red->surface->format->colorkey, key);
    int inked = 0;
    for (int y = 0; y < red->surface->h; y++) {
        for (int x = 0; x < red->surface->w; x++) {
            const Uint32 pixel = GetPixel(red->surface, x, y);
            // Pixels that were key in the source must still be key after recolouring.
            if (GetPixel(f->surface, x, y) == key) {
                EXPECT_EQ(pixel, key) << x << "," << y;
                continue;
            }
            Uint8 r = 0;
            Uint8 g = 0;
            Uint8 b = 0;
            SDL_GetRGB(pixel, red->surface->format, &r, &g, &b);
            // With factors 255,0,0, green and blue must be zero on every non-key pixel. At least
            // one pixel must keep some red.
            EXPECT_TRUE(g == 0 && b == 0) << x << "," << y;
            inked += r != 0;
        }
    }
    EXPECT_GT(inked, 0);
}

// ---------------------------------------------------------------- measuring and drawing

TEST_F(FontTest, TextWidthSumsGlyphWidths)
{
    EXPECT_EQ(FontTextWidthWith(font, ""), 0);
    // 'a' is 5, '!' is 3 and '"' is 1.
    EXPECT_EQ(FontTextWidthWith(font, "a!\""), 5 + 3 + 1);
    EXPECT_EQ(FontTextWidthWith(font, "a a"), 5 + 3 + 5);
    // Bytes index the table unsigned; '\n' and 230 have no glyph.
    EXPECT_EQ(FontTextWidthWith(font, "a\xC8\n\xE6"
                                      "a"),
              15);
    // The form without a font uses the current font, which here is `font`.
    EXPECT_EQ(FontTextWidth("ab"), 10);
    // Every space counts, including leading, trailing and doubled ones.
    EXPECT_EQ(CountSpaces(" a  b "), 4);
    EXPECT_EQ(CountSpaces("ab"), 0);
}

TEST_F(FontTest, DrawCharBlitsOneGlyphAndReturnsItsWidth)
{
    int advance = -1;
    // A 5-wide 'k' at column 4 covers columns 4–8 of rows 2–6, except its hole at (4,2).
    EXPECT_TRUE(Draws(20, [&](SDL_Surface* d) { advance = FontDrawChar(d, 4, 2, 'k'); }, { { 'k', 4 } }));
    EXPECT_EQ(advance, 5);

    // Partly off the left edge: the visible part is drawn, the full width returned.
    EXPECT_TRUE(Draws(20, [&](SDL_Surface* d) { advance = FontDrawChar(d, -2, 2, 'k'); }, { { 'k', -2 } }));
    EXPECT_EQ(advance, 5);

    // A space draws nothing but still advances by its 3 pixels.
    EXPECT_TRUE(Draws(20, [&](SDL_Surface* d) { advance = FontDrawChar(d, 4, 2, ' '); }, {}));
    EXPECT_EQ(advance, 3);

    EXPECT_TRUE(Draws(20, [&](SDL_Surface* d) { advance = FontDrawChar(d, 4, 2, 230); }, {}));
    EXPECT_EQ(advance, 0);
    EXPECT_TRUE(Draws(20, [&](SDL_Surface* d) { advance = FontDrawChar(d, 4, 2, '\n'); }, {}));
    EXPECT_EQ(advance, 0);
}

TEST_F(FontTest, DrawTextAdvancesByEachGlyph)
{
    // 0xC8 (200) has a 5-wide glyph. 0xE6 (230) has none and advances 0, so 'z' follows straight
    // after 200.
    const char* text = "a! \"b\xC8\xE6z";
    EXPECT_TRUE(Draws(
        60, [&](SDL_Surface* d) { FontDrawText(d, 3, 2, text); }, Layout(text, 3)));
    EXPECT_TRUE(Draws(60, [&](SDL_Surface* d) { FontDrawText(d, 3, 2, ""); }, {}));
}

TEST_F(FontTest, ExplicitFontFormsIgnoreTheCurrentFont)
{
    // A current font whose glyphs are all 7 pixels wide would shift everything.
    FontInfo* other = AddWideFont();
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(FontCurrent(), other);

    EXPECT_EQ(FontTextWidthWith(font, "ab"), 10);
    // '!' and '"' are 7 wide each in the current wide font, giving 14. The test font would give 4.
    EXPECT_EQ(FontTextWidth("!\""), 14);
    EXPECT_TRUE(Draws(
        40, [&](SDL_Surface* d) { FontDrawTextWith(d, font, 1, 2, "ab c"); }, Layout("ab c", 1)));
}

TEST_F(FontTest, HeightLimitsTheRowsDrawn)
{
    struct Case {
        int height;
        int wantHeight;
        int rowsDrawn;
    };
    // The glyph rectangle starts at row 1, so the default height draws one row less.
    const Case cases[] = {
        { -1, fontImageHeight, fontImageHeight - 1 },
        { 0, 0, 0 },
        { 2, 2, 2 },
        { fontImageHeight, fontImageHeight, fontImageHeight - 1 },
        { fontImageHeight + 4, fontImageHeight + 4, fontImageHeight - 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "height " << c.height);
        // Each case starts from height 6, because the setting stays on the shared font between
        // iterations.
        FontSetHeight(font, fontImageHeight);
        FontSetHeight(font, c.height);
        EXPECT_EQ(FontHeight(font), c.wantHeight);
        // Height 2 shows rows 2–3 only. Heights at or above 6 still show 5 rows, because the image
        // runs out.
        EXPECT_TRUE(Draws(
            40, [&](SDL_Surface* d) { FontDrawText(d, 1, 2, "ab!c"); }, Layout("ab!c", 1), 2, c.rowsDrawn));
    }
}

// ---------------------------------------------------------------- placement

TEST_F(FontTest, LeftCentredAndRightPlacement)
{
    // 20 five-pixel letters and a one-pixel '"': 101 wide.
    const char* text = "abcdefghijklmnopqrst\"";
    // Each width is derived from 101.
    ASSERT_EQ(FontTextWidth(text), 101);
    EXPECT_TRUE(Draws(
        640, [&](SDL_Surface* d) { FontDrawLeft(d, 2, text); }, Layout(text, 0)));
    // 320 - 50, each half truncated by itself.
    EXPECT_TRUE(Draws(
        640, [&](SDL_Surface* d) { FontDrawCentered(d, 2, text); }, Layout(text, 270)));
    // Ends one column short of the right edge.
    EXPECT_TRUE(Draws(
        640, [&](SDL_Surface* d) { FontDrawRight(d, 2, text); }, Layout(text, 538)));
}

// Total width is 6 letters × 5 + 2 spaces × 3 = 36. The extra pixels to share are the canvas width
// less 36 less 1, so at 100 they are 63.
TEST_F(FontTest, JustifiedSpreadsWordsToTheRightEdge)
{
    struct Case {
        const char* text;
        int width;
        std::vector<Placed> placed;
    };
    // At width 100, 'b' ends at column 10, and a gap of 3 + 31 + 1 = 35 puts 'c' at 45 and 'e' at
    // 55 + 35 = 90.
    const Case cases[] = {
        // Total 36, extra 63: rem 1, per 31; the first two gaps get one more pixel.
        { "ab cd ef", 100, { { 'a', 0 }, { 'b', 5 }, { 'c', 45 }, { 'd', 50 }, { 'e', 90 }, { 'f', 95 } } },
        // Extra 62: rem 0, per 31; only the first gap gets one more.
        { "ab cd ef", 99, { { 'a', 0 }, { 'b', 5 }, { 'c', 45 }, { 'd', 50 }, { 'e', 89 }, { 'f', 94 } } },
        // Extra 1 over two spaces: per 0, both gaps widen by one.
        { "ab cd ef", 38, { { 'a', 0 }, { 'b', 5 }, { 'c', 14 }, { 'd', 19 }, { 'e', 28 }, { 'f', 33 } } },
        // Empty words before, between and after spaces still take their gap.
        { " ab", 20, { { 'a', 10 }, { 'b', 15 } } },
        { "a  b", 30, { { 'a', 0 }, { 'b', 25 } } },
        { "ab ", 20, { { 'a', 0 }, { 'b', 5 } } },
        // No room to spread, or no space: drawn as it is from x 0.
        { "ab cd ef", 37, Layout("ab cd ef", 0) },
        { "ab cd ef", 30, Layout("ab cd ef", 0) },
        { "abcdef", 100, Layout("abcdef", 0) },
        { "", 100, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.text << "' on " << c.width);
        // Each case draws at row 2 from x 0, with the canvas width as the line width.
        EXPECT_TRUE(Draws(
            c.width, [&](SDL_Surface* d) { FontDrawJustified(d, 2, c.text); }, c.placed));
    }
}

// ---------------------------------------------------------------- printf forms

TEST_F(FontTest, PrintFormsFormatThenDrawLikeTheirDrawForm)
{
    // The explicit forms get a font that is not current.
    FontInfo* wide = AddWideFont();
    ASSERT_NE(wide, nullptr);
    FontSetCurrent(font);

    const char* text = "ab 42 x";
    // Both sides are drawn on fresh 120-wide canvases, so the print form must match its draw form
    // exactly.
    auto same = [&](auto print, auto draw) {
        SDL_Surface* actual = Canvas(120);
        SDL_Surface* expected = Canvas(120);
        print(actual);
        draw(expected);
        return SamePixels(actual, expected);
    };
    EXPECT_TRUE(same([](SDL_Surface* d) { FontPrint(d, 3, 2, "%s %d %c", "ab", 42, 'x'); },
                     [&](SDL_Surface* d) { FontDrawTextWith(d, font, 3, 2, text); }));
    EXPECT_TRUE(same([&](SDL_Surface* d) { FontPrintWith(d, font, 3, 2, "%s %d %c", "ab", 42, 'x'); },
                     [&](SDL_Surface* d) { FontDrawTextWith(d, font, 3, 2, text); }));
    EXPECT_TRUE(same([](SDL_Surface* d) { FontPrintLeft(d, 2, "%s %d %c", "ab", 42, 'x'); },
                     [&](SDL_Surface* d) { FontDrawLeftWith(d, font, 2, text); }));
    EXPECT_TRUE(same([](SDL_Surface* d) { FontPrintCentered(d, 2, "%s %d %c", "ab", 42, 'x'); },
                     [&](SDL_Surface* d) { FontDrawCenteredWith(d, font, 2, text); }));
    EXPECT_TRUE(same([](SDL_Surface* d) { FontPrintRight(d, 2, "%s %d %c", "ab", 42, 'x'); },
                     [&](SDL_Surface* d) { FontDrawRightWith(d, font, 2, text); }));
    EXPECT_TRUE(same([](SDL_Surface* d) { FontPrintJustified(d, 2, "%s %d %c", "ab", 42, 'x'); },
                     [&](SDL_Surface* d) { FontDrawJustifiedWith(d, font, 2, text); }));

    const char* wideText = "!\"!";
    EXPECT_TRUE(same([&](SDL_Surface* d) { FontPrintWith(d, wide, 3, 2, "%s", wideText); },
                     [&](SDL_Surface* d) { FontDrawTextWith(d, wide, 3, 2, wideText); }));
    EXPECT_TRUE(same([&](SDL_Surface* d) { FontPrintLeftWith(d, wide, 2, "%s", wideText); },
                     [&](SDL_Surface* d) { FontDrawLeftWith(d, wide, 2, wideText); }));
    EXPECT_TRUE(same([&](SDL_Surface* d) { FontPrintCenteredWith(d, wide, 2, "%s", wideText); },
                     [&](SDL_Surface* d) { FontDrawCenteredWith(d, wide, 2, wideText); }));
    EXPECT_TRUE(same([&](SDL_Surface* d) { FontPrintRightWith(d, wide, 2, "%s", wideText); },
                     [&](SDL_Surface* d) { FontDrawRightWith(d, wide, 2, wideText); }));
    // The justified form is checked with a format that has a space, so there is a gap to spread.
    EXPECT_TRUE(same([&](SDL_Surface* d) { FontPrintJustifiedWith(d, wide, 2, "! %s", "!"); },
                     [&](SDL_Surface* d) { FontDrawJustifiedWith(d, wide, 2, "! !"); }));
}

TEST_F(FontTest, PrintCutsTextTo1023Characters)
{
    // '"' is one pixel wide, so the text's length is its drawn width.
    const std::string longText(1500, '"');
    EXPECT_TRUE(Draws(
        1600, [&](SDL_Surface* d) { FontPrint(d, 0, 2, "%s", longText.c_str()); },
        Layout(longText.substr(0, 1023).c_str(), 0)));
}

// ---------------------------------------------------------------- rendering to a surface

TEST_F(FontTest, RenderToSurfaceMakesAKeyedSurfaceOfTheText)
{
    const char* text = "ab!c";
    SDL_Surface* rendered = FontRenderToSurface(text);
    ASSERT_NE(rendered, nullptr);
    surfaces.push_back(rendered);

    // 'a', 'b', '!' and 'c' give 5 + 5 + 3 + 5 = 18.
    EXPECT_EQ(rendered->w, 18);
    EXPECT_EQ(rendered->h, fontImageHeight);
    EXPECT_EQ(rendered->format->BitsPerPixel, 32);
    EXPECT_EQ(rendered->format->Rmask, font->surface->format->Rmask);
    EXPECT_EQ(rendered->format->Bmask, font->surface->format->Bmask);
    EXPECT_NE(rendered->flags & SDL_SRCCOLORKEY, 0u);
    EXPECT_EQ(rendered->format->colorkey, Key(rendered));

    // Key everywhere but the glyphs; the last row stays key.
    SDL_Surface* expected = NewSurface(18, fontImageHeight);
    ASSERT_NE(expected, nullptr);
    surfaces.push_back(expected);
    Fill(expected, Key(expected));
    // Glyphs start at row 0 of the rendered surface and fill 5 rows, so row 5 stays key.
    PaintExpected(expected, Layout(text, 0), 0, fontImageHeight - 1);
    EXPECT_TRUE(SamePixels(rendered, expected));

    // The rendered height follows the font's height setting, here 3.
    FontSetHeight(font, 3);
    SDL_Surface* short3 = FontRenderToSurfaceWith(font, "b");
    ASSERT_NE(short3, nullptr);
    surfaces.push_back(short3);
    EXPECT_EQ(short3->w, 5);
    EXPECT_EQ(short3->h, 3);
}

// ---------------------------------------------------------------- recolouring

struct RecolorDepth {
    int bits;
    Uint32 amask;
};

void PrintTo(const RecolorDepth& d, std::ostream* os)
{
    *os << d.bits << " bpp" << (d.amask != 0 ? " with alpha" : "");
}

// `FontTest` is inherited, so the test font exists and can be made current during recolouring.
class FontRecolorTest : public FontTest, public testing::WithParamInterface<RecolorDepth> {};

TEST_P(FontRecolorTest, ScalesEveryChannelButLeavesKeyAndSource)
{
    const RecolorDepth depth = GetParam();
    // Row 0 is the marker row; the other rows hold the colours under test.
    SDL_Surface* image = NewSurface(4, 3, depth.bits, depth.amask);
    ASSERT_NE(image, nullptr);
    // The key fills the image, so bottom-left (0,2) stays key and becomes the colour key.
    const Uint32 key = SDL_MapRGBA(image->format, 10, 20, 30, 255);
    Fill(image, key);
    PutPixel(image, 0, 0, SDL_MapRGBA(image->format, 0, 0, 0, 255));
    PutPixel(image, 3, 0, SDL_MapRGBA(image->format, 0, 0, 0, 255));
    PutPixel(image, 1, 0, SDL_MapRGBA(image->format, 1, 2, 3, 255));
    PutPixel(image, 2, 0, SDL_MapRGBA(image->format, 1, 2, 3, 255));
    PutPixel(image, 1, 1, SDL_MapRGBA(image->format, 255, 255, 255, 255));
    PutPixel(image, 2, 1, SDL_MapRGBA(image->format, 128, 200, 40, 255));
    PutPixel(image, 1, 2, SDL_MapRGBA(image->format, 254, 1, 128, 0x80));

    FontInfo* source = FontFromSurface(image);
    ASSERT_NE(source, nullptr);
    fonts.push_back(source);
    FontSetHeight(source, 2);
    FontSetCurrent(font);

    std::vector<Uint32> before;
    for (int y = 0; y < 3; y++) {
        for (int x = 0; x < 4; x++) {
            before.push_back(GetPixel(image, x, y));
        }
    }

    struct Expect {
        int x, y;
        Uint8 r, g, b;
    };
    struct Case {
        Uint8 fr, fg, fb;
        std::vector<Expect> pixels;
    };
    // A factor of 255 gives back each channel, and 0 clears it. So black marker (0,0) stays black.
    // In the last case, (2,1) gives 128·128/255 = 64.25 → 64, 200·254/255 = 199.2 → 199, and
    // 40·200/255 = 31.4 → 31.
    const Case cases[] = {
        { 255,
          255,
          255,
          { { 1, 1, 255, 255, 255 }, { 2, 1, 128, 200, 40 }, { 1, 2, 254, 1, 128 }, { 1, 0, 1, 2, 3 } } },
        { 255, 0, 0, { { 1, 1, 255, 0, 0 }, { 2, 1, 128, 0, 0 }, { 1, 2, 254, 0, 0 }, { 0, 0, 0, 0, 0 } } },
        // Rounded down, never to nearest: 127.49, 0.996 and 100.39.
        { 128, 254, 200, { { 1, 2, 127, 0, 100 }, { 2, 1, 64, 199, 31 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "factors " << int(c.fr) << "," << int(c.fg) << "," << int(c.fb));
        FontInfo* red = FontRecolor(source, c.fr, c.fg, c.fb);
        ASSERT_NE(red, nullptr);
        fonts.push_back(red);

        EXPECT_EQ(FontCurrent(), font);
        // The recoloured font gets its own surface, not the source's.
        EXPECT_NE(red->surface, source->surface);
        EXPECT_EQ(red->height, 2);
        // The glyph table must match the source byte for byte.
        EXPECT_EQ(memcmp(red->glyphs, source->glyphs, sizeof(red->glyphs)), 0);
        EXPECT_EQ(red->surface->format->BitsPerPixel, depth.bits);
        EXPECT_EQ(red->surface->format->Rmask, image->format->Rmask);
        EXPECT_EQ(red->surface->format->Amask, image->format->Amask);
        EXPECT_NE(red->surface->flags & SDL_SRCCOLORKEY, 0u);
        EXPECT_EQ(red->surface->format->colorkey, key);

        for (const Expect& e : c.pixels) {
            Uint8 r = 0;
            Uint8 g = 0;
            Uint8 b = 0;
            Uint8 a = 0;
            SDL_GetRGBA(GetPixel(red->surface, e.x, e.y), red->surface->format, &r, &g, &b, &a);
            Uint8 unused = 0;
            Uint8 sourceAlpha = 0;
            SDL_GetRGBA(GetPixel(image, e.x, e.y), image->format, &unused, &unused, &unused, &sourceAlpha);
            EXPECT_EQ(r, e.r) << e.x << "," << e.y;
            EXPECT_EQ(g, e.g) << e.x << "," << e.y;
            EXPECT_EQ(b, e.b) << e.x << "," << e.y;
            EXPECT_EQ(a, sourceAlpha) << e.x << "," << e.y;
        }
        // Key pixels, everywhere they are, keep their value.
        for (int y = 0; y < 3; y++) {
            for (int x = 0; x < 4; x++) {
                if (before[y * 4 + x] == key) {
                    EXPECT_EQ(GetPixel(red->surface, x, y), key) << x << "," << y;
                }
            }
        }
    }

    // The source pixels, surface, height and colour key stay as they were after all three
    // recolours.
    for (int y = 0; y < 3; y++) {
        for (int x = 0; x < 4; x++) {
            EXPECT_EQ(GetPixel(image, x, y), before[y * 4 + x]) << "source " << x << "," << y;
        }
    }
    EXPECT_EQ(source->surface, image);
    EXPECT_EQ(source->height, 2);
    EXPECT_NE(image->flags & SDL_SRCCOLORKEY, 0u);
    EXPECT_EQ(image->format->colorkey, key);
}

// Three formats are tested: 24 bits, 32 bits without alpha and 32 bits with an alpha mask.
INSTANTIATE_TEST_SUITE_P(Depths, FontRecolorTest,
                         testing::Values(RecolorDepth{ 24, 0 }, RecolorDepth{ 32, 0 }, RecolorDepth{ 32, 0xFF000000 }),
                         [](const testing::TestParamInfo<RecolorDepth>& c) {
                             return std::to_string(c.param.bits) + (c.param.amask != 0 ? "bppAlpha" : "bpp");
                         });

}
