// The desktop game: start-up, the loop until a quit, shut-down.
#include "app/main_loop.h"
#include "platform.h"

#include <cstdio>
#include <cstring>

// The game takes no options, but a player who asks what it is must not find
// the screen taken over: --help and --version answer on standard output
// before SDL or any display is touched. Any other argument is ignored.
static int AnsweredQuestion(int argc, char** argv)
{
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--version") == 0) {
            printf("brickfall %s\n", BRICKFALL_VERSION);
            return 1;
        }
        if (strcmp(argv[i], "--help") == 0) {
            printf("brickfall %s: a full-screen brick-breaking arcade game.\n"
                   "\n"
                   "Usage: brickfall\n"
                   "\n"
                   "It takes no options: --help prints this text, --version the version, and\n"
                   "any other argument is ignored. Left and Right steer the bat, Enter starts\n"
                   "a game and closes a panel, Escape leaves the game for the menu and quits\n"
                   "from there, and P or Pause pauses and goes on.\n"
                   "\n"
                   "A game controller plays too, plugged in before or while the game runs:\n"
                   "the D-pad or the left stick steers, the bottom face button (A on most\n"
                   "pads) or Start is Enter, the right one (B) or Back is Escape. A pad the\n"
                   "system does not know gives its first two buttons, its first stick and\n"
                   "its D-pad.\n"
                   "\n"
                   "It reads its images from GFX/ in the working directory. The installed\n"
                   "brickfall command changes to the installed data folder first:\n"
                   "  %s\n"
                   "(or that folder under the prefix it was installed to).\n"
                   "See brickfall(6) for the environment it reads.\n",
                   BRICKFALL_VERSION, BRICKFALL_DATA_FOLDER);
            return 1;
        }
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (AnsweredQuestion(argc, argv))
        return fflush(stdout) == 0 && !ferror(stdout) ? 0 : 1;
    int code = StartUp();
    if (code == 0)
        MainLoop();
    ShutDown();
    return code == startUpClosed ? 0 : code;
}
