// The rest of the Windows build's SDL 1.2, over SDL 2 (sdl2_window.h):
// start and quit, ticks, the screen shown in a full-screen window, SDL 2's
// keys and close into SDL 1.2's events. The surfaces, the images, the event
// queue and the last error are the web build's own (libs/sdl12web), whose
// pixels are the desktop's.
#include "sdl12_events.h"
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
};

Layer layer;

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
                Sdl12PressKey(event.key, event.kind == sdl2KeyDown);
            break;
        case sdl2Quit: {
            SDL_Event quit;
            memset(&quit, 0, sizeof quit);
            quit.type = SDL_QUIT;
            Sdl12Enqueue(quit);
            break;
        }
        case sdl2Resized:
            layer.resized = 1;
            layer.width = event.width;
            layer.height = event.height;
            break;
        case sdl2FocusLost:
            Sdl12ReleaseKeys();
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
    Sdl12ForgetEvents();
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
    if (!Sdl12EventWaiting())
        Pump();
    return Sdl12TakeEvent(event);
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
    return Sdl12QuitWaiting() || Sdl2QuitWaiting();
}

void* SDL12_WindowHandle()
{
    return Sdl2WindowHandle();
}
