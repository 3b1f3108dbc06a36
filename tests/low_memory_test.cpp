// A crash under an address-space limit ends the game with one line and
// exit code 1; without a limit, or for a signal sent from outside, the
// crash is left as it was.
#include "desktop/low_memory.h"
#include "support.h"

#include <gtest/gtest.h>
#include <csignal>
#include <cstdio>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

enum CrashWay { faulted, sent };

struct Ending {
    int status = 0;
    std::string output;
};

// A child that installs the line (under a limit of limitKb, 0 for none)
// and then crashes one way or the other.
static Ending CrashInChild(unsigned long limitKb, CrashWay way)
{
    int pipeEnds[2];
    Ending ending;
    if (pipe(pipeEnds) != 0)
        return ending;
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], 1);
        close(pipeEnds[0]);
        // No core file for a crash made on purpose.
        rlimit noCore{ 0, 0 };
        setrlimit(RLIMIT_CORE, &noCore);
        if (limitKb != 0) {
            rlimit limit{ limitKb * 1024, limitKb * 1024 };
            setrlimit(RLIMIT_AS, &limit);
        }
        InstallOutOfMemoryLine();
        if (way == sent)
            kill(getpid(), SIGSEGV);
        // A page the process may not touch: a fault, as inside a library
        // that took memory it did not get.
        void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED)
            _exit(4);
        *static_cast<volatile int*>(page) = 1;
        _exit(3);
    }
    close(pipeEnds[1]);
    char buffer[256];
    ssize_t got;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        ending.output.append(buffer, static_cast<size_t>(got));
    close(pipeEnds[0]);
    waitpid(child, &ending.status, 0);
    return ending;
}

// The process's address space now, in KB (a sanitizer's shadow included).
static unsigned long AddressSpaceNowKb()
{
    unsigned long pages = 0;
    FILE* statm = fopen("/proc/self/statm", "r");
    if (statm != nullptr) {
        if (fscanf(statm, "%lu", &pages) != 1)
            pages = 0;
        fclose(statm);
    }
    return pages * static_cast<unsigned long>(sysconf(_SC_PAGESIZE)) / 1024;
}

TEST(LowMemory, ACrashUnderALimitSaysSoInOneLine)
{
    if (UnderEmulation())
        GTEST_SKIP() << "qemu-user does not pass an address-space limit on to the host";
    // A GiB above what the test uses, so nothing but the crash fails.
    const unsigned long limitKb = AddressSpaceNowKb() + 1024UL * 1024;
    const Ending ending = CrashInChild(limitKb, faulted);
    ASSERT_TRUE(WIFEXITED(ending.status)) << "ended by signal " << WTERMSIG(ending.status);
    EXPECT_EQ(WEXITSTATUS(ending.status), 1);
    EXPECT_EQ(ending.output,
              "Out of memory: the game crashed under an address-space limit of " + std::to_string(limitKb) + " KB\n");
}

TEST(LowMemory, WithoutALimitOrForASentSignalTheCrashIsLeftAsItWas)
{
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &limit), 0);
    if (limit.rlim_cur != RLIM_INFINITY)
        GTEST_SKIP() << "the tests run under an address-space limit";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer reports the crash itself";
#endif
    Ending ending = CrashInChild(0, faulted);
    EXPECT_TRUE(WIFSIGNALED(ending.status) && WTERMSIG(ending.status) == SIGSEGV) << ending.status;
    EXPECT_EQ(ending.output, "");
    ending = CrashInChild(AddressSpaceNowKb() + 1024UL * 1024, sent);
    EXPECT_TRUE(WIFSIGNALED(ending.status) && WTERMSIG(ending.status) == SIGSEGV) << ending.status;
    EXPECT_EQ(ending.output, "");
}

TEST(LowMemory, TheLimitIsReadInKilobytes)
{
    if (UnderEmulation())
        GTEST_SKIP() << "qemu-user does not pass an address-space limit on to the host";
    const pid_t child = fork();
    if (child == 0) {
        rlimit limit{ 300000UL * 1024, RLIM_INFINITY };
        setrlimit(RLIMIT_AS, &limit);
        _exit(AddressSpaceLimitKb() == 300000 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
