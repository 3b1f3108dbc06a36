// The real program against what a player's machine can put where an image
// or a display should be: each must end it at once with one line and code 1,
// in little memory. The program runs as a child killed after a generous
// limit, so a hang fails the test instead of stopping the suite.
#include "gfx/image.h"
#include "support.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int killAfterSeconds = 20;
constexpr long memoryLimitKb = 100L * 1024;

struct GameRun {
    bool exited = false; // false when it had to be killed
    int code = -1;
    std::string out;
    std::string err;
    double seconds = 0.0;
    long peakKb = 0;
};

std::string ReadSome(const fs::path& path)
{
    std::string text;
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr)
        return text;
    char buffer[4096];
    size_t got = fread(buffer, 1, sizeof buffer, f);
    text.assign(buffer, got);
    fclose(f);
    return text;
}

// The test's environment with the names in unset removed and the
// NAME=value pairs in set added.
std::vector<std::string> Environment(const std::vector<std::string>& unset, const std::vector<std::string>& set)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; e++) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        bool drop = std::find(unset.begin(), unset.end(), name) != unset.end();
        for (const std::string& s : set)
            drop = drop || s.substr(0, s.find('=')) == name;
        if (!drop)
            env.push_back(entry);
    }
    env.insert(env.end(), set.begin(), set.end());
    return env;
}

// Whether the process has the file open.
bool HasOpen(pid_t pid, const fs::path& file)
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::error_code unreadable;
        if (fs::read_symlink(entry.path(), unreadable) == file)
            return true;
    }
    return false;
}

// With termWhileOpen, the game gets SIGTERM once it has that file open
// (sentTerm says whether it came to that).
GameRun RunGame(const fs::path& dir, const std::vector<std::string>& env, const std::vector<std::string>& args = {},
                const fs::path& termWhileOpen = {}, bool* sentTerm = nullptr)
{
    const fs::path out = fs::temp_directory_path() / ("brickfall-hostile-out-" + std::to_string(getpid()));
    const fs::path err = fs::temp_directory_path() / ("brickfall-hostile-err-" + std::to_string(getpid()));
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    std::vector<char*> argv = { const_cast<char*>("brickfall") };
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    GameRun run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        return run;
    if (pid == 0) {
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (o < 0 || e < 0 || chdir(dir.c_str()) != 0)
            _exit(127);
        dup2(o, 1);
        dup2(e, 2);
        int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        execve(BRICKFALL_EXE, argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    pid_t done = 0;
    while ((done = wait4(pid, &status, WNOHANG, &usage)) == 0) {
        if (!termWhileOpen.empty() && !*sentTerm && HasOpen(pid, termWhileOpen)) {
            kill(pid, SIGTERM);
            *sentTerm = true;
        }
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(killAfterSeconds)) {
            kill(pid, SIGKILL);
            done = wait4(pid, &status, 0, &usage);
            break;
        }
        usleep(2000);
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.exited = done == pid && WIFEXITED(status);
    run.code = run.exited ? WEXITSTATUS(status) : -1;
    run.peakKb = usage.ru_maxrss;
    run.out = ReadSome(out);
    run.err = ReadSome(err);
    fs::remove(out);
    fs::remove(err);
    return run;
}

// A fresh copy of GFX/ without one file, which the case then puts back in
// its own hostile form.
fs::path GfxCopyWithout(const char* file)
{
    static int made = 0;
    fs::path dir =
        fs::temp_directory_path() / ("brickfall-hostile-" + std::to_string(getpid()) + "-" + std::to_string(made++));
    fs::remove_all(dir);
    fs::create_directories(dir / "GFX");
    for (const auto& entry : fs::directory_iterator("GFX"))
        if (entry.path().filename() != file)
            fs::copy_file(entry.path(), dir / "GFX" / entry.path().filename());
    return dir;
}

// A complete, valid 8-bit grey PNG of all zeros: small on disk whatever
// its sides, as the zeros compress to almost nothing.
std::string ZeroPng(uint32_t width, uint32_t height)
{
    std::string header;
    PutBigEndian(header, width);
    PutBigEndian(header, height);
    header += std::string("\x08\x00\x00\x00\x00", 5);

    z_stream z{};
    deflateInit(&z, 9);
    std::string compressed;
    std::vector<unsigned char> row(width + 1, 0);
    std::vector<unsigned char> out(1 << 16);
    for (uint32_t y = 0; y <= height; y++) {
        z.next_in = row.data();
        z.avail_in = y < height ? static_cast<uInt>(row.size()) : 0;
        const int flush = y < height ? Z_NO_FLUSH : Z_FINISH;
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, flush);
            compressed.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return "\x89PNG\r\n\x1a\n" + PngChunk("IHDR", header) + PngChunk("IDAT", compressed) + PngChunk("IEND", "");
}

enum Kind { Fifo, LinkToDevice, SparseFile, PngOfSize };

struct HostileFile {
    const char* name; // which image it replaces
    Kind kind;
    const char* device;
    long long bytes;
    uint32_t width;
    uint32_t height;
    const char* reason; // what the line must say about it
};

bool MakeSparse(const fs::path& path, long long bytes)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    const bool sized = ftruncate(fd, bytes) == 0;
    return close(fd) == 0 && sized;
}

bool Make(const fs::path& path, const HostileFile& c)
{
    switch (c.kind) {
    case Fifo:
        return mkfifo(path.c_str(), 0600) == 0;
    case LinkToDevice:
        return symlink(c.device, path.c_str()) == 0;
    case SparseFile:
        return MakeSparse(path, c.bytes);
    case PngOfSize: {
        const std::string bytes = ZeroPng(c.width, c.height);
        FILE* f = fopen(path.c_str(), "wb");
        if (f == nullptr)
            return false;
        const bool written = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        return fclose(f) == 0 && written;
    }
    }
    return false;
}

} // namespace

