// The game's files on Windows, through the system's own calls with wide
// names, so that a game unpacked under any folder name finds them.
#include "platform.h"

#include <SDL.h>
#include <windows.h>

#include <cstdio>

static void SetSystemError()
{
    const DWORD code = GetLastError();
    char text[256] = "";
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                        MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), text, sizeof text, nullptr);
    // The system's sentences end in a full stop and a line break.
    DWORD end = length;
    while (end > 0 && (text[end - 1] == '\r' || text[end - 1] == '\n' || text[end - 1] == '.'))
        end--;
    text[end] = '\0';
    if (end == 0)
        snprintf(text, sizeof text, "system error %lu", static_cast<unsigned long>(code));
    SDL_SetError("%s", text);
}

static HANDLE HandleOf(const GameFile* file)
{
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(file->handle));
}

// The type and size are taken from the handle, so a name swapped between a
// check and the open cannot fool the reader. Opening waits on nothing
// here (a pipe with no server fails at once), and what is not a file on a
// disk (a pipe, a console, a device) is never read.
int OpenGameFile(const char* path, GameFile* file)
{
    *file = GameFile{ -1, 0, 0 };
    wchar_t wide[MAX_PATH * 2];
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, MAX_PATH * 2) == 0) {
        SetSystemError();
        return 0;
    }
    const HANDLE handle = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        SetSystemError();
        return 0;
    }
    BY_HANDLE_FILE_INFORMATION about;
    if (!GetFileInformationByHandle(handle, &about)) {
        SetSystemError();
        CloseHandle(handle);
        return 0;
    }
    const int regular =
        GetFileType(handle) == FILE_TYPE_DISK && (about.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    const long long size = static_cast<long long>(about.nFileSizeHigh) << 32 | about.nFileSizeLow;
    // A handle's value fits an int (Windows keeps them below 2^24).
    *file = GameFile{ static_cast<int>(reinterpret_cast<intptr_t>(handle)), regular, size };
    return 1;
}

long ReadGameFile(const GameFile* file, void* out, size_t count)
{
    const DWORD wanted = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
    DWORD got = 0;
    if (!ReadFile(HandleOf(file), out, wanted, &got, nullptr)) {
        SetSystemError();
        return -1;
    }
    return static_cast<long>(got);
}

void CloseGameFile(const GameFile* file)
{
    CloseHandle(HandleOf(file));
}
