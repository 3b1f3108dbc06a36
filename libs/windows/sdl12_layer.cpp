// The rest of the Windows build's SDL 1.2, over SDL 2 (sdl2_window.h):
// start and quit, ticks, the screen shown in a full-screen window, the keys
// as SDL 1.2's events and key-state array. The surfaces, the images and the
// last error are the web build's own (libs/sdl12web), whose pixels are
// the desktop's.
#include "sdl12_windows.h"
#include "sdl2_window.h"

#include <cstdlib>
#include <cstring>

namespace {

struct Layer {
    int started;
    SDL_Surface* screen;
    int smooth;
    int resized;
    int width, height;
    Uint8 keys[SDLK_LAST];
    // SDL 1.2's queue holds 128 events.
    SDL_Event queue[128];
    int queueHead;
    int queueCount;
};

Layer layer;

void Enqueue(const SDL_Event& event)
{
    if (layer.queueCount == 128)
        return;
    layer.queue[(layer.queueHead + layer.queueCount) % 128] = event;
    layer.queueCount++;
}

void PressKey(SDLKey key, int down)
{
    if (key > SDLK_UNKNOWN && key < SDLK_LAST) {
        if ((layer.keys[key] != 0) == (down != 0))
            return;
        layer.keys[key] = down != 0 ? 1 : 0;
    }
    SDL_Event event;
    memset(&event, 0, sizeof event);
    event.type = down != 0 ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down != 0 ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    Enqueue(event);
}

// SDL 2's events into SDL 1.2's queue. A window that loses the focus lets
// go of every key, since their releases go elsewhere.
void Pump()
{
    Sdl2Event event;
    while (Sdl2NextEvent(&event)) {
        switch (event.kind) {
        case sdl2KeyDown:
        case sdl2KeyUp:
            if (event.key != 0)
                PressKey(event.key, event.kind == sdl2KeyDown);
            break;
        case sdl2Quit: {
            SDL_Event quit;
            memset(&quit, 0, sizeof quit);
            quit.type = SDL_QUIT;
            Enqueue(quit);
            break;
        }
        case sdl2Resized:
            layer.resized = 1;
            layer.width = event.width;
            layer.height = event.height;
            break;
        case sdl2FocusLost:
            for (SDLKey key = SDLK_UNKNOWN + 1; key < SDLK_LAST; key++)
                if (layer.keys[key] != 0)
                    PressKey(key, 0);
            break;
        case sdl2None:
            break;
        }
    }
}

void FreeScreen()
{
    if (layer.screen != nullptr) {
        layer.screen->refcount = 1;
        SDL_FreeSurface(layer.screen);
    }
    layer.screen = nullptr;
}

} // namespace

int SDL_Init(Uint32)
{
    if (layer.started)
        return 0;
    const char* why = "";
    if (!Sdl2Start(&why))
        return SDL_SetError("%s", why);
    layer.started = 1;
    return 0;
}

void SDL_Quit()
{
    FreeScreen();
    Sdl2Stop();
    layer = Layer{};
}

Uint32 SDL_GetTicks()
{
    return layer.started ? Sdl2Ticks() : 0;
}

void SDL_Delay(Uint32 ms)
{
    Sdl2Delay(ms);
}

SDL_Surface* SDL_SetVideoMode(int width, int height, int bitsPerPixel, Uint32 flags)
{
    if (bitsPerPixel != 16) {
        SDL_SetError("%d bits per pixel are not offered", bitsPerPixel);
        return nullptr;
    }
    if (!layer.started) {
        SDL_SetError("Video subsystem has not been initialized");
        return nullptr;
    }
    FreeScreen();
    SDL_Surface* screen = SDL_CreateRGBSurface(0, width, height, 16, 0xF800, 0x07E0, 0x001F, 0);
    if (screen == nullptr)
        return nullptr;
    screen->flags |= flags & (SDL_HWSURFACE | SDL_DOUBLEBUF | SDL_FULLSCREEN);
    const char* why = "";
    if (!Sdl2OpenWindow("", width, height, layer.smooth, &why)) {
        SDL_FreeSurface(screen);
        SDL_SetError("%s", why);
        return nullptr;
    }
    layer.screen = screen;
    return screen;
}

int SDL_Flip(SDL_Surface* screen)
{
    if (screen == nullptr || screen != layer.screen)
        return SDL_SetError("not the screen");
    Sdl2Show(screen->pixels, screen->pitch);
    return 0;
}

void SDL_WM_SetCaption(const char* title, const char*)
{
    if (title != nullptr)
        Sdl2SetTitle(title);
}

int SDL_PollEvent(SDL_Event* event)
{
    if (layer.queueCount == 0)
        Pump();
    if (layer.queueCount == 0)
        return 0;
    if (event != nullptr) {
        *event = layer.queue[layer.queueHead];
        layer.queueHead = (layer.queueHead + 1) % 128;
        layer.queueCount--;
    }
    return 1;
}

int SDL_PushEvent(SDL_Event* event)
{
    if (layer.queueCount == 128)
        return -1;
    Enqueue(*event);
    return 0;
}

Uint8* SDL_GetKeyState(int* count)
{
    if (count != nullptr)
        *count = SDLK_LAST;
    return layer.keys;
}

int SDL12_DesktopSize(int* width, int* height)
{
    return layer.started && Sdl2DesktopSize(width, height);
}

void SDL12_SetSmoothScaling(int smooth)
{
    layer.smooth = smooth != 0;
    Sdl2SetSmooth(layer.smooth);
}

int SDL12_TakeScreenChange(int* width, int* height)
{
    Pump();
    if (!layer.resized)
        return 0;
    layer.resized = 0;
    *width = layer.width;
    *height = layer.height;
    return 1;
}

int SDL12_QuitWaiting()
{
    for (int i = 0; i < layer.queueCount; i++)
        if (layer.queue[(layer.queueHead + i) % 128].type == SDL_QUIT)
            return 1;
    return Sdl2QuitWaiting();
}

void* SDL12_WindowHandle()
{
    return Sdl2WindowHandle();
}
