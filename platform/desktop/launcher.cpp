// The command players type (games/brickfall). The program reads its images
// from GFX/ in its working directory, so this changes to the installed data
// folder and starts the program there with the player's arguments. Both are
// found from where this command lies, by the relative paths the build gives
// it, so it works under any prefix. It is no shell script: a shell started
// in a folder that has since been removed says so on standard error before
// the script's first line, and the game has nothing to say there.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int, char** argv)
{
    // The command itself, links resolved, as the kernel started it.
    char here[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", here, sizeof here - 1);
    if (length <= 0) {
        perror("brickfall: /proc/self/exe");
        return 1;
    }
    here[length] = '\0';
    char* slash = strrchr(here, '/');
    if (slash != nullptr)
        *slash = '\0';
    char data[PATH_MAX];
    char program[PATH_MAX];
    const int dataLength = snprintf(data, sizeof data, "%s/%s", here, BRICKFALL_LAUNCHER_TO_DATA);
    const int programLength = snprintf(program, sizeof program, "%s/%s", here, BRICKFALL_LAUNCHER_TO_PROGRAM);
    if (dataLength < 0 || dataLength >= PATH_MAX || programLength < 0 || programLength >= PATH_MAX) {
        fprintf(stderr, "brickfall: the installed folder's path is too long: %s\n", here);
        return 1;
    }
    if (chdir(data) != 0) {
        fprintf(stderr, "brickfall: cannot change to the data folder %s: %s\n", data, strerror(errno));
        return 1;
    }
    argv[0] = program;
    execv(program, argv);
    fprintf(stderr, "brickfall: cannot start %s: %s\n", program, strerror(errno));
    return 127;
}
