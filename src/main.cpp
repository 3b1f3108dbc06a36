/*
 * Hands the whole program to RunGame and returns its result as the exit code.
 */
#include "app/main_loop.h"

int main(int, char**)
{
    return RunGame();
}
