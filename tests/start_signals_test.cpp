// A close signal during start-up ends the game with 0 at once, one that
// comes while SDL_Init runs included; after start-up SDL's handler has it.
#include "desktop/start_signals.h"

#include <gtest/gtest.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

static volatile sig_atomic_t sdlHeard = 0;

static void LikeSdl(int)
{
    sdlHeard = 1;
}

// What SDL_Init does with a close signal: its handler where the default is.
static void InitLikeSdl(int signal)
{
    struct sigaction current {};
    sigaction(signal, nullptr, &current);
    if (current.sa_handler == SIG_DFL)
        ::signal(signal, LikeSdl);
}

enum Moment { beforeSdl, duringSdlInit, afterStartUp, ignoredByThePlayer };

// A child's exit: 0 when the signal ended it, 7 when SDL's handler heard
// it, 5 when nothing happened; -signal when the signal killed it.
static int SignalInChild(int signal, Moment moment)
{
    const pid_t child = fork();
    if (child == 0) {
        ::signal(SIGTERM, moment == ignoredByThePlayer ? SIG_IGN : SIG_DFL);
        ::signal(SIGINT, moment == ignoredByThePlayer ? SIG_IGN : SIG_DFL);
        EndOnCloseSignals();
        if (moment == beforeSdl || moment == ignoredByThePlayer)
            raise(signal);
        HandCloseSignalsToSdl();
        if (moment == duringSdlInit)
            kill(getpid(), signal);
        InitLikeSdl(SIGTERM);
        InitLikeSdl(SIGINT);
        CloseSignalsHandedOver();
        CloseSignalsToSdl();
        if (moment == afterStartUp)
            raise(signal);
        _exit(sdlHeard ? 7 : 5);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST(StartSignals, ACloseSignalEndsStartUpWithZeroAndThePlayLoopHearsItFromSdl)
{
    for (int signal : { SIGTERM, SIGINT }) {
        SCOPED_TRACE(signal);
        EXPECT_EQ(SignalInChild(signal, beforeSdl), 0) << "before SDL is up";
        EXPECT_EQ(SignalInChild(signal, duringSdlInit), 0) << "while SDL_Init runs";
        EXPECT_EQ(SignalInChild(signal, afterStartUp), 7) << "after start-up, for SDL's close request";
        EXPECT_EQ(SignalInChild(signal, ignoredByThePlayer), 5) << "a signal the player ignores";
    }
}
