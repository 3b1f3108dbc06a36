// Replays the committed image corpus and the game's own images through the
// same path the fuzzer drives (support/image_path.cpp). The replay runs
// in a child process under alarm(), so a decoder that spins for ever fails
// the test instead of hanging the suite; the parent does the checking.
#include "image_path.h"
#include "gfx/image.h"
#include "support.h"

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Input {
    std::string name;
    std::vector<uint8_t> bytes;
};

struct Outcome {
    std::string name;
    int loaded;
    std::string reason;
    double milliseconds;
};

struct Replay {
    std::vector<Outcome> outcomes;
    bool finished;   // the child exited normally with status 0
    std::string how; // otherwise, what became of it
    double seconds;
    std::string err; // what the child wrote on stderr
};

// Generous: the whole corpus takes well under a second; a hang takes for ever.
constexpr unsigned corpusLimitSeconds = 60;

std::vector<uint8_t> ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<Input> ReadPngs(const fs::path& folder, const std::string& prefix)
{
    std::vector<Input> inputs;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file())
            inputs.push_back({ prefix + entry.path().filename().string(), ReadFile(entry.path()) });
    }
    std::sort(inputs.begin(), inputs.end(), [](const Input& a, const Input& b) { return a.name < b.name; });
    return inputs;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

std::string OneLine(const char* text)
{
    std::string line = text;
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::replace(line.begin(), line.end(), '\t', ' ');
    return line;
}

std::string ReadAll(FILE* file)
{
    std::string text;
    rewind(file);
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    return text;
}

// Runs every input in a forked child that alarm() kills after limitSeconds;
// the child sends back one line per input as it finishes it.
Replay ReplayInChild(const std::vector<Input>& inputs, unsigned limitSeconds)
{
    Replay replay = { {}, false, "", 0.0, "" };
    int fds[2];
    if (pipe(fds) != 0) {
        replay.how = "no pipe";
        return replay;
    }
    FILE* errors = tmpfile();
    if (errors == nullptr) {
        replay.how = "no temporary file";
        close(fds[0]);
        close(fds[1]);
        return replay;
    }
    fflush(stdout);
    fflush(stderr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        replay.how = "no fork";
        close(fds[0]);
        close(fds[1]);
        fclose(errors);
        return replay;
    }
    if (child == 0) {
        close(fds[0]);
        alarm(limitSeconds);
        // The font scan reports every open glyph run on stdout; a corpus of
        // odd fonts would fill the test log with it.
        if (freopen("/dev/null", "w", stdout) == nullptr || dup2(fileno(errors), 2) < 0)
            _exit(3);
        FILE* out = fdopen(fds[1], "w");
        if (out == nullptr)
            _exit(3);
        for (const Input& input : inputs) {
            const auto begin = std::chrono::steady_clock::now();
            ImagePathResult result = RunImagePath(input.bytes.data(), input.bytes.size());
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - begin;
            fprintf(out, "%d\t%.3f\t%s\n", result.loaded, took.count(), OneLine(result.reason).c_str());
            fflush(out);
        }
        fclose(out);
        _exit(0);
    }
    close(fds[1]);
    FILE* in = fdopen(fds[0], "r");
    char line[512];
    while (in != nullptr && fgets(line, sizeof line, in) != nullptr && replay.outcomes.size() < inputs.size()) {
        Outcome outcome = { inputs[replay.outcomes.size()].name, 0, "", 0.0 };
        char reason[512] = "";
        if (sscanf(line, "%d\t%lf\t%511[^\n]", &outcome.loaded, &outcome.milliseconds, reason) < 2)
            break;
        outcome.reason = reason;
        replay.outcomes.push_back(outcome);
    }
    if (in != nullptr)
        fclose(in);
    else
        close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    replay.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    replay.err = ReadAll(errors);
    fclose(errors);
    replay.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!replay.finished) {
        const std::string next = replay.outcomes.size() < inputs.size() ? inputs[replay.outcomes.size()].name : "?";
        if (WIFSIGNALED(status))
            replay.how = std::string("killed by signal ") + std::to_string(WTERMSIG(status)) + " while on " + next;
        else
            replay.how = "exit status " + std::to_string(WEXITSTATUS(status)) + " while on " + next;
    }
    return replay;
}

