// Replays the committed image corpus and the game's own images through the
// same path the fuzzer drives (tests/shared/image_path.cpp). The replay runs
// in a child process under alarm(), so a decoder that spins for ever fails
// the test instead of hanging the suite; the parent does the checking.
#include "image_path.h"
#include "gfx/image.h"
#include "support.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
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

// Runs every input in a forked child that alarm() kills after limitSeconds;
// the child sends back one line per input as it finishes it.
Replay ReplayInChild(const std::vector<Input>& inputs, unsigned limitSeconds)
{
    Replay replay = { {}, false, "", 0.0 };
    int fds[2];
    if (pipe(fds) != 0) {
        replay.how = "no pipe";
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
        return replay;
    }
    if (child == 0) {
        close(fds[0]);
        alarm(limitSeconds);
        // The font scan reports every open glyph run on stdout; a corpus of
        // odd fonts would fill the test log with it.
        if (freopen("/dev/null", "w", stdout) == nullptr)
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
            EXPECT_EQ(index == c.expectedKey, c.pixels[x] == c.key || (c.depth == 16 && c.expected[x] == c.expectedKey))
                << "pixel " << x;
        }
        SDL_FreeSurface(image);
    }
}

}
