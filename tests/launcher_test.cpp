// The command players type, laid out as an install lays it out, started
// from a folder that has since been removed: it starts the program in the
// data folder with the player's arguments, and nothing of its own is said.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct LaunchRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadAll(const fs::path& path)
{
    std::string text;
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr)
        return text;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, got);
    fclose(f);
    return text;
}

// Runs command with args in a fresh folder that is removed before the exec.
LaunchRun RunInRemovedFolder(const fs::path& work, const fs::path& command, const std::vector<std::string>& args)
{
    const fs::path gone = work / "gone";
    const fs::path out = work / "out";
    const fs::path err = work / "err";
    fs::create_directories(gone);
    std::vector<char*> argv = { const_cast<char*>(command.c_str()) };
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    LaunchRun run;
    const pid_t pid = fork();
    if (pid == 0) {
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (o < 0 || e < 0 || chdir(gone.c_str()) != 0 || rmdir(gone.c_str()) != 0)
            _exit(126);
        dup2(o, 1);
        dup2(e, 2);
        unsetenv("PWD"); // as a shell in a removed folder leaves it: stale or none
        execv(command.c_str(), argv.data());
        _exit(127);
    }
    waitpid(pid, &run.status, 0);
    run.out = ReadAll(out);
    run.err = ReadAll(err);
    return run;
}

TEST(Launcher, StartsTheProgramInTheDataFolderQuietlyFromARemovedFolder)
{
    const fs::path prefix = fs::temp_directory_path() / ("brickfall-launcher-" + std::to_string(getpid()));
    fs::remove_all(prefix);
    const fs::path command = prefix / "games" / "brickfall";
    const fs::path program = (prefix / "games" / BRICKFALL_LAUNCHER_TO_PROGRAM).lexically_normal();
    const fs::path data = (prefix / "games" / BRICKFALL_LAUNCHER_TO_DATA).lexically_normal();
    fs::create_directories(command.parent_path());
    fs::create_directories(program.parent_path());
    fs::create_directories(data / "GFX");
    fs::copy_file(BRICKFALL_LAUNCHER_EXE, command);
    fs::copy_file(BRICKFALL_EXE, program);
    // All images but one: the program, started from the data folder, loads
    // the others and names the one it misses.
    for (const auto& entry : fs::directory_iterator("GFX"))
        if (entry.path().filename() != "PALLO.png")
            fs::copy_file(entry.path(), data / "GFX" / entry.path().filename());

    const LaunchRun version = RunInRemovedFolder(prefix, command, { "--version" });
    EXPECT_TRUE(WIFEXITED(version.status) && WEXITSTATUS(version.status) == 0) << version.status;
    EXPECT_EQ(version.out, std::string("brickfall ") + BRICKFALL_VERSION + "\n");
    EXPECT_EQ(version.err, "");

    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const LaunchRun play = RunInRemovedFolder(prefix, command, {});
    EXPECT_TRUE(WIFEXITED(play.status) && WEXITSTATUS(play.status) == 1) << play.status;
    EXPECT_EQ(play.out.rfind("Unable to load GFX/PALLO.png: ", 0), 0u) << play.out;
    EXPECT_EQ(play.err, "");
    fs::remove_all(prefix);
}

} // namespace
