#include "desktop/stderr_hold.h"

#include <atomic>
#include <cstdio>
#include <sys/mman.h>
#include <unistd.h>

static int heldStderr = -1; // the real standard error while it is held back
static std::atomic<int> settingMode{ 0 };

void HoldStandardError()
{
    fflush(stderr);
    // A file in memory rather than a pipe: nothing reads it meanwhile, and a
    // library that writes much must not block.
    int held = memfd_create("brickfall-stderr", MFD_CLOEXEC);
    if (held < 0)
        return;
    heldStderr = dup(2);
    if (heldStderr < 0 || dup2(held, 2) < 0) {
        if (heldStderr >= 0)
            close(heldStderr);
        heldStderr = -1;
        close(held);
        return;
    }
    close(held);
    settingMode = 1;
}

void ReleaseStandardError(int keep)
{
    settingMode = 0;
    if (heldStderr < 0)
        return;
    fflush(stderr);
    if (keep && lseek(2, 0, SEEK_SET) == 0) {
        char buffer[4096];
        ssize_t got;
        while ((got = read(2, buffer, sizeof buffer)) > 0)
            if (write(heldStderr, buffer, static_cast<size_t>(got)) != got)
                break;
    }
    dup2(heldStderr, 2);
    close(heldStderr);
    heldStderr = -1;
}

int SettingVideoMode()
{
    return settingMode.load();
}
