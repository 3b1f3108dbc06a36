// SDL 2's virtual joysticks, for the tests that plug real devices in: SDL 2
// is reached directly, as sdl12-compat has loaded it into this process (on
// Windows, as the game's own layer has loaded SDL2.dll). With the classic
// SDL 1.2, or an SDL 2 without virtual joysticks, there is nothing to
// attach, and FindSdl2 says why.
#pragma once
#include <SDL.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif
#include <string>
#include <type_traits>

struct Sdl2 {
    int (*initSubSystem)(Uint32);
    void (*quitSubSystem)(Uint32);
    int (*attachVirtual)(int type, int axes, int buttons, int hats);
    int (*detachVirtual)(int index);
    int (*numJoysticks)();
    void* (*open)(int index);
    void (*close)(void* joystick);
    int (*setButton)(void* joystick, int button, Uint8 value);
    int (*setAxis)(void* joystick, int axis, Sint16 value);
    int (*setHat)(void* joystick, int hat, Uint8 value);
    int (*setHint)(const char* name, const char* value);
};
constexpr Uint32 sdl2InitJoystick = 0x200;
constexpr int sdl2TypeGameController = 1;
constexpr int sdl2TypeWheel = 2;

inline bool FindSdl2(Sdl2* sdl2, std::string* why)
{
#ifdef _WIN32
    HMODULE library = GetModuleHandleW(L"SDL2.dll");
    auto symbol = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(library, name)); };
    const char* missing = "SDL2.dll is not loaded";
#else
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    auto symbol = [&](const char* name) { return dlsym(library, name); };
    const char* missing = "SDL 1.2 here is not sdl12-compat over SDL 2";
#endif
    if (library == nullptr) {
        *why = missing;
        return false;
    }
    bool found = true;
    auto find = [&](auto& field, const char* name) {
        field = reinterpret_cast<std::remove_reference_t<decltype(field)>>(symbol(name));
        found = found && field != nullptr;
    };
    find(sdl2->initSubSystem, "SDL_InitSubSystem");
    find(sdl2->quitSubSystem, "SDL_QuitSubSystem");
    find(sdl2->attachVirtual, "SDL_JoystickAttachVirtual");
    find(sdl2->detachVirtual, "SDL_JoystickDetachVirtual");
    find(sdl2->numJoysticks, "SDL_NumJoysticks");
    find(sdl2->open, "SDL_JoystickOpen");
    find(sdl2->close, "SDL_JoystickClose");
    find(sdl2->setButton, "SDL_JoystickSetVirtualButton");
    find(sdl2->setAxis, "SDL_JoystickSetVirtualAxis");
    find(sdl2->setHat, "SDL_JoystickSetVirtualHat");
    find(sdl2->setHint, "SDL_SetHint");
    if (!found)
        *why = "this SDL 2 has no virtual joysticks";
    return found;
}
