#include "sdl12_layer.h"

#include <cstdlib>
#include <cstring>

namespace {

struct Layer {
    SDL_Window* window;
    SDL12_Surface* screen;
    int watching;
    Uint8 keys[SDL12K_LAST];
    // SDL 1.2's queue holds 128 events; SDL2's are translated into it as
    // they are taken, so pushed and real events keep their order.
    SDL12_Event queue[128];
    int queueHead;
    int queueCount;
};

Layer layer;

SDL_Rect ToRect20(const SDL12_Rect& rect)
{
    return SDL_Rect{ rect.x, rect.y, rect.w, rect.h };
}

SDL12_Rect ToRect12(const SDL_Rect& rect)
{
    return SDL12_Rect{ static_cast<Sint16>(rect.x), static_cast<Sint16>(rect.y), static_cast<Uint16>(rect.w),
                       static_cast<Uint16>(rect.h) };
}

// The SDL 1.2 view of an SDL2 format; the palette's colours are SDL2's own.
void FillFormat(SDL12_PixelFormat* format, SDL_PixelFormat* format20)
{
    format->format20 = format20;
    format->BitsPerPixel = format20->BitsPerPixel;
    format->BytesPerPixel = format20->BytesPerPixel;
    format->Rloss = format20->Rloss;
    format->Gloss = format20->Gloss;
    format->Bloss = format20->Bloss;
    format->Aloss = format20->Aloss;
    format->Rshift = format20->Rshift;
    format->Gshift = format20->Gshift;
    format->Bshift = format20->Bshift;
    format->Ashift = format20->Ashift;
    format->Rmask = format20->Rmask;
    format->Gmask = format20->Gmask;
    format->Bmask = format20->Bmask;
    format->Amask = format20->Amask;
    format->alpha = 255;
    if (format20->palette != nullptr) {
        format->paletteStorage.ncolors = format20->palette->ncolors;
        format->paletteStorage.colors = format20->palette->colors;
        format->palette = &format->paletteStorage;
    } else {
        format->palette = nullptr;
    }
}

// SDL 1.2 key numbers from SDL2's: the same below 128, their own above.
SDL12Key KeyFrom20(SDL_Keycode key)
{
    if (key >= 0 && key < 128)
        return key;
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return SDL12K_F1 + (key - SDLK_F1);
    switch (key) {
    case SDLK_UP:
        return SDL12K_UP;
    case SDLK_DOWN:
        return SDL12K_DOWN;
    case SDLK_RIGHT:
        return SDL12K_RIGHT;
    case SDLK_LEFT:
        return SDL12K_LEFT;
    case SDLK_KP_ENTER:
        return SDL12K_KP_ENTER;
    default:
        return SDL12K_UNKNOWN;
    }
}

// SDL 1.2 updates its key state when events arrive, not when they are
// taken from the queue: so does this watch.
int WatchKeys(void*, SDL_Event* event)
{
    if (event->type != SDL_KEYDOWN && event->type != SDL_KEYUP)
        return 1;
    SDL12Key key = KeyFrom20(event->key.keysym.sym);
    if (key != SDL12K_UNKNOWN)
        layer.keys[key] = event->type == SDL_KEYDOWN ? 1 : 0;
    return 1;
}

void Enqueue(const SDL12_Event& event)
{
    if (layer.queueCount == static_cast<int>(SDL_arraysize(layer.queue)))
        return;
    int tail = (layer.queueHead + layer.queueCount) % static_cast<int>(SDL_arraysize(layer.queue));
    layer.queue[tail] = event;
    layer.queueCount++;
}

// SDL2's events as SDL 1.2 would have queued them. Key repeat is off in SDL
// 1.2 until asked for, and the game never asks.
void TranslateEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        SDL12_Event translated;
        memset(&translated, 0, sizeof translated);
        if (event.type == SDL_QUIT) {
            translated.type = SDL12_QUIT;
        } else if ((event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && event.key.repeat == 0) {
            translated.type = event.type == SDL_KEYDOWN ? SDL12_KEYDOWN : SDL12_KEYUP;
            translated.key.state = event.type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            translated.key.keysym.scancode = static_cast<Uint8>(event.key.keysym.scancode);
            translated.key.keysym.sym = KeyFrom20(event.key.keysym.sym);
        } else {
            continue;
        }
        Enqueue(translated);
    }
}

} // namespace

