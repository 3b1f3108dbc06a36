// The game's files on a POSIX system. The node programs of the browser
// build read the real files through the same calls (NODERAWFS).
#include "platform.h"

#include <SDL.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The open does not wait (a FIFO without a writer), and the type and size
// are taken from the descriptor, so a name swapped between a check and the
// open cannot fool the reader.
int OpenGameFile(const char* path, GameFile* file)
{
    *file = GameFile{ -1, 0, 0 };
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        SDL_SetError("%s", strerror(errno));
        return 0;
    }
    struct stat about;
    if (fstat(fd, &about) != 0) {
        SDL_SetError("%s", strerror(errno));
        close(fd);
        return 0;
    }
    *file = GameFile{ fd, S_ISREG(about.st_mode) ? 1 : 0, static_cast<long long>(about.st_size) };
    return 1;
}

long ReadGameFile(const GameFile* file, void* out, size_t count)
{
    for (;;) {
        const ssize_t r = read(file->handle, out, count);
        if (r >= 0)
            return static_cast<long>(r);
        if (errno != EINTR) {
            SDL_SetError("%s", strerror(errno));
            return -1;
        }
    }
}

void CloseGameFile(const GameFile* file)
{
    close(file->handle);
}
