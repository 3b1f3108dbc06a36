// The SDL 1.2 calls the game makes, over SDL2, for the web build (where no
// sdl12-compat exists). The types are SDL 1.2's, with an SDL2 object behind
// each surface and format, so the game's pixel code reads the fields it
// knows; the pixels are drawn by SDL2's own blitters and fills, as
// sdl12-compat has them drawn on the desktop. The game includes <SDL.h>,
// which maps SDL 1.2's names onto these; this header keeps SDL2's names
// untouched for the layer itself.
#pragma once
#include <SDL2/SDL.h>

constexpr Uint32 SDL12_SWSURFACE = 0x00000000;
constexpr Uint32 SDL12_HWSURFACE = 0x00000001;
constexpr Uint32 SDL12_ASYNCBLIT = 0x00000004;
constexpr Uint32 SDL12_SRCCOLORKEY = 0x00001000;
constexpr Uint32 SDL12_RLEACCELOK = 0x00002000;
constexpr Uint32 SDL12_RLEACCEL = 0x00004000;
constexpr Uint32 SDL12_SRCALPHA = 0x00010000;
constexpr Uint32 SDL12_PREALLOC = 0x01000000;
constexpr Uint32 SDL12_DOUBLEBUF = 0x40000000;
constexpr Uint32 SDL12_FULLSCREEN = 0x80000000;

struct SDL12_Rect {
    Sint16 x, y;
    Uint16 w, h;
};

struct SDL12_Palette {
    int ncolors;
    SDL_Color* colors;
};

struct SDL12_PixelFormat {
    SDL12_Palette* palette;
    Uint8 BitsPerPixel;
    Uint8 BytesPerPixel;
    Uint8 Rloss, Gloss, Bloss, Aloss;
    Uint8 Rshift, Gshift, Bshift, Ashift;
    Uint32 Rmask, Gmask, Bmask, Amask;
    Uint32 colorkey;
    Uint8 alpha;
    // Beyond SDL 1.2's fields: what the layer keeps behind them.
    SDL_PixelFormat* format20;
    SDL12_Palette paletteStorage;
};

struct SDL12_Surface {
    Uint32 flags;
    SDL12_PixelFormat* format;
    int w, h;
    Uint16 pitch;
    void* pixels;
    int offset;
    void* hwdata;
    SDL12_Rect clip_rect;
    Uint32 unused1;
    Uint32 locked;
    void* map;
    unsigned int format_version;
    int refcount;
    // Beyond SDL 1.2's fields.
    SDL_Surface* surface20;
};

// SDL 1.2's key numbers, which index its key-state array.
using SDL12Key = int;
constexpr SDL12Key SDL12K_UNKNOWN = 0;
constexpr SDL12Key SDL12K_RETURN = 13;
constexpr SDL12Key SDL12K_ESCAPE = 27;
constexpr SDL12Key SDL12K_KP_ENTER = 271;
constexpr SDL12Key SDL12K_UP = 273;
constexpr SDL12Key SDL12K_DOWN = 274;
constexpr SDL12Key SDL12K_RIGHT = 275;
constexpr SDL12Key SDL12K_LEFT = 276;
constexpr SDL12Key SDL12K_F1 = 282;
constexpr SDL12Key SDL12K_LAST = 323;

constexpr Uint8 SDL12_NOEVENT = 0;
constexpr Uint8 SDL12_KEYDOWN = 2;
constexpr Uint8 SDL12_KEYUP = 3;
constexpr Uint8 SDL12_JOYAXISMOTION = 7;
constexpr Uint8 SDL12_JOYHATMOTION = 9;
constexpr Uint8 SDL12_JOYBUTTONDOWN = 10;
constexpr Uint8 SDL12_JOYBUTTONUP = 11;
constexpr Uint8 SDL12_QUIT = 12;

struct SDL12_keysym {
    Uint8 scancode;
    SDL12Key sym;
    int mod;
    Uint16 unicode;
};

struct SDL12_KeyboardEvent {
    Uint8 type;
    Uint8 which;
    Uint8 state;
    SDL12_keysym keysym;
};

// The joystick events are only SDL 1.2's types here: the page reads its
// controllers itself (platform/web/gamepad.js), so none is ever queued.
struct SDL12_JoyAxisEvent {
    Uint8 type;
    Uint8 which;
    Uint8 axis;
    Sint16 value;
};

struct SDL12_JoyHatEvent {
    Uint8 type;
    Uint8 which;
    Uint8 hat;
    Uint8 value;
};

struct SDL12_JoyButtonEvent {
    Uint8 type;
    Uint8 which;
    Uint8 button;
    Uint8 state;
};

struct SDL12_QuitEvent {
    Uint8 type;
};

union SDL12_Event {
    Uint8 type;
    SDL12_KeyboardEvent key;
    SDL12_JoyAxisEvent jaxis;
    SDL12_JoyHatEvent jhat;
    SDL12_JoyButtonEvent jbutton;
    SDL12_QuitEvent quit;
};

SDL12_Surface* SDL12_SetVideoMode(int width, int height, int bitsPerPixel, Uint32 flags);
int SDL12_Flip(SDL12_Surface* screen);
void SDL12_WM_SetCaption(const char* title, const char* icon);
void SDL12_Quit();

SDL12_Surface* SDL12_CreateRGBSurface(Uint32 flags, int width, int height, int depth, Uint32 rmask, Uint32 gmask,
                                      Uint32 bmask, Uint32 amask);
SDL12_Surface* SDL12_ConvertSurface(SDL12_Surface* source, const SDL12_PixelFormat* format, Uint32 flags);
void SDL12_FreeSurface(SDL12_Surface* surface);
int SDL12_LockSurface(SDL12_Surface* surface);
void SDL12_UnlockSurface(SDL12_Surface* surface);
int SDL12_SetColorKey(SDL12_Surface* surface, Uint32 flag, Uint32 key);
int SDL12_FillRect(SDL12_Surface* surface, SDL12_Rect* rect, Uint32 color);
int SDL12_UpperBlit(SDL12_Surface* source, SDL12_Rect* sourceRect, SDL12_Surface* target, SDL12_Rect* targetRect);
Uint32 SDL12_MapRGB(const SDL12_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b);
Uint32 SDL12_MapRGBA(const SDL12_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b, Uint8 a);
void SDL12_GetRGB(Uint32 pixel, const SDL12_PixelFormat* format, Uint8* r, Uint8* g, Uint8* b);
void SDL12_GetRGBA(Uint32 pixel, const SDL12_PixelFormat* format, Uint8* r, Uint8* g, Uint8* b, Uint8* a);

int SDL12_PollEvent(SDL12_Event* event);
int SDL12_PushEvent(SDL12_Event* event);
Uint8* SDL12_GetKeyState(int* count);

// An SDL2 surface the layer made, as an SDL 1.2 surface; null stays null.
SDL12_Surface* SDL12_WrapSurface(SDL_Surface* surface20, Uint32 flags);
// The window the screen is shown in, null before SDL_SetVideoMode.
SDL_Window* SDL12_Window();

SDL12_Surface* IMG12_Load(const char* file);
SDL12_Surface* IMG12_LoadTyped_RW(SDL_RWops* source, int freeSource, const char* type);

// A key pressed or released from outside the keyboard (the page's touch
// controls): the key state and the queue change as for the real key.
void SDL12_InjectKey(SDL12Key key, int down);
