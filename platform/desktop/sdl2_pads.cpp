// SDL 1.2 has no word for a device plugged in after start-up, and
// sdl12-compat shows only the devices there were when its joystick
// subsystem started; it also shows them all in one layout, so a controller
// SDL 2 knows beside a joystick it does not loses its Start, Back and
// D-pad. SDL 2 itself, which sdl12-compat has loaded into the process, has
// neither limit: it hears of devices coming and going whenever its
// joysticks are updated, and tells a known controller from any other
// joystick per device. So the desktop asks it directly, through the few
// calls it needs, found by name in the library already loaded (its
// header cannot meet SDL 1.2's in one program). Every device is polled,
// once a pass of the loop, as known controllers already were.
#include "desktop/sdl2_pads.h"
#include "desktop/joysticks.h"
#include "app/input.h"

#include <SDL.h>
#include <cstdlib>
#include <dlfcn.h>
#include <type_traits>

// SDL 2's numbers for what the game asks of it.
constexpr Uint32 sdl2InitJoystick = 0x200;
constexpr Uint32 sdl2InitGameController = 0x2000;
constexpr int sdl2ControllerLeftX = 0;

// SDL 2's calls, as its library exports them.
struct Sdl2Calls {
    Uint32 (*wasInit)(Uint32);
    int (*initSubSystem)(Uint32);
    void (*quitSubSystem)(Uint32);
    void (*joystickUpdate)();
    int (*numJoysticks)();
    Sint32 (*deviceInstanceId)(int);
    int (*isGameController)(int);
    void* (*controllerOpen)(int);
    void (*controllerClose)(void*);
    void* (*controllerGetJoystick)(void*);
    Uint8 (*controllerGetButton)(void*, int);
    Sint16 (*controllerGetAxis)(void*, int);
    void* (*joystickOpen)(int);
    void (*joystickClose)(void*);
    int (*joystickGetAttached)(void*);
    Uint8 (*joystickGetButton)(void*, int);
    Uint8 (*joystickGetHat)(void*, int);
    Sint16 (*joystickGetAxis)(void*, int);
};

// One device in one of the game's pads.
struct Sdl2Pad {
    void* controller = nullptr; // a known controller, read by position
    void* joystick = nullptr;   // the device (a known controller's own too)
    Sint32 instance = -1;       // SDL 2's name for it while it is plugged in
};

static Sdl2Calls sdl2{};
static Sdl2Pad sdl2Pads[maxPads];
static int sdl2Started = 0;
// A device SDL 2 would not open is not tried again on every pass.
static Sint32 refusedInstance = -1;

static int FindSdl2()
{
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr)
        return 0;
    int found = 1;
    auto find = [&](auto& call, const char* name) {
        call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(dlsym(library, name));
        found = found && call != nullptr;
    };
    find(sdl2.wasInit, "SDL_WasInit");
    find(sdl2.initSubSystem, "SDL_InitSubSystem");
    find(sdl2.quitSubSystem, "SDL_QuitSubSystem");
    find(sdl2.joystickUpdate, "SDL_JoystickUpdate");
    find(sdl2.numJoysticks, "SDL_NumJoysticks");
    find(sdl2.deviceInstanceId, "SDL_JoystickGetDeviceInstanceID");
    find(sdl2.isGameController, "SDL_IsGameController");
    find(sdl2.controllerOpen, "SDL_GameControllerOpen");
    find(sdl2.controllerClose, "SDL_GameControllerClose");
    find(sdl2.controllerGetJoystick, "SDL_GameControllerGetJoystick");
    find(sdl2.controllerGetButton, "SDL_GameControllerGetButton");
    find(sdl2.controllerGetAxis, "SDL_GameControllerGetAxis");
    find(sdl2.joystickOpen, "SDL_JoystickOpen");
    find(sdl2.joystickClose, "SDL_JoystickClose");
    find(sdl2.joystickGetAttached, "SDL_JoystickGetAttached");
    find(sdl2.joystickGetButton, "SDL_JoystickGetButton");
    find(sdl2.joystickGetHat, "SDL_JoystickGetHat");
    find(sdl2.joystickGetAxis, "SDL_JoystickGetAxis");
    dlclose(library);
    return found;
}

static void Close(Sdl2Pad& pad)
{
    if (pad.controller != nullptr)
        sdl2.controllerClose(pad.controller);
    else if (pad.joystick != nullptr)
        sdl2.joystickClose(pad.joystick);
    pad = Sdl2Pad{};
}

// Whether SDL 2's joysticks still stand. SDL_Quit, or a quit of SDL 1.2's
// joysticks passed on to SDL 2, closes every device: what was opened is
// then gone and must not be closed again.
static int Sdl2JoysticksStand()
{
    return sdl2.wasInit(sdl2InitJoystick) != 0 && sdl2.wasInit(sdl2InitGameController) != 0;
}

