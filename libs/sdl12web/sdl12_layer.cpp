// The rest of the web build's SDL 1.2: start and quit, ticks, the
// screen shown in the page's canvas, and the page's keys into SDL 1.2's
// events (sdl12_events.h). Without a page (the node tools) nothing is
// shown and no key comes.
#include "SDL.h"
#include "sdl12_events.h"

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

struct Layer {
    bool ticksStarted;
    timespec start;
    SDL_Surface* screen;
    // The screen as the canvas takes it, 8 bits a channel and opaque.
    Uint8* shown;
};

Layer layer;

// SDL 1.2's number of a key the page names by its keyCode and location.
SDLKey KeyOfPage(int code, int location)
{
    if (code == 13 && location == 3)
        return SDLK_KP_ENTER;
    if (code == 8 || code == 9 || code == 13 || code == 19 || code == 27 || code == 32 || (code >= '0' && code <= '9'))
        return code;
    if (code >= 'A' && code <= 'Z')
        return code - 'A' + 'a';
    if (code >= 112 && code <= 123)
        return SDLK_F1 + code - 112;
    switch (code) {
    case 37:
        return SDLK_LEFT;
    case 38:
        return SDLK_UP;
    case 39:
        return SDLK_RIGHT;
    case 40:
        return SDLK_DOWN;
    case 46:
        return SDLK_DELETE;
    default:
        return SDLK_UNKNOWN;
    }
}

// The window's keys, heard as they bubble back up to it. The page's own
// listeners come first and keep from it every key that is the browser's
// (platform/web/keys.js), so what arrives is the game's; of those none
// goes on to the browser. A window left lets go of every key, whose
// release would never come.
EM_JS(void, WatchPageKeys, (), {
    var onKey = function(e)
    {
        if (!e.repeat)
            _SDL12_PageKey(e.keyCode, e.location, e.type == 'keydown' ? 1 : 0);
        var code = e.keyCode;
        if (e.type == 'keyup' || code == 8 || code == 9 || (code >= 37 && code <= 40) || (code >= 112 && code <= 126) ||
            e.ctrlKey)
            e.preventDefault();
    };
    var onBlur = function()
    {
        _SDL12_PageBlur();
    };
    window.addEventListener('keydown', onKey);
    window.addEventListener('keyup', onKey);
    window.addEventListener('blur', onBlur);
    Module['sdl12Unwatch'] = function()
    {
        window.removeEventListener('keydown', onKey);
        window.removeEventListener('keyup', onKey);
        window.removeEventListener('blur', onBlur);
    };
});

EM_JS(void, UnwatchPageKeys, (), {
    if (Module['sdl12Unwatch'])
        Module['sdl12Unwatch']();
    Module['sdl12Unwatch'] = null;
});

EM_JS(int, PageHasCanvas, (), { return typeof window != 'undefined' && Module['canvas'] ? 1 : 0; });

EM_JS(void, ShowPageTitle, (const char* title), { document.title = UTF8ToString(title); });

// The RGBA pixels into the canvas, sized to them.
EM_JS(void, ShowOnCanvas, (const Uint8* pixels, int width, int height), {
    var canvas = Module['canvas'];
    if (canvas.width != width || canvas.height != height) {
        canvas.width = width;
        canvas.height = height;
    }
    var image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height);
    canvas.getContext('2d').putImageData(image, 0, 0);
});

void FreeScreen()
{
    if (layer.screen != nullptr) {
        layer.screen->refcount = 1;
        SDL_FreeSurface(layer.screen);
    }
    free(layer.shown);
    layer.screen = nullptr;
    layer.shown = nullptr;
}

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void SDL12_PageKey(int code, int location, int down)
{
    Sdl12PressKey(KeyOfPage(code, location), down);
}

extern "C" EMSCRIPTEN_KEEPALIVE void SDL12_PageBlur()
{
    Sdl12ReleaseKeys();
}

static void StartTicks()
{
    clock_gettime(CLOCK_MONOTONIC, &layer.start);
    layer.ticksStarted = true;
}

int SDL_Init(Uint32)
{
    if (!layer.ticksStarted)
        StartTicks();
    return 0;
}

void SDL_Quit()
{
    FreeScreen();
    UnwatchPageKeys();
    Sdl12ForgetEvents();
    layer = Layer{};
}

// SDL2's ticks: whole seconds and nanoseconds apart, each part truncated.
Uint32 SDL_GetTicks()
{
    if (!layer.ticksStarted)
        StartTicks();
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<Uint32>((now.tv_sec - layer.start.tv_sec) * 1000 +
                               (now.tv_nsec - layer.start.tv_nsec) / 1000000);
}

// A page cannot sleep: the time passes in a loop.
void SDL_Delay(Uint32 ms)
{
    const Uint32 start = SDL_GetTicks();
    while (SDL_GetTicks() - start < ms) {
    }
}

SDL_Surface* SDL_SetVideoMode(int width, int height, int bitsPerPixel, Uint32 flags)
{
    if (bitsPerPixel != 16) {
        SDL_SetError("%d bits per pixel are not offered", bitsPerPixel);
        return nullptr;
    }
    FreeScreen();
    SDL_Surface* screen = SDL_CreateRGBSurface(0, width, height, 16, 0xF800, 0x07E0, 0x001F, 0);
    if (screen == nullptr)
        return nullptr;
    screen->flags |= flags & (SDL_HWSURFACE | SDL_DOUBLEBUF | SDL_FULLSCREEN);
    if (PageHasCanvas()) {
        layer.shown = static_cast<Uint8*>(malloc(static_cast<size_t>(width) * static_cast<size_t>(height) * 4));
        if (layer.shown == nullptr) {
            SDL_FreeSurface(screen);
            SDL_SetError("Out of memory");
            return nullptr;
        }
        UnwatchPageKeys();
        WatchPageKeys();
    }
    layer.screen = screen;
    return screen;
}

int SDL_Flip(SDL_Surface* screen)
{
    if (screen == nullptr || screen != layer.screen)
        return SDL_SetError("not the screen");
    if (layer.shown == nullptr)
        return 0;
    // Each channel widened as SDL_GetRGB widens it.
    Uint8* out = layer.shown;
    for (int y = 0; y < screen->h; y++) {
        const Uint8* row = static_cast<const Uint8*>(screen->pixels) + y * screen->pitch;
        for (int x = 0; x < screen->w; x++, out += 4) {
            const unsigned pixel = reinterpret_cast<const Uint16*>(row)[x];
            out[0] = static_cast<Uint8>((pixel >> 11) * 255 / 31);
            out[1] = static_cast<Uint8>((pixel >> 5 & 63) * 255 / 63);
            out[2] = static_cast<Uint8>((pixel & 31) * 255 / 31);
            out[3] = 255;
        }
    }
    ShowOnCanvas(layer.shown, screen->w, screen->h);
    return 0;
}

void SDL_WM_SetCaption(const char* title, const char*)
{
    if (layer.shown != nullptr && title != nullptr)
        ShowPageTitle(title);
}

int SDL_PollEvent(SDL_Event* event)
{
    return Sdl12TakeEvent(event);
}

void SDL12_InjectKey(SDLKey key, int down)
{
    if (key > SDLK_UNKNOWN && key < SDLK_LAST)
        Sdl12PressKey(key, down);
}