TEST(Hostile, FilesThatAreNoImagesEndStartUpAtOnceInLittleMemory)
{
    const HostileFile cases[] = {
        { "B2.png", Fifo, nullptr, 0, 0, 0, "not a regular file" },
        { "TAUSTA.png", LinkToDevice, "/dev/zero", 0, 0, 0, "not a regular file" },
        { "64font.png", LinkToDevice, "/dev/urandom", 0, 0, 0, "not a regular file" },
        { "MAILA.png", SparseFile, nullptr, 3LL << 30, 0, 0, "file too large (3221225472 bytes, at most 67108864)" },
        { "PALLO.png", PngOfSize, nullptr, 0, 8192, 8192, "8192x8192 pixels is too large" },
        { "parafont.png", PngOfSize, nullptr, 0, 16000, 16000, "16000x16000 pixels is too large" },
        { "IKKUNA.png", PngOfSize, nullptr, 0, 4097, 1, "4097x1 pixels is too large" },
        { "ALAKIMP.png", PngOfSize, nullptr, 0, 1025, 1024, "1025x1024 pixels is too large" },
    };
    for (const HostileFile& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = GfxCopyWithout(c.name);
        const fs::path file = dir / "GFX" / c.name;
        ASSERT_TRUE(Make(file, c)) << strerror(errno);

        const GameRun run = RunGame(dir, Environment({}, { "SDL_VIDEODRIVER=dummy" }));
        fs::remove_all(dir);
        printf("%-13s %.3f s, peak %ld kB: %s", c.name, run.seconds, run.peakKb, run.out.c_str());
        EXPECT_TRUE(run.exited) << "killed after " << killAfterSeconds << " s";
        EXPECT_EQ(run.code, 1);
        const std::string prefix = std::string("Unable to load GFX/") + c.name + ": " + c.reason;
        EXPECT_EQ(run.out.rfind(prefix, 0), 0u) << run.out;
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
        EXPECT_EQ(run.err, "");
        EXPECT_LT(run.peakKb, memoryLimitKb);
    }
}

