// The desktop game: start-up, the loop until a quit, shut-down.
#include "app/main_loop.h"
#include "platform.h"

int main(int, char**)
{
    int code = StartUp();
    if (code == 0)
        MainLoop();
    ShutDown();
    return code == startUpClosed ? 0 : code;
}
