// The developer tools that play whole games must stop when asked: SDL turns
// Ctrl+C into a quit event, which a tool has to read as the game does,
// whenever the signal comes.
#include <gtest/gtest.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// The autopilot tool and the source tree it reads the images from, which
// only a build with the tools names (empty without).
#ifdef BRICKFALL_AUTOPILOT_EXE
static const char* const autopilotExe = BRICKFALL_AUTOPILOT_EXE;
static const char* const sourceDir = BRICKFALL_SOURCE_DIR;
#else
static const char* const autopilotExe = "";
static const char* const sourceDir = "";
#endif

// Reads the child's output until it holds text; false when the output ends
// first or nothing comes for timeoutMs (a bound for a hung child, not a
// measure of speed).
static bool WaitForText(int fd, const char* text, int timeoutMs)
{
    std::string seen;
    for (;;) {
        pollfd ready = { fd, POLLIN, 0 };
        if (poll(&ready, 1, timeoutMs) <= 0)
            return false;
        char buffer[256];
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return false;
        seen.append(buffer, static_cast<size_t>(got));
        if (seen.find(text) != std::string::npos)
            return true;
    }
}

// Waits for the child to end; false when it has not ended after timeoutMs,
// then it is killed.
static bool WaitForExit(pid_t pid, int& status, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return true;
        usleep(50000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return false;
}

struct CtrlCMoment {
    const char* when;
    const char* after; // Ctrl+C goes as soon as the output shows this
};

// "run 1" comes just before the world is reset for the first game, so a
// signal sent on it mostly lands before the reset reads the event queue;
// the progress line comes only from play.
static const CtrlCMoment ctrlCMoments[] = {
    { "before the first frame", "run 1\n" },
    { "in play", "frames/s" },
};

TEST(Tools, TheAutopilotStopsOnCtrlC)
{
    if (autopilotExe[0] == '\0')
        GTEST_SKIP() << "built without the tools (BRICKFALL_TOOLS=OFF): no autopilot to stop";
    for (const CtrlCMoment& moment : ctrlCMoments) {
        SCOPED_TRACE(moment.when);
        // The output tells when SDL has taken SIGINT over: it prints only
        // after start-up. (Watching SigCgt in /proc would not do: under
        // qemu every signal shows as caught from the first instruction.)
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (chdir(sourceDir) != 0)
                _exit(127);
            dup2(out[1], 1);
            dup2(out[1], 2);
            close(out[0]);
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            execl(autopilotExe, "autopilot", "--runs", "1", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        bool reached = WaitForText(out[0], moment.after, 120000);
        kill(pid, reached ? SIGINT : SIGKILL);
        // A whole game takes minutes, so a tool that ignored the signal
        // would still be playing long after this bound.
        int status = 0;
        bool ended = WaitForExit(pid, status, 30000);
        close(out[0]); // only now: an early close would end the child with SIGPIPE
        ASSERT_TRUE(reached) << "the autopilot never printed \"" << moment.after << "\"";
        ASSERT_TRUE(ended) << "the autopilot went on after Ctrl+C";
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 130);
    }
}
