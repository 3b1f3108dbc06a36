/* What Windows does to a window when the player logs off, for the Windows
 * check, built with mingw-w64 and run under wine: finds the top-level
 * window whose title starts with TITLE, asks it whether the session may end
 * (WM_QUERYENDSESSION) and tells it the session ends (WM_ENDSESSION), as
 * log-off does, but ends nobody itself. Prints the window's answer.
 *   end_session.exe TITLE
 * exit 0 once both were sent, 1 when no such window answered. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

static const char* wanted;
static HWND found;

static BOOL CALLBACK Look(HWND window, LPARAM unused)
{
    (void)unused;
    char title[256];
    if (GetWindowTextA(window, title, sizeof title) > 0 && strncmp(title, wanted, strlen(wanted)) == 0) {
        found = window;
        return FALSE;
    }
    return TRUE;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: end_session.exe TITLE\n");
        return 2;
    }
    wanted = argv[1];
    for (int tries = 0; tries < 100 && found == NULL; tries++) {
        EnumWindows(Look, 0);
        if (found == NULL)
            Sleep(100);
    }
    HWND window = found;
    if (window == NULL) {
        printf("no window titled %s\n", argv[1]);
        return 1;
    }
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutA(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, &answer)) {
        printf("the window did not answer WM_QUERYENDSESSION\n");
        return 1;
    }
    printf("WM_QUERYENDSESSION answered %d\n", answer != 0);
    fflush(stdout);
    /* The game may end while this is in its hands: no answer is expected. */
    SendMessageTimeoutA(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, &answer);
    printf("WM_ENDSESSION sent\n");
    return 0;
}