// PNG pieces for the inputs the tests build themselves.
void PutBigEndian(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// The shared form, for the files built as strings.
using ::PutBigEndian;

std::vector<uint8_t> SignatureAndOnePixelHeader()
{
    // Signature, then IHDR for a 1x1 8-bit grey image with its right CRC.
    return { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I',  'H',  'D',  'R', 0,
             0,    0,   1,   0,   0,    0,    1,    8,    0, 0, 0, 0,  0x3a, 0x7e, 0x9b, 0x55 };
}

TEST(Corpus, ReplaysEveryInputCleanlyAndInTime)
{
    const std::vector<Input> corpus = ReadPngs("tests/corpus/images", "");
    const std::vector<Input> gfx = ReadPngs("GFX", "GFX/");
    ASSERT_GE(corpus.size(), 50u) << "the committed corpus is missing";
    ASSERT_EQ(gfx.size(), 13u);
    std::vector<Input> inputs = corpus;
    inputs.insert(inputs.end(), gfx.begin(), gfx.end());

    const Replay replay = ReplayInChild(inputs, corpusLimitSeconds);
    ASSERT_TRUE(replay.finished) << replay.how;
    ASSERT_EQ(replay.outcomes.size(), inputs.size());
    EXPECT_LT(replay.seconds, corpusLimitSeconds);
    // SDL_image's libpng prints its warnings there; none may reach it.
    EXPECT_EQ(replay.err, "");

    int mustLoad = 0;
    int mustFail = 0;
    const Outcome* slowest = &replay.outcomes[0];
    for (const Outcome& outcome : replay.outcomes) {
        SCOPED_TRACE(outcome.name);
        if (outcome.loaded)
            EXPECT_EQ(outcome.reason, "");
        else
            EXPECT_NE(outcome.reason, "") << "refused without a reason";
        if (StartsWith(outcome.name, "ok_") || StartsWith(outcome.name, "GFX/")) {
            EXPECT_EQ(outcome.loaded, 1) << outcome.reason;
            mustLoad += 1;
        }
        if (StartsWith(outcome.name, "bad_")) {
            EXPECT_EQ(outcome.loaded, 0);
            mustFail += 1;
        }
        if (outcome.milliseconds > slowest->milliseconds)
            slowest = &outcome;
    }
    EXPECT_GE(mustLoad, 40);
    EXPECT_GE(mustFail, 15);
    printf("replayed %zu inputs in %.2f s; slowest %s, %.1f ms\n", replay.outcomes.size(), replay.seconds,
           slowest->name.c_str(), slowest->milliseconds);
}

// The file that made SDL_image 1.2 spin for ever: a 1x1 IHDR, then only the
// header of a tEXt chunk that claims 16 bytes.
TEST(Corpus, TextChunkCutAfterItsHeaderFailsAtOnce)
{
    std::vector<uint8_t> bytes = SignatureAndOnePixelHeader();
    PutBigEndian(bytes, 16);
    for (char c : { 't', 'E', 'X', 't' })
        bytes.push_back(static_cast<uint8_t>(c));
    ASSERT_EQ(bytes.size(), 41u);

    const Replay replay = ReplayInChild({ { "truncated tEXt", bytes } }, 10);
    ASSERT_TRUE(replay.finished) << replay.how;
    ASSERT_EQ(replay.outcomes.size(), 1u);
    EXPECT_EQ(replay.outcomes[0].loaded, 0);
    EXPECT_NE(replay.outcomes[0].reason, "");
}

// Found by the fuzzer: an ancillary chunk whose length says nearly 2 GB made
// libpng allocate and clear that much before it found the file short, which
// took many seconds and gigabytes for a file of 60 bytes. The check now
// measures every chunk against the file first.
TEST(Corpus, ChunkLongerThanTheFileIsRefusedBeforeDecoding)
{
    std::vector<uint8_t> bytes = SignatureAndOnePixelHeader();
    PutBigEndian(bytes, 0x70485973);
    for (char c : { 't', 'E', 'X', 't' })
        bytes.push_back(static_cast<uint8_t>(c));
    for (int i = 0; i < 20; i++)
        bytes.push_back(static_cast<uint8_t>('a' + i));

    const Replay replay = ReplayInChild({ { "huge tEXt", bytes } }, 10);
    ASSERT_TRUE(replay.finished) << replay.how;
    ASSERT_EQ(replay.outcomes.size(), 1u);
    EXPECT_EQ(replay.outcomes[0].loaded, 0);
    EXPECT_EQ(replay.outcomes[0].reason, "tEXt: chunk of 1883789683 bytes runs past the end of the file");
}

// A grey PNG whose tRNS chunk names one transparent grey came out of
// SDL_image as 16-bit "RGB 5-6-5" pixels (wrong colours) on little-endian
// machines and as "Out of memory" on big-endian ones. It must load as every
// grey PNG does, 8 bits a pixel over the 256 greys, with the transparent
// grey as the colour key, on every processor and at every grey depth.
TEST(Corpus, AGreyImageWithATransparentGreyLoadsAsGreysWithThatKey)
{
    struct Case {
        int depth;
        unsigned key;                 // in the file's depth
        std::vector<unsigned> pixels; // one row
        std::vector<int> expected;    // the pixels as 8-bit greys
        int expectedKey;
    };
    const Case cases[] = {
        { 1, 1, { 0, 1, 1, 0, 1, 0, 0, 1, 1 }, { 0, 255, 255, 0, 255, 0, 0, 255, 255 }, 255 },
        { 2, 2, { 0, 1, 2, 3 }, { 0, 85, 170, 255 }, 170 },
        { 4, 0, { 0, 7, 15, 9 }, { 0, 119, 255, 153 }, 0 },
        { 8, 200, { 0, 200, 17, 255 }, { 0, 200, 17, 255 }, 200 },
        { 16, 0x1234, { 0x0000, 0x1234, 0xfffe, 0x80ff }, { 0x00, 0x12, 0xff, 0x80 }, 0x12 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("depth " + std::to_string(c.depth));
        const uint32_t width = static_cast<uint32_t>(c.pixels.size());
        std::string header;
        PutBigEndian(header, width);
        PutBigEndian(header, 1);
        for (int b : { c.depth, 0, 0, 0, 0 })
            header += static_cast<char>(b);
        // One row, filter "none", the samples packed from the high bit down.
        std::vector<uint8_t> row((width * static_cast<uint32_t>(c.depth) + 7) / 8 + 1, 0);
        for (uint32_t x = 0; x < width; x++) {
            if (c.depth == 16) {
                row[1 + 2 * x] = static_cast<uint8_t>(c.pixels[x] >> 8);
                row[2 + 2 * x] = static_cast<uint8_t>(c.pixels[x]);
                continue;
            }
            const uint32_t bit = x * static_cast<uint32_t>(c.depth);
            row[1 + bit / 8] |= static_cast<uint8_t>(c.pixels[x] << (8 - c.depth - bit % 8));
        }
        std::vector<uint8_t> compressed(compressBound(static_cast<uLong>(row.size())));
        uLongf compressedSize = static_cast<uLongf>(compressed.size());
        ASSERT_EQ(compress(compressed.data(), &compressedSize, row.data(), static_cast<uLong>(row.size())), Z_OK);
        compressed.resize(compressedSize);
        const std::string key = { static_cast<char>(c.key >> 8), static_cast<char>(c.key & 0xff) };
        const std::string png = "\x89PNG\r\n\x1a\n" + PngChunk("IHDR", header) + PngChunk("tRNS", key) +
                                PngChunk("IDAT", std::string(compressed.begin(), compressed.end())) +
                                PngChunk("IEND", "");

        SDL_Surface* image = ImageLoadFromMemory(png.data(), png.size());
        ASSERT_NE(image, nullptr) << SDL_GetError();
        ASSERT_EQ(image->format->BitsPerPixel, 8);
        ASSERT_NE(image->format->palette, nullptr);
        EXPECT_EQ(image->flags & SDL_SRCCOLORKEY, static_cast<Uint32>(SDL_SRCCOLORKEY));
        EXPECT_EQ(image->format->colorkey, static_cast<Uint32>(c.expectedKey));
        for (uint32_t x = 0; x < width; x++) {
            const Uint8 index = static_cast<const Uint8*>(image->pixels)[x];
            const SDL_Color colour = image->format->palette->colors[index];
            EXPECT_EQ(colour.r, c.expected[x]) << "pixel " << x;
            EXPECT_EQ(colour.g, c.expected[x]) << "pixel " << x;
            EXPECT_EQ(colour.b, c.expected[x]) << "pixel " << x;
            EXPECT_EQ(index == c.expectedKey, c.pixels[x] == c.key) << "pixel " << x;
        }
        SDL_FreeSurface(image);
    }
}

// Runs load with stderr sent to a temporary file; returns what reached it.
template <typename Load> std::string StderrOf(Load load)
{
    fflush(stderr);
    FILE* capture = tmpfile();
    const int saved = dup(2);
    if (capture == nullptr || saved < 0 || dup2(fileno(capture), 2) < 0) {
        load();
        return "(stderr not captured)";
    }
    load();
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string text = ReadAll(capture);
    fclose(capture);
    return text;
}

// A 16-bit grey PNG of the given pixels (row by row), interlaced or not,
// whose tRNS chunk names the given grey.
std::string Grey16Png(uint32_t width, uint32_t height, const std::vector<unsigned>& pixels, unsigned key,
                      bool interlaced)
{
    std::string header;
    PutBigEndian(header, width);
    PutBigEndian(header, height);
    for (int b : { 16, 0, 0, 0, interlaced ? 1 : 0 })
        header += static_cast<char>(b);
    static const uint32_t adam7[7][4] = { { 0, 0, 8, 8 }, { 4, 0, 8, 8 }, { 0, 4, 4, 8 }, { 2, 0, 4, 4 },
                                          { 0, 2, 2, 4 }, { 1, 0, 2, 2 }, { 0, 1, 1, 2 } };
    static const uint32_t whole[1][4] = { { 0, 0, 1, 1 } };
    std::string rows;
    for (const auto& pass :
         interlaced ? std::vector<const uint32_t*>(adam7, adam7 + 7) : std::vector<const uint32_t*>{ whole[0] }) {
        for (uint32_t y = pass[1]; y < height; y += pass[3]) {
            if (pass[0] >= width)
                break;
            rows += '\0';
            for (uint32_t x = pass[0]; x < width; x += pass[2]) {
                rows += static_cast<char>(pixels[y * width + x] >> 8);
                rows += static_cast<char>(pixels[y * width + x] & 0xff);
            }
        }
    }
    std::vector<uint8_t> compressed(compressBound(static_cast<uLong>(rows.size())));
    uLongf compressedSize = static_cast<uLongf>(compressed.size());
    compress(compressed.data(), &compressedSize, reinterpret_cast<const Bytef*>(rows.data()),
             static_cast<uLong>(rows.size()));
    return "\x89PNG\r\n\x1a\n" + PngChunk("IHDR", header) +
           PngChunk("tRNS", std::string{ static_cast<char>(key >> 8), static_cast<char>(key & 0xff) }) +
           PngChunk("IDAT", std::string(compressed.begin(), compressed.begin() + static_cast<long>(compressedSize))) +
           PngChunk("IEND", "");
}

// A 16-bit grey image reaches SDL_image's surface as 8-bit greys, where a
// key on 0x80 would hide 0x8000 to 0x80ff for a transparent grey of 0x8000.
// Only the pixels that are the transparent grey exactly may be keyed; every
// other keeps its grey, whatever the interlacing. When other pixels share
// the key's 8-bit grey, the key moves to a grey nobody uses; with none left
// the file is refused rather than shown wrong.
TEST(Corpus, AGrey16ImageKeysOnlyPixelsThatAreExactlyItsTransparentGrey)
{
    struct Case {
        const char* name;
        uint32_t width;
        uint32_t height;
        std::vector<unsigned> pixels;
        unsigned key;
        int expectedKey; // -1: no key; -2: refused
    };
    // One pixel of each 8-bit grey (0x00ff, 0x01ff ...), then the key.
    std::vector<unsigned> everyGrey(257);
    for (unsigned i = 0; i < 256; i++)
        everyGrey[i] = i << 8 | 0xff;
    everyGrey[256] = 0x8000;
    std::vector<unsigned> everyGreyWithoutKey = everyGrey;
    everyGreyWithoutKey[256] = 0x1234;
    std::vector<unsigned> tall;
    for (unsigned y = 0; y < 9; y++)
        for (unsigned x = 0; x < 11; x++)
            tall.push_back((x + y) % 3 == 0 ? 0x8000 : (x * y % 2 ? 0x80ff : 0x8001 + x));
    const Case cases[] = {
        { "no other pixel is that grey", 4, 1, { 0x8000, 0x7fff, 0x8100, 0x0000 }, 0x8000, 0x80 },
        { "others share its 8-bit grey", 6, 1, { 0x8000, 0x8001, 0x80ff, 0x7fff, 0x8000, 0x1234 }, 0x8000, 0x81 },
        { "the same, 11x9 and interlaced", 11, 9, tall, 0x8000, 0x7f },
        { "no pixel is the transparent grey", 3, 1, { 0x8001, 0x80ff, 0x1234 }, 0x8000, -1 },
        { "every 8-bit grey is taken", 257, 1, everyGrey, 0x8000, -2 },
        { "every 8-bit grey is taken, none is the key", 257, 1, everyGreyWithoutKey, 0x8000, -1 },
    };
    for (const Case& c : cases) {
        for (bool interlaced : { false, true }) {
            SCOPED_TRACE(std::string(c.name) + (interlaced ? ", interlaced" : ""));
            const std::string png = Grey16Png(c.width, c.height, c.pixels, c.key, interlaced);
            SDL_Surface* image = nullptr;
            EXPECT_EQ(StderrOf([&] { image = ImageLoadFromMemory(png.data(), png.size()); }), "");
            if (c.expectedKey == -2) {
                EXPECT_EQ(image, nullptr);
                EXPECT_STREQ(SDL_GetError(), "tRNS: the transparent grey 0x8000 cannot be told from the others at "
                                             "8 bits: the image uses every grey");
                SDL_FreeSurface(image);
                continue;
            }
            ASSERT_NE(image, nullptr) << SDL_GetError();
            ASSERT_EQ(image->format->BitsPerPixel, 8);
            ASSERT_NE(image->format->palette, nullptr);
            const bool keyed = (image->flags & SDL_SRCCOLORKEY) != 0;
            EXPECT_EQ(keyed, c.expectedKey >= 0);
            if (c.expectedKey >= 0) {
                EXPECT_EQ(image->format->colorkey, static_cast<Uint32>(c.expectedKey));
            }
            // Blitted on blue, the transparent pixels leave it blue.
            SDL_Surface* target = SDL_CreateRGBSurface(SDL_SWSURFACE, static_cast<int>(c.width),
                                                       static_cast<int>(c.height), 32, 0xff0000, 0xff00, 0xff, 0);
            ASSERT_NE(target, nullptr);
            SDL_FillRect(target, nullptr, 0x0000ff);
            SDL_BlitSurface(image, nullptr, target, nullptr);
            for (uint32_t y = 0; y < c.height; y++) {
                for (uint32_t x = 0; x < c.width; x++) {
                    const unsigned grey = c.pixels[y * c.width + x];
                    EXPECT_EQ(ReadRGB(target, static_cast<int>(x), static_cast<int>(y)),
                              grey == c.key ? 0x0000ffu : (grey >> 8) * 0x010101u)
                        << "blitted pixel " << x << "," << y;
                    const Uint8 index = static_cast<const Uint8*>(image->pixels)[y * image->pitch + x];
                    const bool transparent = keyed && index == image->format->colorkey;
                    EXPECT_EQ(transparent, grey == c.key) << "pixel " << x << "," << y;
                    if (transparent)
                        continue;
                    const SDL_Color colour = image->format->palette->colors[index];
                    EXPECT_EQ(colour.r, grey >> 8) << "pixel " << x << "," << y;
                    EXPECT_EQ(colour.g, grey >> 8) << "pixel " << x << "," << y;
                    EXPECT_EQ(colour.b, grey >> 8) << "pixel " << x << "," << y;
                }
            }
            SDL_FreeSurface(target);
            SDL_FreeSurface(image);
        }
    }
}

bool ShowsTheProbePicture(SDL_Surface* image, uint32_t width = probeWidth, uint32_t height = probeHeight)
{
    if (image->w != static_cast<int>(width) || image->h != static_cast<int>(height))
        return false;
    for (uint32_t y = 0; y < height; y++)
        for (uint32_t x = 0; x < width; x++)
            if (ReadRGB(image, static_cast<int>(x), static_cast<int>(y)) != ProbePixel(x, y))
                return false;
    return true;
}

// The picture's image data split into IDATs of 100 bytes, with the chunk
// given after the first of them.
std::string SplitImageDataWith(const std::string& chunk)
{
    std::string png = ProbePngWithPaddedImageData(probeWidth, probeHeight, 0, 100);
    const size_t second = png.find("IDAT", png.find("IDAT") + 4) - 4;
    return png.insert(second, chunk);
}

// The files of the hostile probe: chunks the game does not use, however
// many and however large, are dropped unread by libpng and SDL_image;
// image data that inflates to more than the header needs is refused after
// one byte too many, and compressed data longer than the image can need
// before it is read; floods of millions of tiny chunks load or are refused
// like the rest. Each is tried from memory and from a file, which is read
// through a buffer. (tools/image_probe measures their time and memory.)
TEST(Corpus, ChunksTheGameDoesNotUseAreDroppedAndImageDataIsBounded)
{
    struct Case {
        const char* name;
        std::string (*make)();
        const char* refusal; // null: loads and shows the picture
        uint32_t width = probeWidth;
        uint32_t height = probeHeight;
    };
    const char* const tooLong = "IDAT: more than the 3794 bytes of compressed image data a 32x16 image can need";
    const Case cases[] = {
        { "400 zTXt chunks of 7.9 MB", [] { return ProbePngWithCompressedTexts(400, 7900000); }, nullptr },
        { "63 MB of tEXt chunks", [] { return ProbePngWithChunks("tEXt", 1 << 20, 63 << 20); }, nullptr },
        { "63 MB of chunks of an unknown type", [] { return ProbePngWithChunks("bkFl", 1 << 20, 63 << 20); }, nullptr },
        { "image data of exactly the size", [] { return ProbePngInflatingTo(probeImageDataBytes); }, nullptr },
        { "image data one byte too long", [] { return ProbePngInflatingTo(probeImageDataBytes + 1); },
          "IDAT: image data inflates past the 1552 bytes a 32x16 image needs" },
        { "image data inflating to 1 MB more", [] { return ProbePngInflatingTo(probeImageDataBytes + (1 << 20)); },
          "IDAT: image data inflates past the 1552 bytes a 32x16 image needs" },
        { "image data inflating to 2 GB", [] { return ProbePngInflatingTo(2ULL << 30); }, tooLong },
        { "5.5 million empty chunks", [] { return ProbePngWithChunks("bkFl", 0, 63 << 20); }, nullptr },
        { "5.1 million 1-byte chunks", [] { return ProbePngWithChunks("bkFl", 1, 63 << 20); }, nullptr },
        { "5.5 million empty IDATs", [] { return ProbePngWithEmptyImageDataChunks(63 << 20); }, nullptr },
        { "4.8 million 1-byte IDATs",
          [] { return ProbePngWithPaddedImageData(probeWidth, probeHeight, (63 << 20) / 13, 1); }, tooLong },
        { "63 MB of empty deflate blocks in 64 KB IDATs",
          [] { return ProbePngWithPaddedImageData(probeWidth, probeHeight, 63 << 20, 1 << 16); }, tooLong },
        { "the most compressed data the picture may have, in 1-byte IDATs",
          [] { return ProbePngWithPaddedImageData(probeWidth, probeHeight, 3794, 1); }, nullptr },
        { "five bytes more", [] { return ProbePngWithPaddedImageData(probeWidth, probeHeight, 3799, 1); }, tooLong },
        { "1024x1024 in 3.6 million 1-byte IDATs", [] { return ProbePngWithPaddedImageData(1024, 1024, 3600000, 1); },
          nullptr, 1024, 1024 },
        // The image data's chunks must follow one another.
        { "image data split by a tEXt chunk",
          [] { return SplitImageDataWith(PngChunk("tEXt", std::string("a\0b", 3))); },
          "IDAT: the image data is split by a tEXt chunk (its chunks must follow one another)" },
        { "image data split by an empty unknown chunk", [] { return SplitImageDataWith(PngChunk("bkFl", "")); },
          "IDAT: the image data is split by a bkFl chunk (its chunks must follow one another)" },
        { "image data in 100-byte IDATs", [] { return SplitImageDataWith(""); }, nullptr },
        // Unknown, but critical: libpng must still judge it.
        { "a critical chunk of an unknown type", [] { return ProbePng(PngChunk("BKFL", "x")); },
          "BKFL: unhandled critical chunk" },
    };
    const fs::path file = fs::temp_directory_path() / ("brickfall-probe-" + std::to_string(getpid()) + ".png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            const std::string bytes = c.make();
            std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            SDL_Surface* image = nullptr;
            EXPECT_EQ(StderrOf([&] { image = ImageLoadFromMemory(bytes.data(), bytes.size()); }), "");
            if (c.refusal != nullptr) {
                EXPECT_EQ(image, nullptr);
                EXPECT_STREQ(SDL_GetError(), c.refusal);
            } else {
                ASSERT_NE(image, nullptr) << SDL_GetError();
                EXPECT_TRUE(ShowsTheProbePicture(image, c.width, c.height));
            }
            SDL_FreeSurface(image);
        }
        SDL_Surface* image = nullptr;
        EXPECT_EQ(StderrOf([&] { image = ImageLoad(file.c_str()); }), "");
        if (c.refusal != nullptr) {
            EXPECT_EQ(image, nullptr) << "from the file";
            EXPECT_STREQ(SDL_GetError(), c.refusal) << "from the file";
        } else {
            ASSERT_NE(image, nullptr) << "from the file: " << SDL_GetError();
            EXPECT_TRUE(ShowsTheProbePicture(image, c.width, c.height)) << "from the file";
        }
        SDL_FreeSurface(image);
    }
    fs::remove(file);
}

// The 2 GB stream is a megabyte of zeros compressed once and repeated; a
// smaller one made the same way must inflate, checksum and all, to the
// size asked for, or the case above would prove nothing.
TEST(Corpus, TheInflatingProbeInflatesToItsSize)
{
    const uint64_t asked = probeImageDataBytes + (8u << 20);
    const std::string png = ProbePngInflatingTo(asked);
    const size_t idat = png.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    const uint32_t length = static_cast<uint32_t>(static_cast<unsigned char>(png[idat - 4])) << 24 |
                            static_cast<uint32_t>(static_cast<unsigned char>(png[idat - 3])) << 16 |
                            static_cast<uint32_t>(static_cast<unsigned char>(png[idat - 2])) << 8 |
                            static_cast<unsigned char>(png[idat - 1]);
    z_stream z{};
    ASSERT_EQ(inflateInit(&z), Z_OK);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(png.data() + idat + 4));
    z.avail_in = length;
    std::vector<unsigned char> out(1 << 16);
    uint64_t inflated = 0;
    int result = Z_OK;
    while (result == Z_OK) {
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        result = inflate(&z, Z_NO_FLUSH);
        inflated += out.size() - z.avail_out;
    }
    inflateEnd(&z);
    EXPECT_EQ(result, Z_STREAM_END) << z.msg;
    EXPECT_EQ(z.avail_in, 0u);
    EXPECT_EQ(inflated, asked);
}

