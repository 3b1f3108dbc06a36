// SDL 1.2 as the game knows it, for the web build, on its own: SDL 1.2's
// types, numbers and calls, and only the calls the game, its tools and
// their support code make. sdl12_surface.cpp answers the surfaces (8-bit
// paletted, 16, 24 or 32 bits, colour keys, fills and blits that write the
// very pixels SDL2's blitters write for the same formats, which
// sdl12-compat draws with on the desktop), sdl12_layer.cpp the start, the
// ticks, the screen in the page's canvas and the page's keys,
// sdl12_error.cpp the last error, sdl12_rwops.cpp the memory source and
// sdl12_image.cpp the PNG decoding.
//
// This header and SDL_image.h are the subset of SDL 1.2 the core (src/)
// and support/ may use on every target: the SdlSubset test compiles them
// against these headers on the desktop too.
#pragma once
#include <cstddef>
#include <cstdint>

using Uint8 = uint8_t;
using Sint8 = int8_t;
using Uint16 = uint16_t;
using Sint16 = int16_t;
using Uint32 = uint32_t;
using Sint32 = int32_t;
using Uint64 = uint64_t;
using Sint64 = int64_t;

#define SDL_LIL_ENDIAN 1234
#define SDL_BIG_ENDIAN 4321
#define SDL_BYTEORDER SDL_LIL_ENDIAN

constexpr Uint32 SDL_INIT_TIMER = 0x00000001;
constexpr Uint32 SDL_INIT_VIDEO = 0x00000020;

constexpr Uint32 SDL_SWSURFACE = 0x00000000;
constexpr Uint32 SDL_HWSURFACE = 0x00000001;
constexpr Uint32 SDL_ASYNCBLIT = 0x00000004;
constexpr Uint32 SDL_SRCCOLORKEY = 0x00001000;
constexpr Uint32 SDL_RLEACCELOK = 0x00002000;
constexpr Uint32 SDL_RLEACCEL = 0x00004000;
constexpr Uint32 SDL_SRCALPHA = 0x00010000;
constexpr Uint32 SDL_PREALLOC = 0x01000000;
constexpr Uint32 SDL_DOUBLEBUF = 0x40000000;
constexpr Uint32 SDL_FULLSCREEN = 0x80000000;
#define SDL_MUSTLOCK(surface)                                                                                          \
    ((surface)->offset || (((surface)->flags & (SDL_HWSURFACE | SDL_ASYNCBLIT | SDL_RLEACCEL)) != 0))

struct SDL_Rect {
    Sint16 x, y;
    Uint16 w, h;
};

struct SDL_Color {
    Uint8 r, g, b, unused;
};

struct SDL_Palette {
    int ncolors;
    SDL_Color* colors;
};

struct SDL_PixelFormat {
    SDL_Palette* palette;
    Uint8 BitsPerPixel;
    Uint8 BytesPerPixel;
    Uint8 Rloss, Gloss, Bloss, Aloss;
    Uint8 Rshift, Gshift, Bshift, Ashift;
    Uint32 Rmask, Gmask, Bmask, Amask;
    Uint32 colorkey;
    Uint8 alpha;
    // Beyond SDL 1.2's fields: a paletted format's own palette.
    SDL_Palette paletteStorage;
    SDL_Color colors[256];
};

struct SDL_Surface {
    Uint32 flags;
    SDL_PixelFormat* format;
    int w, h;
    Uint16 pitch;
    void* pixels;
    int offset;
    void* hwdata;
    SDL_Rect clip_rect;
    Uint32 unused1;
    Uint32 locked;
    void* map;
    unsigned int format_version;
    int refcount;
};

// SDL 1.2's key numbers, which index its key-state array.
using SDLKey = int;
constexpr SDLKey SDLK_UNKNOWN = 0;
constexpr SDLKey SDLK_BACKSPACE = 8;
constexpr SDLKey SDLK_TAB = 9;
constexpr SDLKey SDLK_RETURN = 13;
constexpr SDLKey SDLK_PAUSE = 19;
constexpr SDLKey SDLK_ESCAPE = 27;
constexpr SDLKey SDLK_SPACE = 32;
constexpr SDLKey SDLK_p = 'p';
constexpr SDLKey SDLK_DELETE = 127;
constexpr SDLKey SDLK_KP_ENTER = 271;
constexpr SDLKey SDLK_UP = 273;
constexpr SDLKey SDLK_DOWN = 274;
constexpr SDLKey SDLK_RIGHT = 275;
constexpr SDLKey SDLK_LEFT = 276;
constexpr SDLKey SDLK_F1 = 282;
constexpr SDLKey SDLK_LAST = 323;