SDL12_Surface* SDL12_WrapSurface(SDL_Surface* surface20, Uint32 flags)
{
    if (surface20 == nullptr)
        return nullptr;
    SDL12_Surface* surface = static_cast<SDL12_Surface*>(calloc(1, sizeof(SDL12_Surface)));
    SDL12_PixelFormat* format = static_cast<SDL12_PixelFormat*>(calloc(1, sizeof(SDL12_PixelFormat)));
    if (surface == nullptr || format == nullptr) {
        free(surface);
        free(format);
        SDL_FreeSurface(surface20);
        SDL_OutOfMemory();
        return nullptr;
    }
    FillFormat(format, surface20->format);
    surface->surface20 = surface20;
    surface->format = format;
    surface->flags = flags;
    if (format->Amask != 0)
        surface->flags |= SDL12_SRCALPHA;
    surface->w = surface20->w;
    surface->h = surface20->h;
    surface->pitch = static_cast<Uint16>(surface20->pitch);
    surface->pixels = surface20->pixels;
    surface->clip_rect = SDL12_Rect{ 0, 0, static_cast<Uint16>(surface20->w), static_cast<Uint16>(surface20->h) };
    surface->refcount = 1;
    Uint32 key = 0;
    if (SDL_GetColorKey(surface20, &key) == 0) {
        surface->flags |= SDL12_SRCCOLORKEY;
        format->colorkey = key;
    }
    return surface;
}

SDL_Window* SDL12_Window()
{
    return layer.window;
}

SDL12_Surface* SDL12_SetVideoMode(int width, int height, int bitsPerPixel, Uint32 flags)
{
    Uint32 pixelFormat = 0;
    switch (bitsPerPixel) {
    case 16:
        pixelFormat = SDL_PIXELFORMAT_RGB565;
        break;
    case 32:
        pixelFormat = SDL_PIXELFORMAT_RGB888;
        break;
    default:
        SDL_SetError("%d bits per pixel are not offered", bitsPerPixel);
        return nullptr;
    }
    if (layer.screen != nullptr) {
        SDL_FreeSurface(layer.screen->surface20);
        free(layer.screen->format);
        free(layer.screen);
        layer.screen = nullptr;
    }
    if (layer.window == nullptr)
        layer.window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, 0);
    else
        SDL_SetWindowSize(layer.window, width, height);
    if (layer.window == nullptr)
        return nullptr;
    if (!layer.watching) {
        SDL_AddEventWatch(WatchKeys, nullptr);
        layer.watching = 1;
    }
    SDL_Surface* screen20 = SDL_CreateRGBSurfaceWithFormat(0, width, height, bitsPerPixel, pixelFormat);
    layer.screen = SDL12_WrapSurface(screen20, flags & (SDL12_HWSURFACE | SDL12_DOUBLEBUF | SDL12_FULLSCREEN));
    return layer.screen;
}

int SDL12_Flip(SDL12_Surface* screen)
{
    if (screen == nullptr || screen != layer.screen || layer.window == nullptr)
        return SDL_SetError("not the screen");
    SDL_Surface* shown = SDL_GetWindowSurface(layer.window);
    if (shown == nullptr)
        return -1;
    if (SDL_BlitSurface(screen->surface20, nullptr, shown, nullptr) != 0)
        return -1;
    return SDL_UpdateWindowSurface(layer.window);
}

void SDL12_WM_SetCaption(const char* title, const char*)
{
    if (layer.window != nullptr && title != nullptr)
        SDL_SetWindowTitle(layer.window, title);
}

void SDL12_Quit()
{
    if (layer.screen != nullptr) {
        SDL_FreeSurface(layer.screen->surface20);
        free(layer.screen->format);
        free(layer.screen);
    }
    if (layer.watching)
        SDL_DelEventWatch(WatchKeys, nullptr);
    if (layer.window != nullptr)
        SDL_DestroyWindow(layer.window);
    layer = Layer{};
    SDL_Quit();
}

SDL12_Surface* SDL12_CreateRGBSurface(Uint32, int width, int height, int depth, Uint32 rmask, Uint32 gmask,
                                      Uint32 bmask, Uint32 amask)
{
    return SDL12_WrapSurface(SDL_CreateRGBSurface(0, width, height, depth, rmask, gmask, bmask, amask),
                             SDL12_SWSURFACE);
}

SDL12_Surface* SDL12_ConvertSurface(SDL12_Surface* source, const SDL12_PixelFormat* format, Uint32)
{
    if (source == nullptr || format == nullptr) {
        SDL_SetError("no surface to convert");
        return nullptr;
    }
    return SDL12_WrapSurface(SDL_ConvertSurface(source->surface20, format->format20, 0), SDL12_SWSURFACE);
}

void SDL12_FreeSurface(SDL12_Surface* surface)
{
    // The screen belongs to SDL until it quits, as in SDL 1.2.
    if (surface == nullptr || surface == layer.screen)
        return;
    if (--surface->refcount > 0)
        return;
    SDL_FreeSurface(surface->surface20);
    free(surface->format);
    free(surface);
}

