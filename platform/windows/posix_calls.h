// The two POSIX calls the autopilot and the frame grabber make, which
// Windows' C library names otherwise; included before their sources by
// the Windows build (tools/CMakeLists.txt).
#pragma once
#include <cstdlib>
#include <direct.h>

inline int setenv(const char* name, const char* value, int overwrite)
{
    if (!overwrite && getenv(name) != nullptr)
        return 0;
    return _putenv_s(name, value);
}

inline int mkdir(const char* path, int)
{
    return _mkdir(path);
}
