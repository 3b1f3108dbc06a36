#include "desktop/lost_display.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <unistd.h>

static std::atomic<int> lost{ 0 };
static std::thread::id mainThread;

void NoteMainThread()
{
    mainThread = std::this_thread::get_id();
}

void TakeTheLastWord()
{
    if (lost.exchange(1) != 0)
        for (;;)
            pause();
}

// One write() so the line cannot be torn by another writer. The main
// thread is never inside stdio here (it is in Xlib), so it may flush what
// the game printed before; another thread must not.
void EndWithLine(const char* prefix, const char* reason)
{
    TakeTheLastWord();
    if (std::this_thread::get_id() == mainThread)
        fflush(stdout);
    char line[320];
    int length = snprintf(line, sizeof line, "%s%s\n", prefix, reason);
    if (length > 0 && write(1, line, strlen(line)) < 0)
        _exit(1);
    _exit(1);
}