int SDL12_LockSurface(SDL12_Surface* surface)
{
    if (SDL_LockSurface(surface->surface20) != 0)
        return -1;
    surface->pixels = surface->surface20->pixels;
    surface->locked++;
    return 0;
}

void SDL12_UnlockSurface(SDL12_Surface* surface)
{
    if (surface->locked == 0)
        return;
    surface->locked--;
    SDL_UnlockSurface(surface->surface20);
}

int SDL12_SetColorKey(SDL12_Surface* surface, Uint32 flag, Uint32 key)
{
    if (surface == nullptr)
        return SDL_InvalidParamError("surface");
    if (flag & SDL12_SRCCOLORKEY) {
        surface->flags |= SDL12_SRCCOLORKEY;
        surface->format->colorkey = key;
        return SDL_SetColorKey(surface->surface20, SDL_TRUE, key);
    }
    surface->flags &= ~(SDL12_SRCCOLORKEY | SDL12_RLEACCELOK);
    surface->format->colorkey = 0;
    return SDL_SetColorKey(surface->surface20, SDL_FALSE, 0);
}

int SDL12_FillRect(SDL12_Surface* surface, SDL12_Rect* rect, Uint32 color)
{
    if (surface == nullptr)
        return SDL_InvalidParamError("surface");
    if (rect == nullptr)
        return SDL_FillRect(surface->surface20, nullptr, color);
    // SDL 1.2 leaves the clipped rectangle in the caller's.
    SDL_Rect wanted = ToRect20(*rect);
    SDL_Rect clip = ToRect20(surface->clip_rect);
    SDL_Rect clipped;
    if (!SDL_IntersectRect(&wanted, &clip, &clipped)) {
        *rect = ToRect12(SDL_Rect{ rect->x, rect->y, 0, 0 });
        return 0;
    }
    *rect = ToRect12(clipped);
    return SDL_FillRect(surface->surface20, &clipped, color);
}

int SDL12_UpperBlit(SDL12_Surface* source, SDL12_Rect* sourceRect, SDL12_Surface* target, SDL12_Rect* targetRect)
{
    if (source == nullptr || target == nullptr)
        return SDL_SetError("SDL_UpperBlit: passed a NULL surface");
    SDL_Rect from = sourceRect != nullptr ? ToRect20(*sourceRect) : SDL_Rect{};
    SDL_Rect to = targetRect != nullptr ? ToRect20(*targetRect) : SDL_Rect{};
    int result = SDL_UpperBlit(source->surface20, sourceRect != nullptr ? &from : nullptr, target->surface20,
                               targetRect != nullptr ? &to : nullptr);
    if (targetRect != nullptr)
        *targetRect = ToRect12(to);
    return result;
}

Uint32 SDL12_MapRGB(const SDL12_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b)
{
    return SDL_MapRGB(format->format20, r, g, b);
}

Uint32 SDL12_MapRGBA(const SDL12_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b, Uint8 a)
{
    return SDL_MapRGBA(format->format20, r, g, b, a);
}

void SDL12_GetRGB(Uint32 pixel, const SDL12_PixelFormat* format, Uint8* r, Uint8* g, Uint8* b)
{
    SDL_GetRGB(pixel, format->format20, r, g, b);
}

void SDL12_GetRGBA(Uint32 pixel, const SDL12_PixelFormat* format, Uint8* r, Uint8* g, Uint8* b, Uint8* a)
{
    SDL_GetRGBA(pixel, format->format20, r, g, b, a);
}

int SDL12_PollEvent(SDL12_Event* event)
{
    TranslateEvents();
    if (layer.queueCount == 0)
        return 0;
    if (event != nullptr) {
        *event = layer.queue[layer.queueHead];
        layer.queueHead = (layer.queueHead + 1) % static_cast<int>(SDL_arraysize(layer.queue));
        layer.queueCount--;
    }
    return 1;
}

int SDL12_PushEvent(SDL12_Event* event)
{
    TranslateEvents();
    if (layer.queueCount == static_cast<int>(SDL_arraysize(layer.queue)))
        return -1;
    Enqueue(*event);
    return 0;
}

Uint8* SDL12_GetKeyState(int* count)
{
    if (count != nullptr)
        *count = SDL12K_LAST;
    return layer.keys;
}

void SDL12_InjectKey(SDL12Key key, int down)
{
    if (key <= SDL12K_UNKNOWN || key >= SDL12K_LAST)
        return;
    TranslateEvents();
    // Like the keyboard, a key already down does not go down again.
    if ((layer.keys[key] != 0) == (down != 0))
        return;
    layer.keys[key] = down != 0 ? 1 : 0;
    SDL12_Event event;
    memset(&event, 0, sizeof event);
    event.type = down != 0 ? SDL12_KEYDOWN : SDL12_KEYUP;
    event.key.state = down != 0 ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    Enqueue(event);
}
