// The developer tools that play whole games must stop when asked: SDL turns
// Ctrl+C into a quit event, which a tool has to read as the game does.
#include <gtest/gtest.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#ifdef BRICKFALL_AUTOPILOT_EXE

// True once the process has a handler of its own for the signal.
static bool CatchesSignal(pid_t pid, int signal)
{
    std::string path = "/proc/" + std::to_string(pid) + "/status";
    FILE* f = fopen(path.c_str(), "r");
    if (f == nullptr)
        return false;
    char line[256];
    unsigned long long caught = 0;
    while (fgets(line, sizeof line, f))
        if (sscanf(line, "SigCgt: %llx", &caught) == 1)
            break;
    fclose(f);
    return (caught >> (signal - 1)) & 1;
}

TEST(Tools, TheAutopilotStopsOnCtrlC)
{
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(BRICKFALL_SOURCE_DIR) != 0)
            _exit(127);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        execl(BRICKFALL_AUTOPILOT_EXE, "autopilot", "--runs", "1", static_cast<char*>(nullptr));
        _exit(127);
    }
    for (int i = 0; i < 400 && !CatchesSignal(pid, SIGINT); i++)
        usleep(25000);
    usleep(300000); // into play
    kill(pid, SIGINT);

    int status = 0;
    pid_t done = 0;
    for (int i = 0; i < 400 && done == 0; i++) { // up to 20 s
        done = waitpid(pid, &status, WNOHANG);
        if (done == 0)
            usleep(50000);
    }
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the autopilot went on after Ctrl+C";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
}

#endif
