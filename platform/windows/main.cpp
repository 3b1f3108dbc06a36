// The Windows game: a program without a console of its own. It plays from
// the folder it was unpacked to, says why it cannot start in a message box
// (and on the console it was started from, if any), and ends 0 on a quit.
#include "app/main_loop.h"
#include "platform.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>
#include <string>

// Its images are in GFX\ beside the program, wherever the player put it.
static void MoveToProgramFolder()
{
    wchar_t path[32768];
    const DWORD length = GetModuleFileNameW(nullptr, path, 32768);
    if (length == 0 || length >= 32768)
        return;
    wchar_t* slash = wcsrchr(path, L'\\');
    if (slash == nullptr)
        return;
    *slash = L'\0';
    SetCurrentDirectoryW(path);
}

// A program of the GUI subsystem starts without standard output unless its
// caller redirected it; from a console, the lines go to that console.
static void FindConsole()
{
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out != nullptr && out != INVALID_HANDLE_VALUE)
        return;
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        freopen("CONOUT$", "w", stdout);
        freopen("CONOUT$", "w", stderr);
    } else if (_fileno(stdout) < 0) {
        // Somewhere to write, so that start-up's line can still be held for
        // the message box.
        freopen("NUL", "w", stdout);
    }
}

// What start-up prints, held to show in the message box too: standard
// output goes through a pipe while it runs, and is passed on after.
struct HeldOutput {
    int saved;
    int readEnd;
};

static HeldOutput HoldOutput()
{
    fflush(stdout);
    int ends[2];
    if (_pipe(ends, 65536, _O_BINARY) != 0)
        return HeldOutput{ -1, -1 };
    const int saved = _dup(_fileno(stdout));
    if (saved < 0 || _dup2(ends[1], _fileno(stdout)) != 0) {
        _close(ends[0]);
        _close(ends[1]);
        if (saved >= 0)
            _close(saved);
        return HeldOutput{ -1, -1 };
    }
    _close(ends[1]);
    return HeldOutput{ saved, ends[0] };
}

static std::string ReleaseOutput(HeldOutput held)
{
    std::string text;
    if (held.readEnd < 0)
        return text;
    fflush(stdout);
    _dup2(held.saved, _fileno(stdout));
    _close(held.saved);
    char buffer[4096];
    for (;;) {
        const int got = _read(held.readEnd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        text.append(buffer, static_cast<size_t>(got));
    }
    _close(held.readEnd);
    fwrite(text.data(), 1, text.size(), stdout);
    fflush(stdout);
    return text;
}

static void ShowFailure(const std::string& text)
{
    std::string shown = text.empty() ? std::string("Brickfall could not start.") : text;
    while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r'))
        shown.pop_back();
    wchar_t wide[4096];
    if (MultiByteToWideChar(CP_UTF8, 0, shown.c_str(), -1, wide, 4096) == 0)
        wcscpy(wide, L"Brickfall could not start.");
    MessageBoxW(nullptr, wide, L"Brickfall", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

int main(int argc, char** argv)
{
    FindConsole();
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--version") == 0) {
            printf("brickfall %s\n", BRICKFALL_VERSION);
            return fflush(stdout) == 0 ? 0 : 1;
        }
    }
    MoveToProgramFolder();
    // The pipe holds 64 KiB: start-up prints one line at most.
    const HeldOutput held = HoldOutput();
    int code = StartUp();
    const std::string said = ReleaseOutput(held);
    if (code == 0)
        MainLoop();
    ShutDown();
    if (code > 0)
        ShowFailure(said);
    return code == startUpClosed ? 0 : code;
}