// The largest image the limits let through still loads: the game starts
// and, with nothing to read from, plays on until it is stopped.
TEST(Hostile, AnImageAtTheSizeLimitsStillLoads)
{
    const fs::path dir = GfxCopyWithout("TAUSTA.png");
    ASSERT_TRUE(Make(dir / "GFX" / "TAUSTA.png", { "TAUSTA.png", PngOfSize, nullptr, 0, 1024, 1024, "" }));
    // A missing image after it makes start-up end by itself once the large
    // one is loaded: reaching that line proves the large one passed.
    fs::remove(dir / "GFX" / "ALAKIMP.png");
    const GameRun run = RunGame(dir, Environment({}, { "SDL_VIDEODRIVER=dummy" }));
    fs::remove_all(dir);
    printf("1024x1024 background, then a missing image: %.3f s, peak %ld kB\n", run.seconds, run.peakKb);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.out.rfind("Unable to load GFX/ALAKIMP.png: ", 0), 0u) << run.out;
    EXPECT_LT(run.peakKb, memoryLimitKb);
}

// SDL makes a close request of SIGTERM only when its queue is next read,
// which nothing did while the images loaded: a flood of tiny chunks in the
// first image took its close request half a minute. Start-up now looks
// before each image and ends as a close request in play does: code 0, and
// not a line, though a later image is missing.
TEST(Hostile, SigtermWhileAnImageLoadsEndsStartUpQuietly)
{
    if (UnderEmulation())
        GTEST_SKIP() << "under qemu-user a signal may come before SDL has taken SIGTERM over, and kill the game";
    const fs::path dir = GfxCopyWithout("64font.png");
    const fs::path flood = fs::absolute(dir / "GFX" / "64font.png");
    {
        const std::string bytes = ProbePngWithChunks("bkFl", 0, 63 << 20);
        FILE* f = fopen(flood.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const bool written = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        ASSERT_TRUE(fclose(f) == 0 && written);
    }
    fs::remove(dir / "GFX" / "ALAKIMP.png");
    bool sentTerm = false;
    const GameRun run = RunGame(dir, Environment({}, { "SDL_VIDEODRIVER=dummy" }), {}, flood, &sentTerm);
    fs::remove_all(dir);
    printf("SIGTERM while the first image (5.5 million chunks) loads: ended after %.3f s in all\n", run.seconds);
    ASSERT_TRUE(sentTerm) << "the game never had the file open: " << run.out;
    EXPECT_TRUE(run.exited) << "killed after " << killAfterSeconds << " s";
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}

// When a display is named but cannot be opened, the line names it instead
// of asking whether one is set; nothing from the libraries comes first.
TEST(Hostile, StartUpNamesTheDisplayItCannotOpen)
{
    const fs::path runtime = fs::temp_directory_path() / ("brickfall-runtime-" + std::to_string(getpid()));
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    const std::string xdg = "XDG_RUNTIME_DIR=" + runtime.string();
    const std::vector<std::string> noDisplay = { "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER" };
    struct Case {
        std::vector<std::string> unset;
        std::vector<std::string> set;
        std::string line;
    };
    const std::string longName(400, 'w');
    const Case cases[] = {
        { noDisplay, { xdg, "DISPLAY=:1999" }, "cannot open display :1999" },
        { { "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR" },
          { "DISPLAY=:1999" },
          "cannot open display :1999" },
        { noDisplay, { xdg, "WAYLAND_DISPLAY=brickfall-none" }, "cannot open Wayland display brickfall-none" },
        { noDisplay,
          { xdg, "DISPLAY=:1999", "WAYLAND_DISPLAY=brickfall-none" },
          "cannot open display :1999 nor Wayland display brickfall-none" },
        { { "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR" },
          {},
          "no display found (is DISPLAY or WAYLAND_DISPLAY set?)" },
        { noDisplay, { xdg }, "no display found (is DISPLAY or WAYLAND_DISPLAY set?)" },
        // Names no Unix socket can reach: libwayland would say so on
        // standard error beside the game's line.
        { noDisplay, { xdg, "WAYLAND_DISPLAY=" + longName }, "cannot open Wayland display " + longName },
        { noDisplay,
          { xdg, "DISPLAY=:1999", "WAYLAND_DISPLAY=" + longName },
          "cannot open display :1999 nor Wayland display " + longName },
        { noDisplay,
          { "XDG_RUNTIME_DIR=relative", "DISPLAY=:1999", "WAYLAND_DISPLAY=brickfall-none" },
          "cannot open display :1999 nor Wayland display brickfall-none" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const GameRun run = RunGame(fs::current_path(), Environment(c.unset, c.set));
        EXPECT_TRUE(run.exited);
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.out, std::string("Unable to set 640x400 video: ") + c.line + "\n");
        EXPECT_EQ(run.err, "");
    }
    fs::remove_all(runtime);
}

// The same refusals inside the program, with what the reader says of each:
// nothing that is not a regular file is opened for reading whole.
TEST(Hostile, ImageLoadReadsOnlyRegularFiles)
{
    const fs::path dir = fs::temp_directory_path() / ("brickfall-kinds-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_EQ(mkfifo((dir / "fifo.png").c_str(), 0600), 0);
    fs::create_symlink("loop.png", dir / "loop.png");
    fs::create_directory(dir / "folder.png");
    struct Case {
        fs::path path;
        const char* reason;
    };
    const Case cases[] = {
        { dir / "fifo.png", "not a regular file" }, { dir / "folder.png", "not a regular file" },
        { "/dev/null", "not a regular file" },      { "/dev/zero", "not a regular file" },
        { dir / "loop.png", strerror(ELOOP) },      { dir / "missing.png", strerror(ENOENT) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        SDL_ClearError();
        SDL_Surface* image = ImageLoad(c.path.c_str());
        EXPECT_EQ(image, nullptr);
        SDL_FreeSurface(image);
        EXPECT_STREQ(SDL_GetError(), c.reason);
    }
    fs::remove_all(dir);
}

// Asked what it is, the program answers on standard output and ends, with
// no display to be found and none tried: without DISPLAY, WAYLAND_DISPLAY
// or a driver, a start-up would end with exit code 1 and its own line.
TEST(Hostile, HelpAndVersionAnswerWithoutADisplay)
{
    const std::vector<std::string> env =
        Environment({ "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR" }, {});
    const std::string version = std::string("brickfall ") + BRICKFALL_VERSION + "\n";
    struct Case {
        std::vector<std::string> args;
        bool help;
    };
    const Case cases[] = {
        { { "--version" }, false },
        { { "--help" }, true },
        { { "extra", "--help" }, true },
        { { "--version", "--help" }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const GameRun run = RunGame(fs::current_path(), env, c.args);
        EXPECT_TRUE(run.exited);
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(run.err, "");
        if (!c.help) {
            EXPECT_EQ(run.out, version);
            continue;
        }
        EXPECT_EQ(run.out.rfind(std::string("brickfall ") + BRICKFALL_VERSION + ": a full-screen", 0), 0u) << run.out;
        for (const char* said : { "Usage: brickfall\n", "It takes no options", "GFX/ in the working directory",
                                  "changes to the installed data folder", "share/games/brickfall", "P or Pause pauses",
                                  "A game controller plays too", "D-pad or the left stick steers",
                                  "(A on most\npads) or Start is Enter", "(B) or Back is Escape" })
            EXPECT_NE(run.out.find(said), std::string::npos) << said << " in:\n" << run.out;
    }
    // Without the question the same environment finds no display, so the
    // answers above came before any was looked for.
    const GameRun plain = RunGame(fs::current_path(), env, { "--verbose" });
    EXPECT_EQ(plain.code, 1);
    EXPECT_EQ(plain.out, "Unable to set 640x400 video: no display found (is DISPLAY or WAYLAND_DISPLAY set?)\n");
}
