// SDL 2 draws the scaled picture through GL, which on most desktops without
// a GPU driver is Mesa's llvmpipe; that needs a few hundred MB of address
// space and does not check every allocation. Under ulimit -v it ends the
// game with SIGSEGV (250-400 MB), an X error from GLX (150-200 MB) or, only
// with more room, SDL's "Out of memory". SDL 2's software renderer on X11's
// own framebuffer needs none of that (the game runs in 60 MB) and is fast
// enough for a 640x400 picture, so a limit below what a GL driver can live
// in takes it. Should a library crash anyway, the line says why.
#include "desktop/low_memory.h"

#include <SDL.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

// Below this, GL is not tried: llvmpipe needs over 500 MB, a GPU driver
// more.
constexpr unsigned long glAddressSpaceKb = 2UL * 1024 * 1024;

unsigned long AddressSpaceLimitKb()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 0;
    return static_cast<unsigned long>(limit.rlim_cur / 1024);
}

static int IsSet(const char* name)
{
    const char* value = getenv(name);
    return value != nullptr && value[0] != '\0';
}

void FitRendererToMemory()
{
    const unsigned long limit = AddressSpaceLimitKb();
    if (limit == 0 || limit >= glAddressSpaceKb || IsSet("SDL_RENDER_DRIVER") || IsSet("SDL_FRAMEBUFFER_ACCELERATION"))
        return;
    // Wayland has no framebuffer of its own in SDL 2: there GL it is.
    char driver[32] = "";
    if (SDL_VideoDriverName(driver, sizeof driver) == nullptr || strcmp(driver, "x11") != 0)
        return;
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
}

// Made when the handler is installed: a signal handler may not format.
static char outOfMemoryLine[128];
static size_t outOfMemoryLength = 0;
static const int crashSignals[2] = { SIGSEGV, SIGBUS };
static struct sigaction before[2];
// A crash from a stack that could not grow still needs one to run on.
static char handlerStack[64 * 1024];

static void OnCrashUnderLimit(int signal, siginfo_t* info, void*)
{
    // A sent signal is not a fault of the game's own.
    if (outOfMemoryLength > 0 && info != nullptr && info->si_code > 0) {
        if (write(1, outOfMemoryLine, outOfMemoryLength) < 0)
            _exit(1);
        _exit(1);
    }
    for (int i = 0; i < 2; i++)
        if (crashSignals[i] == signal)
            sigaction(signal, &before[i], nullptr);
    if (info == nullptr || info->si_code <= 0)
        raise(signal);
}

void InstallOutOfMemoryLine()
{
    static int installed = 0;
    const unsigned long limit = AddressSpaceLimitKb();
    outOfMemoryLength = 0;
    if (limit != 0) {
        const int length = snprintf(outOfMemoryLine, sizeof outOfMemoryLine,
                                    "Out of memory: the game crashed under an address-space limit of %lu KB\n", limit);
        if (length > 0 && static_cast<size_t>(length) < sizeof outOfMemoryLine)
            outOfMemoryLength = static_cast<size_t>(length);
    }
    if (installed)
        return;
    installed = 1;
    stack_t stack{};
    stack.ss_sp = handlerStack;
    stack.ss_size = sizeof handlerStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = OnCrashUnderLimit;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 2; i++)
        sigaction(crashSignals[i], &action, &before[i]);
}
