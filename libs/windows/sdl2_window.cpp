// SDL 2, loaded from SDL2.dll at run time: the window, the picture scaled
// by SDL 2's renderer, the keys, the quit and the controllers. Only SDL 2's
// headers are seen here (see sdl2_window.h).
#include "sdl2_window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <windows.h>

namespace {

// Each SDL 2 call the layer makes, by its own name.
#define SDL2_CALLS(X)                                                                                                  \
    X(SDL_Init)                                                                                                        \
    X(SDL_Quit)                                                                                                        \
    X(SDL_GetError)                                                                                                    \
    X(SDL_GetTicks)                                                                                                    \
    X(SDL_Delay)                                                                                                       \
    X(SDL_GetDesktopDisplayMode)                                                                                       \
    X(SDL_CreateWindow)                                                                                                \
    X(SDL_DestroyWindow)                                                                                               \
    X(SDL_SetWindowTitle)                                                                                              \
    X(SDL_GetWindowWMInfo)                                                                                             \
    X(SDL_CreateRenderer)                                                                                              \
    X(SDL_DestroyRenderer)                                                                                             \
    X(SDL_RenderSetLogicalSize)                                                                                        \
    X(SDL_SetRenderDrawColor)                                                                                          \
    X(SDL_RenderClear)                                                                                                 \
    X(SDL_RenderCopy)                                                                                                  \
    X(SDL_RenderPresent)                                                                                               \
    X(SDL_CreateTexture)                                                                                               \
    X(SDL_DestroyTexture)                                                                                              \
    X(SDL_UpdateTexture)                                                                                               \
    X(SDL_SetTextureScaleMode)                                                                                         \
    X(SDL_ShowCursor)                                                                                                  \
    X(SDL_PollEvent)                                                                                                   \
    X(SDL_PumpEvents)                                                                                                  \
    X(SDL_PeepEvents)                                                                                                  \
    X(SDL_InitSubSystem)                                                                                               \
    X(SDL_IsGameController)                                                                                            \
    X(SDL_GameControllerOpen)                                                                                          \
    X(SDL_GameControllerClose)                                                                                         \
    X(SDL_GameControllerGetAttached)                                                                                   \
    X(SDL_GameControllerGetButton)                                                                                     \
    X(SDL_GameControllerGetAxis)                                                                                       \
    X(SDL_GameControllerUpdate)                                                                                        \
    X(SDL_GameControllerGetJoystick)                                                                                   \
    X(SDL_JoystickOpen)                                                                                                \
    X(SDL_JoystickClose)                                                                                               \
    X(SDL_JoystickGetAttached)                                                                                         \
    X(SDL_JoystickGetButton)                                                                                           \
    X(SDL_JoystickGetAxis)                                                                                             \
    X(SDL_JoystickGetHat)                                                                                              \
    X(SDL_JoystickInstanceID)                                                                                          \
    X(SDL_JoystickGetDeviceInstanceID)                                                                                 \
    X(SDL_NumJoysticks)

// A device the game reads: a game controller, known by its parts, or a
// joystick SDL 2 has no layout for, read by its numbers.
struct Sdl2Pad {
    // Set only for a game controller; the joystick field then holds that controller's own
    // joystick.
    SDL_GameController* controller;
    // Non-null in every place in use, whether alone or as the controller's joystick; null marks a
    // free place.
    SDL_Joystick* joystick;
};

// All of the layer's state: the loaded library, one function pointer for each SDL2_CALLS entry,
// the window, renderer, texture, pads and picture buffer.
struct Sdl2 {
    HMODULE library;
// Each pointer takes the type of the SDL 2 function of the same name from its header, so calls
// through sdl2.name are checked like direct calls.
#define SDL2_POINTER(name) decltype(&::name) name;
    SDL2_CALLS(SDL2_POINTER)
#undef SDL2_POINTER
    SDL_Window* window;
    SDL_Renderer* renderer;
    SDL_Texture* texture;
    Sdl2Pad pads[sdl2MaxPads];
    // The picture as the texture takes it, 8 bits a channel.
    Uint32* shown;
    // The texture's and shown's size, set together with them in Sdl2OpenWindow; Sdl2Show reads
    // exactly this many pixels from its caller.
    int width, height;
};

// As a global it starts zeroed: a null library means nothing is loaded, and the functions that
// check it then do nothing.
Sdl2 sdl2;

int Load(const char** why)
{
    // The library is loaded once; a later Sdl2Start reuses it.
    if (sdl2.library != nullptr)
        return 1;
    sdl2.library = LoadLibraryW(L"SDL2.dll");
    if (sdl2.library == nullptr) {
        *why = "SDL2.dll could not be loaded";
        return 0;
    }
// On any missing export the library is released and every field cleared, so no half-loaded state
// remains and a later call starts over.
#define SDL2_LOAD(name)                                                                                                \
    sdl2.name = reinterpret_cast<decltype(&::name)>(reinterpret_cast<void*>(GetProcAddress(sdl2.library, #name)));     \
    if (sdl2.name == nullptr) {                                                                                        \
        *why = "SDL2.dll lacks " #name;                                                                                \
        FreeLibrary(sdl2.library);                                                                                     \
        sdl2 = Sdl2{};                                                                                                 \
        return 0;                                                                                                      \
    }
    // This expands to one lookup per name, in the order SDL2_CALLS lists them, stopping at the
    // first that fails.
    SDL2_CALLS(SDL2_LOAD)
#undef SDL2_LOAD
    return 1;
}

// SDL 1.2's number of a key, as SDL 2 names it.
int KeyOf(SDL_Keycode code)
{
    // SDL 2's codes below 128 are the characters themselves, as SDL 1.2's are, so they pass
    // unchanged.
    if (code > 0 && code < 128)
        return code;
    // SDL 2's F keys run consecutively, so F1 maps to 282, F3 to 284 and F12 to 293.
    if (code >= SDLK_F1 && code <= SDLK_F12)
        return 282 + (code - SDLK_F1);
    // Any key not listed maps to 0, which Pump in the layer ignores.
    switch (code) {
    case SDLK_KP_ENTER:
        return 271;
    case SDLK_UP:
        return 273;
    case SDLK_DOWN:
        return 274;
    case SDLK_RIGHT:
        return 275;
    case SDLK_LEFT:
        return 276;
    case SDLK_PAUSE:
        return 19;
    default:
        return 0;
    }
}

void ClosePad(Sdl2Pad& pad)
{
    // A controller's joystick is not closed on its own; only plain joysticks are closed directly.
    if (pad.controller != nullptr)
        sdl2.SDL_GameControllerClose(pad.controller);
    else if (pad.joystick != nullptr)
        sdl2.SDL_JoystickClose(pad.joystick);
    // Clearing both pointers marks the place free.
    pad = Sdl2Pad{};
}

// Into the first free place, once: SDL 2 tells of the devices it starts
// with too, and a pad opened twice would take two places.
void OpenPad(int device)
{
    // Places whose device has gone are freed first, so an unplugged device that returns can take a
    // place again.
    for (Sdl2Pad& pad : sdl2.pads)
        if (pad.joystick != nullptr && !sdl2.SDL_JoystickGetAttached(pad.joystick))
            ClosePad(pad);
    // Instance IDs, unlike device indices, stay with a device while it is attached, so they show
    // whether it is already open.
    const SDL_JoystickID instance = sdl2.SDL_JoystickGetDeviceInstanceID(device);
    for (const Sdl2Pad& pad : sdl2.pads)
        if (pad.joystick != nullptr && sdl2.SDL_JoystickInstanceID(pad.joystick) == instance)
            return;
    // When all sdl2MaxPads places are taken, the device is left unopened.
    for (Sdl2Pad& pad : sdl2.pads) {
        if (pad.joystick != nullptr)
            continue;
        // A device SDL 2 has a controller layout for is opened as a controller; any other is
        // opened as a plain joystick.
        if (sdl2.SDL_IsGameController(device)) {
            pad.controller = sdl2.SDL_GameControllerOpen(device);
            pad.joystick = pad.controller != nullptr ? sdl2.SDL_GameControllerGetJoystick(pad.controller) : nullptr;
        } else {
            pad.joystick = sdl2.SDL_JoystickOpen(device);
        }
        // A failed open leaves the place free again.
        if (pad.joystick == nullptr)
            ClosePad(pad);
        return;
    }
}

} // namespace

int Sdl2Start(const char** why)
{
    if (!Load(why))
        return 0;
    // Only the timer and video are required; a failure hands back SDL 2's error text.
    if (sdl2.SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) != 0) {
        *why = sdl2.SDL_GetError();
        return 0;
    }
    // Controllers are optional: without them the game plays from the keys.
    if (sdl2.SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
        for (int i = 0; i < sdl2.SDL_NumJoysticks(); i++)
            OpenPad(i);
    return 1;
}

void Sdl2Stop()
{
    // The library stays loaded with its pointers kept, so a later Sdl2Start skips reloading.
    if (sdl2.library == nullptr)
        return;
    // The window and pads are closed before SDL_Quit, while SDL 2 is still running.
    Sdl2CloseWindow();
    for (Sdl2Pad& pad : sdl2.pads)
        ClosePad(pad);
    sdl2.SDL_Quit();
}

unsigned Sdl2Ticks()
{
    return sdl2.SDL_GetTicks();
}

void Sdl2Delay(unsigned ms)
{
    sdl2.SDL_Delay(ms);
}

int Sdl2DesktopSize(int* width, int* height)
{
    SDL_DisplayMode mode;
    // Only display 0 is asked; a failed query or a non-positive size counts as unknown and returns
    // 0.
    if (sdl2.SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= 0 || mode.h <= 0)
        return 0;
    *width = mode.w;
    *height = mode.h;
    return 1;
}

int Sdl2OpenWindow(const char* title, int width, int height, int smooth, const char** why)
{
    // The window and renderer are made only on the first call. Later calls keep them and replace
    // only the texture and buffer, so the window handle stays the same.
    if (sdl2.window == nullptr) {
        // FULLSCREEN_DESKTOP covers the desktop at its current mode; width and height do not
        // change the display mode.
        sdl2.window = sdl2.SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                            SDL_WINDOW_FULLSCREEN_DESKTOP);
        if (sdl2.window == nullptr) {
            *why = sdl2.SDL_GetError();
            return 0;
        }
        // Each picture waits for the display's refresh where it can.
        sdl2.renderer = sdl2.SDL_CreateRenderer(sdl2.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        // Without acceleration or vsync the call is retried with no flags, leaving SDL 2 to pick
        // any renderer.
        if (sdl2.renderer == nullptr)
            sdl2.renderer = sdl2.SDL_CreateRenderer(sdl2.window, -1, 0);
        if (sdl2.renderer == nullptr) {
            *why = sdl2.SDL_GetError();
            // A failure tears down what was built, so the next call starts from scratch.
            Sdl2CloseWindow();
            return 0;
        }
        // The cursor is hidden over the game.
        sdl2.SDL_ShowCursor(SDL_DISABLE);
    }
    if (sdl2.texture != nullptr)
        sdl2.SDL_DestroyTexture(sdl2.texture);
    // The largest whole picture that fits, centred, black around it.
    sdl2.SDL_RenderSetLogicalSize(sdl2.renderer, width, height);
    // XRGB8888 matches what Sdl2Show writes: red at bit 16, green at 8, blue at 0, top byte
    // unused.
    sdl2.texture =
        sdl2.SDL_CreateTexture(sdl2.renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (sdl2.texture == nullptr) {
        *why = sdl2.SDL_GetError();
        Sdl2CloseWindow();
        return 0;
    }
    // On the first call shown is null, and delete[] of null does nothing.
    delete[] sdl2.shown;
    sdl2.shown = new Uint32[static_cast<size_t>(width) * static_cast<size_t>(height)];
    sdl2.width = width;
    sdl2.height = height;
    Sdl2SetTitle(title);
    // Filtering is set on each new texture because the scale mode belongs to the texture.
    Sdl2SetSmooth(smooth);
    return 1;
}

// Any partly built state is handled, and every field ends null so Sdl2OpenWindow can begin again.
void Sdl2CloseWindow()
{
    if (sdl2.texture != nullptr)
        sdl2.SDL_DestroyTexture(sdl2.texture);
    if (sdl2.renderer != nullptr)
        sdl2.SDL_DestroyRenderer(sdl2.renderer);
    if (sdl2.window != nullptr)
        sdl2.SDL_DestroyWindow(sdl2.window);
    delete[] sdl2.shown;
    sdl2.shown = nullptr;
    sdl2.texture = nullptr;
    sdl2.renderer = nullptr;
    sdl2.window = nullptr;
}

void* Sdl2WindowHandle()
{
    if (sdl2.window == nullptr)
        return nullptr;
    SDL_SysWMinfo info;
    // SDL_VERSION fills in the header version that SDL_GetWindowWMInfo checks before answering.
    SDL_VERSION(&info.version);
    // Null is returned unless the window is a Windows one.
    if (!sdl2.SDL_GetWindowWMInfo(sdl2.window, &info) || info.subsystem != SDL_SYSWM_WINDOWS)
        return nullptr;
    return info.info.win.window;
}

void Sdl2SetTitle(const char* title)
{
    if (sdl2.window != nullptr)
        sdl2.SDL_SetWindowTitle(sdl2.window, title);
}

void Sdl2SetSmooth(int smooth)
{
    // Before a texture exists this does nothing; Sdl2OpenWindow applies the setting it is given.
    if (sdl2.texture != nullptr)
        sdl2.SDL_SetTextureScaleMode(sdl2.texture, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

void Sdl2Show(const void* pixels, int pitch)
{
    // pixels must be RGB565 rows, at least sdl2.height rows of sdl2.width pixels, pitch bytes
    // apart.
    if (sdl2.texture == nullptr)
        return;
    // Each channel widened as SDL_GetRGB widens it (v * 255 / max), as the
    // desktop shows it; SDL 2's renderer would widen green by shifts.
    Uint32* out = sdl2.shown;
    for (int y = 0; y < sdl2.height; y++) {
        const Uint16* row = reinterpret_cast<const Uint16*>(static_cast<const Uint8*>(pixels) + y * pitch);
        for (int x = 0; x < sdl2.width; x++) {
            // Pure red 0xF800 becomes 0xFF0000 and white 0xFFFF becomes 0xFFFFFF; a green of 32
            // becomes 129, as SDL_GetRGB gives it.
            const unsigned pixel = row[x];
            *out++ = ((pixel >> 11) * 255 / 31) << 16 | ((pixel >> 5 & 63) * 255 / 63) << 8 | (pixel & 31) * 255 / 31;
        }
    }
    // Rows of shown lie width * 4 bytes apart.
    sdl2.SDL_UpdateTexture(sdl2.texture, nullptr, sdl2.shown, sdl2.width * 4);
    // Clearing to black fills the bars around the letterboxed picture.
    sdl2.SDL_SetRenderDrawColor(sdl2.renderer, 0, 0, 0, 255);
    sdl2.SDL_RenderClear(sdl2.renderer);
    sdl2.SDL_RenderCopy(sdl2.renderer, sdl2.texture, nullptr, nullptr);
    sdl2.SDL_RenderPresent(sdl2.renderer);
}

int Sdl2NextEvent(Sdl2Event* out)
{
    SDL_Event event;
    // Events with nothing to report are consumed and the loop goes on; before loading, or once the
    // queue is empty, it returns 0.
    while (sdl2.library != nullptr && sdl2.SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            *out = Sdl2Event{ sdl2Quit, 0, 0, 0 };
            return 1;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Key repeats are dropped, so only presses and releases are reported, with unmapped
            // keys given key 0.
            if (event.key.repeat != 0)
                break;
            *out = Sdl2Event{ event.type == SDL_KEYDOWN ? sdl2KeyDown : sdl2KeyUp, KeyOf(event.key.keysym.sym), 0, 0 };
            return 1;
        case SDL_WINDOWEVENT:
            // data1 and data2 carry the new width and height.
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                *out = Sdl2Event{ sdl2Resized, 0, event.window.data1, event.window.data2 };
                return 1;
            }
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                *out = Sdl2Event{ sdl2FocusLost, 0, 0, 0 };
                return 1;
            }
            break;
        // A device plugged in is opened here and not reported to the caller.
        case SDL_JOYDEVICEADDED:
            OpenPad(event.jdevice.which);
            break;
        default:
            break;
        }
    }
    return 0;
}

int Sdl2QuitWaiting()
{
    if (sdl2.library == nullptr)
        return 0;
    sdl2.SDL_PumpEvents();
    // The quit is only peeked at and left in the queue, where Sdl2NextEvent later delivers it.
    return sdl2.SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0;
}

void Sdl2PadsUpdate()
{
    // This refreshes controller state before buttons and axes are read.
    if (sdl2.library != nullptr)
        sdl2.SDL_GameControllerUpdate();
}

Sdl2PadKind Sdl2PadOpen(int pad)
{
    const Sdl2Pad& device = sdl2.pads[pad];
    // pad indexes pads, 0 to sdl2MaxPads - 1. A detached device reads as none, though its place
    // stays held until the next OpenPad.
    if (device.joystick == nullptr || !sdl2.SDL_JoystickGetAttached(device.joystick))
        return sdl2PadNone;
    return device.controller != nullptr ? sdl2PadController : sdl2PadJoystick;
}

int Sdl2PadButton(int pad, int button)
{
    const Sdl2Pad& device = sdl2.pads[pad];
    // button is an SDL_GameControllerButton for a controller and a raw button number for a plain
    // joystick.
    if (device.controller != nullptr)
        return sdl2.SDL_GameControllerGetButton(device.controller, static_cast<SDL_GameControllerButton>(button));
    return sdl2.SDL_JoystickGetButton(device.joystick, button);
}

int Sdl2PadAxisX(int pad)
{
    const Sdl2Pad& device = sdl2.pads[pad];
    // A controller gives its left stick's X and a plain joystick its axis 0, both in SDL's Sint16
    // range.
    if (device.controller != nullptr)
        return sdl2.SDL_GameControllerGetAxis(device.controller, SDL_CONTROLLER_AXIS_LEFTX);
    return sdl2.SDL_JoystickGetAxis(device.joystick, 0);
}

int Sdl2PadHatLeft(int pad)
{
    const Sdl2Pad& device = sdl2.pads[pad];
    // Only a plain joystick's first hat is read; a controller always gives 0 here.
    return device.controller == nullptr && (sdl2.SDL_JoystickGetHat(device.joystick, 0) & SDL_HAT_LEFT) != 0;
}

int Sdl2PadHatRight(int pad)
{
    const Sdl2Pad& device = sdl2.pads[pad];
    return device.controller == nullptr && (sdl2.SDL_JoystickGetHat(device.joystick, 0) & SDL_HAT_RIGHT) != 0;
}