static void ForgetSdl2Pads()
{
    for (int i = 0; i < maxPads; i++) {
        if (sdl2Pads[i].joystick != nullptr)
            SetPad(i, 0, 0);
        sdl2Pads[i] = Sdl2Pad{};
    }
}

// What an earlier start opened is closed.
static void StopSdl2Pads()
{
    if (!sdl2Started)
        return;
    sdl2Started = 0;
    if (!Sdl2JoysticksStand()) {
        ForgetSdl2Pads();
        return;
    }
    for (Sdl2Pad& pad : sdl2Pads)
        Close(pad);
    sdl2.quitSubSystem(sdl2InitGameController);
}

static int IsOpen(Sint32 instance)
{
    for (const Sdl2Pad& pad : sdl2Pads)
        if (pad.joystick != nullptr && pad.instance == instance)
            return 1;
    return 0;
}

// Every device SDL 2 lists that no pad holds goes into the first free one.
static void OpenNewDevices()
{
    const int devices = sdl2.numJoysticks();
    for (int device = 0; device < devices; device++) {
        const Sint32 instance = sdl2.deviceInstanceId(device);
        if (instance < 0 || instance == refusedInstance || IsOpen(instance))
            continue;
        int free = 0;
        while (free < maxPads && sdl2Pads[free].joystick != nullptr)
            free++;
        if (free == maxPads)
            return;
        Sdl2Pad& pad = sdl2Pads[free];
        if (sdl2.isGameController(device)) {
            pad.controller = sdl2.controllerOpen(device);
            pad.joystick = pad.controller != nullptr ? sdl2.controllerGetJoystick(pad.controller) : nullptr;
        } else {
            pad.joystick = sdl2.joystickOpen(device);
        }
        if (pad.joystick == nullptr) {
            Close(pad);
            refusedInstance = instance;
            continue;
        }
        pad.instance = instance;
        SetPadLayout(free, pad.controller != nullptr ? padLayoutController : padLayoutPlain);
        SetPad(free, 0, 0);
    }
}

int StartSdl2Pads()
{
    StopSdl2Pads();
    const char* chosen = getenv("SDL12COMPAT_USE_GAME_CONTROLLERS");
    if ((chosen != nullptr && chosen[0] != '\0') || !FindSdl2())
        return 0;
    if (sdl2.initSubSystem(sdl2InitGameController) != 0)
        return 0;
    sdl2Started = 1;
    refusedInstance = -1;
    for (int pad = 0; pad < maxPads; pad++)
        SetPadLayout(pad, padLayoutPlain);
    OpenNewDevices();
    return 1;
}

int Sdl2PadsStarted()
{
    return sdl2Started;
}

static unsigned ReadParts(const Sdl2Pad& pad, int* stickX)
{
    unsigned parts = 0;
    if (pad.controller != nullptr) {
        for (int button = 0; button < controllerButtons; button++)
            if (sdl2.controllerGetButton(pad.controller, button) != 0)
                parts |= PadPartOfButton(padLayoutController, button);
        *stickX = sdl2.controllerGetAxis(pad.controller, sdl2ControllerLeftX);
        return parts;
    }
    for (int button = 0; button < 2; button++)
        if (sdl2.joystickGetButton(pad.joystick, button) != 0)
            parts |= PadPartOfButton(padLayoutPlain, button);
    const Uint8 hat = sdl2.joystickGetHat(pad.joystick, 0);
    // A diagonal holds its side too.
    parts |= ((hat & SDL_HAT_LEFT) != 0 ? padDpadLeft : 0u) | ((hat & SDL_HAT_RIGHT) != 0 ? padDpadRight : 0u);
    *stickX = sdl2.joystickGetAxis(pad.joystick, 0);
    return parts;
}

unsigned PollSdl2Pads()
{
    if (!sdl2Started)
        return 0;
    if (!Sdl2JoysticksStand()) {
        ForgetSdl2Pads();
        return 0;
    }
    // Reads the devices and hears of any plugged in or pulled out.
    sdl2.joystickUpdate();
    unsigned pressed = 0;
    for (int i = 0; i < maxPads; i++) {
        Sdl2Pad& pad = sdl2Pads[i];
        if (pad.joystick == nullptr)
            continue;
        if (!sdl2.joystickGetAttached(pad.joystick)) {
            // Pulled out: whatever it held is let go.
            Close(pad);
            SetPad(i, 0, 0);
            continue;
        }
        int stickX = 0;
        const unsigned parts = ReadParts(pad, &stickX);
        pressed |= SetPad(i, parts, stickX);
    }
    OpenNewDevices();
    return pressed;
}