// Grey images whose transparent grey is odd. Only the first tRNS chunk
// before the image data counts, as libpng has it; one whose grey the depth
// cannot hold, or of the wrong length, means nothing and is dropped. Every
// one loads as 8 bits a pixel over the 256 greys, keyed or not, and libpng
// prints nothing.
TEST(Corpus, EveryTransparentGreyOfAGreyImageIsHandled)
{
    struct Case {
        const char* name;
        int depth;
        std::vector<unsigned> pixels; // one row
        std::string before;           // chunks between IHDR and IDAT
        std::string after;            // chunks between IDAT and IEND
        std::vector<int> expected;    // the pixels as 8-bit greys
        int expectedKey;              // -1 for none
    };
    const auto trns = [](unsigned grey) {
        return PngChunk("tRNS", std::string{ static_cast<char>(grey >> 8), static_cast<char>(grey & 0xff) });
    };
    const Case cases[] = {
        { "two tRNS chunks", 8, { 0, 128, 64, 255 }, trns(128) + trns(64), "", { 0, 128, 64, 255 }, 128 },
        { "two tRNS chunks, the first beyond the depth",
          2,
          { 0, 1, 2, 3 },
          trns(7) + trns(2),
          "",
          { 0, 85, 170, 255 },
          -1 },
        { "grey 7 at depth 2", 2, { 0, 1, 2, 3 }, trns(7), "", { 0, 85, 170, 255 }, -1 },
        { "grey 256 at depth 8", 8, { 0, 1, 255 }, trns(256), "", { 0, 1, 255 }, -1 },
        { "grey 2 at depth 1", 1, { 0, 1 }, trns(2), "", { 0, 255 }, -1 },
        { "a tRNS chunk of four bytes",
          8,
          { 9, 200 },
          PngChunk("tRNS", std::string("\0\x09\0\x09", 4)),
          "",
          { 9, 200 },
          -1 },
        { "a tRNS chunk after the image data", 8, { 9, 200 }, "", trns(9), { 9, 200 }, -1 },
        { "a palette in a grey image",
          4,
          { 0, 15, 3 },
          PngChunk("PLTE", std::string("\1\2\3\4\5\6", 6)) + trns(3),
          "",
          { 0, 255, 51 },
          51 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t width = static_cast<uint32_t>(c.pixels.size());
        std::string header;
        PutBigEndian(header, width);
        PutBigEndian(header, 1);
        for (int b : { c.depth, 0, 0, 0, 0 })
            header += static_cast<char>(b);
        std::string row((width * static_cast<uint32_t>(c.depth) + 7) / 8 + 1, '\0');
        for (uint32_t x = 0; x < width; x++) {
            const uint32_t bit = x * static_cast<uint32_t>(c.depth);
            row[1 + bit / 8] = static_cast<char>(row[1 + bit / 8] | c.pixels[x] << (8 - c.depth - bit % 8));
        }
        std::vector<uint8_t> compressed(compressBound(static_cast<uLong>(row.size())));
        uLongf compressedSize = static_cast<uLongf>(compressed.size());
        ASSERT_EQ(compress(compressed.data(), &compressedSize, reinterpret_cast<const Bytef*>(row.data()),
                           static_cast<uLong>(row.size())),
                  Z_OK);
        const std::string png =
            "\x89PNG\r\n\x1a\n" + PngChunk("IHDR", header) + c.before +
            PngChunk("IDAT", std::string(compressed.begin(), compressed.begin() + static_cast<long>(compressedSize))) +
            c.after + PngChunk("IEND", "");

        SDL_Surface* image = nullptr;
        EXPECT_EQ(StderrOf([&] { image = ImageLoadFromMemory(png.data(), png.size()); }), "");
        ASSERT_NE(image, nullptr) << SDL_GetError();
        ASSERT_EQ(image->format->BitsPerPixel, 8);
        ASSERT_NE(image->format->palette, nullptr);
        EXPECT_EQ((image->flags & SDL_SRCCOLORKEY) != 0, c.expectedKey >= 0);
        if (c.expectedKey >= 0) {
            EXPECT_EQ(image->format->colorkey, static_cast<Uint32>(c.expectedKey));
        }
        for (uint32_t x = 0; x < width; x++) {
            const Uint8 index = static_cast<const Uint8*>(image->pixels)[x];
            const SDL_Color colour = image->format->palette->colors[index];
            EXPECT_EQ(colour.r, c.expected[x]) << "pixel " << x;
            EXPECT_EQ(colour.g, c.expected[x]) << "pixel " << x;
            EXPECT_EQ(colour.b, c.expected[x]) << "pixel " << x;
        }
        SDL_FreeSurface(image);
    }
}

// The loader hands SDL_image only what the game's images use, and those
// are all our images have: each loads exactly as SDL_image alone loads it,
// format, palette, key and every byte of its pixels.
TEST(Corpus, TheGamesOwnImagesLoadAsSdlImageAloneLoadsThem)
{
    const std::vector<Input> gfx = ReadPngs("GFX", "GFX/");
    ASSERT_EQ(gfx.size(), 13u);
    for (const Input& input : gfx) {
        SCOPED_TRACE(input.name);
        SDL_Surface* ours = ImageLoad(input.name.c_str());
        SDL_Surface* theirs = IMG_Load(input.name.c_str());
        ASSERT_NE(ours, nullptr) << SDL_GetError();
        ASSERT_NE(theirs, nullptr) << IMG_GetError();
        const SDL_PixelFormat* a = ours->format;
        const SDL_PixelFormat* b = theirs->format;
        EXPECT_EQ(ours->w, theirs->w);
        EXPECT_EQ(ours->h, theirs->h);
        EXPECT_EQ(ours->pitch, theirs->pitch);
        EXPECT_EQ(ours->flags, theirs->flags);
        EXPECT_EQ(a->BitsPerPixel, b->BitsPerPixel);
        EXPECT_EQ(a->Rmask, b->Rmask);
        EXPECT_EQ(a->Gmask, b->Gmask);
        EXPECT_EQ(a->Bmask, b->Bmask);
        EXPECT_EQ(a->Amask, b->Amask);
        EXPECT_EQ(a->colorkey, b->colorkey);
        ASSERT_EQ(a->palette == nullptr, b->palette == nullptr);
        if (a->palette != nullptr) {
            ASSERT_EQ(a->palette->ncolors, b->palette->ncolors);
            EXPECT_EQ(0, memcmp(a->palette->colors, b->palette->colors,
                                sizeof(SDL_Color) * static_cast<size_t>(a->palette->ncolors)));
        }
        if (ours->pitch == theirs->pitch && ours->h == theirs->h) {
            EXPECT_EQ(0, memcmp(ours->pixels, theirs->pixels, static_cast<size_t>(ours->pitch) * ours->h));
        }
        SDL_FreeSurface(ours);
        SDL_FreeSurface(theirs);
    }
}

}
