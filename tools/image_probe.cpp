// Measures what the files a hostile probe puts in GFX/ cost the game's
// start-up, in time and memory:
//   image_probe [--limit SECONDS] GAME [GAME...]
// For each file (support/png_files.h makes them) every GAME given is
// started headless in a copy of GFX/ where the file stands in for the
// background and the wall image is missing, so start-up ends by itself
// right after the file: with the missing wall when the file loaded, or
// with the file's own refusal. Each run prints its wall-clock and CPU
// seconds, its peak resident memory and the game's line. Run it from the repository
// root, where GFX/ is; a run is killed after a minute, or --limit seconds
// (an older game may take minutes over a flood of tiny chunks).
#include "png_files.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

struct ProbeFile {
    const char* name;
    std::string (*make)();
};

static std::string FirstLine(const fs::path& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The child is forked while this program holds only the copy of GFX/'s
// names, so what it brings into the game's peak is a few megabytes, the
// same in every run.
static int limitSeconds = 60;

static void Run(const fs::path& game, const fs::path& dir)
{
    const fs::path out = dir / "out.txt";
    fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        perror("fork");
        return;
    }
    if (pid == 0) {
        if (freopen(out.c_str(), "w", stdout) == nullptr || chdir(dir.c_str()) != 0)
            _exit(127);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        execl(game.c_str(), game.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    bool killed = false;
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(limitSeconds)) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            killed = true;
            break;
        }
        usleep(1000);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    printf("  %7.3f s (CPU %.3f s) %7.1f MB  %s\n", seconds, cpu, static_cast<double>(usage.ru_maxrss) / 1024.0,
           killed ? ("(killed after " + std::to_string(limitSeconds) + " s)").c_str() : FirstLine(out).c_str());
    fflush(stdout);
}

int main(int argc, char** argv)
{
    int first = 1;
    if (argc > 2 && strcmp(argv[1], "--limit") == 0) {
        limitSeconds = atoi(argv[2]);
        first = 3;
    }
    if (argc <= first || limitSeconds <= 0) {
        fprintf(stderr, "usage: %s [--limit SECONDS] GAME [GAME...]\n", argv[0]);
        return 2;
    }
    const fs::path dir = fs::temp_directory_path() / ("brickfall-image-probe-" + std::to_string(getpid()));
    fs::create_directories(dir / "GFX");
    for (const auto& entry : fs::directory_iterator("GFX"))
        fs::copy_file(entry.path(), dir / "GFX" / entry.path().filename());
    fs::remove(dir / "GFX" / "ALAKIMP.png");

    const ProbeFile files[] = {
        { "the background as it is", [] { return std::string(); } },
        { "400 zTXt chunks of 7.9 MB", [] { return ProbePngWithCompressedTexts(400, 7900000); } },
        { "32x16, image data inflating to 2 GB", [] { return ProbePngInflatingTo(2ULL << 30); } },
        { "63 MB of tEXt chunks", [] { return ProbePngWithChunks("tEXt", 1 << 20, 63 << 20); } },
        { "63 MB of unknown ancillary chunks", [] { return ProbePngWithChunks("bkFl", 1 << 20, 63 << 20); } },
        // Floods of tiny chunks: what costs is their number, not their bytes.
        { "5.5 million empty unknown ancillary chunks", [] { return ProbePngWithChunks("bkFl", 0, 63 << 20); } },
        { "5.1 million 1-byte unknown ancillary chunks", [] { return ProbePngWithChunks("bkFl", 1, 63 << 20); } },
        { "5.1 million 1-byte tEXt chunks", [] { return ProbePngWithChunks("tEXt", 1, 63 << 20); } },
        { "5.5 million empty IDATs", [] { return ProbePngWithEmptyImageDataChunks(63 << 20); } },
        { "32x16, 4.8 million 1-byte IDATs of empty deflate blocks",
          [] { return ProbePngWithPaddedImageData(probeWidth, probeHeight, (63 << 20) / 13, 1); } },
        { "32x16, 63 MB of empty deflate blocks in 64 KB IDATs",
          [] { return ProbePngWithPaddedImageData(probeWidth, probeHeight, 63 << 20, 1 << 16); } },
        // The most image data a 1024x1024 picture may have, at the most
        // chunks and at the most empty blocks: the worst that still loads.
        { "1024x1024, 3.6 million 1-byte IDATs", [] { return ProbePngWithPaddedImageData(1024, 1024, 3600000, 1); } },
        { "1024x1024, 3.6 MB of image data, most of it empty deflate blocks, in 64 KB IDATs",
          [] { return ProbePngWithPaddedImageData(1024, 1024, 3600000, 1 << 16); } },
    };
    for (const ProbeFile& file : files) {
        // Made, written and freed before the game runs.
        {
            const std::string bytes = file.make();
            if (!bytes.empty())
                std::ofstream(dir / "GFX" / "TAUSTA.png", std::ios::binary)
                    .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        printf("%s (%.1f MB):\n", file.name,
               static_cast<double>(fs::file_size(dir / "GFX" / "TAUSTA.png")) / (1 << 20));
        fflush(stdout);
        for (int i = first; i < argc; i++)
            Run(fs::absolute(argv[i]), dir);
    }
    fs::remove_all(dir);
    return 0;
}