constexpr Uint8 SDL_RELEASED = 0;
constexpr Uint8 SDL_PRESSED = 1;

constexpr Uint8 SDL_NOEVENT = 0;
constexpr Uint8 SDL_KEYDOWN = 2;
constexpr Uint8 SDL_KEYUP = 3;
constexpr Uint8 SDL_JOYAXISMOTION = 7;
constexpr Uint8 SDL_JOYHATMOTION = 9;
constexpr Uint8 SDL_JOYBUTTONDOWN = 10;
constexpr Uint8 SDL_JOYBUTTONUP = 11;
constexpr Uint8 SDL_QUIT = 12;
// Never sent by the page, which repaints itself.
constexpr Uint8 SDL_VIDEORESIZE = 16;
constexpr Uint8 SDL_VIDEOEXPOSE = 17;
constexpr Uint8 SDL_HAT_RIGHT = 0x02;
constexpr Uint8 SDL_HAT_LEFT = 0x08;

struct SDL_keysym {
    Uint8 scancode;
    SDLKey sym;
    int mod;
    Uint16 unicode;
};

struct SDL_KeyboardEvent {
    Uint8 type;
    Uint8 which;
    Uint8 state;
    SDL_keysym keysym;
};

// The joystick events are only SDL 1.2's types here: the page reads its
// controllers itself (platform/web/gamepad.js), so none is ever queued.
struct SDL_JoyAxisEvent {
    Uint8 type;
    Uint8 which;
    Uint8 axis;
    Sint16 value;
};

struct SDL_JoyHatEvent {
    Uint8 type;
    Uint8 which;
    Uint8 hat;
    Uint8 value;
};

struct SDL_JoyButtonEvent {
    Uint8 type;
    Uint8 which;
    Uint8 button;
    Uint8 state;
};

struct SDL_QuitEvent {
    Uint8 type;
};

union SDL_Event {
    Uint8 type;
    SDL_KeyboardEvent key;
    SDL_JoyAxisEvent jaxis;
    SDL_JoyHatEvent jhat;
    SDL_JoyButtonEvent jbutton;
    SDL_QuitEvent quit;
};

// Bytes to read from; the only source the game opens is its own memory.
struct SDL_RWops {
    const Uint8* data;
    size_t size;
    size_t offset;
};

int SDL_Init(Uint32 flags);
void SDL_Quit();
Uint32 SDL_GetTicks();
void SDL_Delay(Uint32 ms);

int SDL_SetError(const char* format, ...) __attribute__((format(printf, 1, 2)));
const char* SDL_GetError();
void SDL_ClearError();

SDL_RWops* SDL_RWFromConstMem(const void* data, int size);
size_t SDL_RWread(SDL_RWops* source, void* out, size_t size, size_t count);
int SDL_RWclose(SDL_RWops* source);

SDL_Surface* SDL_SetVideoMode(int width, int height, int bitsPerPixel, Uint32 flags);
int SDL_Flip(SDL_Surface* screen);
void SDL_WM_SetCaption(const char* title, const char* icon);

SDL_Surface* SDL_CreateRGBSurface(Uint32 flags, int width, int height, int depth, Uint32 rmask, Uint32 gmask,
                                  Uint32 bmask, Uint32 amask);
SDL_Surface* SDL_ConvertSurface(SDL_Surface* source, const SDL_PixelFormat* format, Uint32 flags);
void SDL_FreeSurface(SDL_Surface* surface);
int SDL_LockSurface(SDL_Surface* surface);
void SDL_UnlockSurface(SDL_Surface* surface);
int SDL_SetColorKey(SDL_Surface* surface, Uint32 flag, Uint32 key);
int SDL_FillRect(SDL_Surface* surface, SDL_Rect* rect, Uint32 color);
int SDL_UpperBlit(SDL_Surface* source, SDL_Rect* sourceRect, SDL_Surface* target, SDL_Rect* targetRect);
#define SDL_BlitSurface SDL_UpperBlit
Uint32 SDL_MapRGB(const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b);
Uint32 SDL_MapRGBA(const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b, Uint8 a);
void SDL_GetRGB(Uint32 pixel, const SDL_PixelFormat* format, Uint8* r, Uint8* g, Uint8* b);
void SDL_GetRGBA(Uint32 pixel, const SDL_PixelFormat* format, Uint8* r, Uint8* g, Uint8* b, Uint8* a);

int SDL_PollEvent(SDL_Event* event);
int SDL_PushEvent(SDL_Event* event);
Uint8* SDL_GetKeyState(int* count);

// A key pressed or released from outside the keyboard (the page's touch
// controls): the key state and the queue change as for the real key.
void SDL12_InjectKey(SDLKey key, int down);
