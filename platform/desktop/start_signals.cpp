// SDL 2 makes a close request of SIGTERM and SIGINT, but only from SDL_Init
// on, and the loop hears it only once start-up is over: a logout or Ctrl+C
// before SDL_Init ended the game with the signal's exit code (143, 130),
// and one while the video mode was set or the images loaded waited for
// that, a second on a cold cache. Start-up has nothing to save, so a close
// signal ends it on the spot.
#include "desktop/start_signals.h"

#include <csignal>
#include <unistd.h>

static const int closeSignals[2] = { SIGTERM, SIGINT };
static int ending[2] = { 0, 0 };       // the game's own handler is in place
static struct sigaction sdlActions[2]; // SDL's, put aside
static int sdlPutAside[2] = { 0, 0 };

static void EndQuietly(int)
{
    _exit(0);
}

static int IsDefault(int signal)
{
    struct sigaction current {};
    return sigaction(signal, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
           current.sa_handler == SIG_DFL;
}

static int EndOn(int signal)
{
    struct sigaction action {};
    action.sa_handler = EndQuietly;
    sigemptyset(&action.sa_mask);
    return sigaction(signal, &action, nullptr) == 0;
}

static sigset_t CloseSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : closeSignals)
        sigaddset(&set, signal);
    return set;
}

void EndOnCloseSignals()
{
    for (int i = 0; i < 2; i++)
        if (!ending[i] && !sdlPutAside[i] && IsDefault(closeSignals[i]))
            ending[i] = EndOn(closeSignals[i]);
}

void HandCloseSignalsToSdl()
{
    const sigset_t set = CloseSignalSet();
    sigprocmask(SIG_BLOCK, &set, nullptr);
    for (int i = 0; i < 2; i++)
        if (ending[i])
            signal(closeSignals[i], SIG_DFL);
}

void CloseSignalsHandedOver()
{
    for (int i = 0; i < 2; i++) {
        if (!ending[i])
            continue;
        ending[i] = 0;
        // SDL took it: its handler waits until start-up is over. Where it
        // did not (SDL_NO_SIGNAL_HANDLERS), the default stands, as asked.
        if (IsDefault(closeSignals[i]) || sigaction(closeSignals[i], nullptr, &sdlActions[i]) != 0)
            continue;
        sdlPutAside[i] = 1;
        EndOn(closeSignals[i]);
    }
    // One that came meanwhile ends the game now.
    const sigset_t set = CloseSignalSet();
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void CloseSignalsToSdl()
{
    for (int i = 0; i < 2; i++) {
        if (ending[i]) {
            // SDL never came: the default again.
            signal(closeSignals[i], SIG_DFL);
            ending[i] = 0;
        }
        if (sdlPutAside[i]) {
            sigaction(closeSignals[i], &sdlActions[i], nullptr);
            sdlPutAside[i] = 0;
        }
    }
}
