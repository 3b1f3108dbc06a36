// SDL 1.2 as the game knows it, for the web build: SDL2 underneath, SDL
// 1.2's names, numbers and types on top (see sdl12_layer.h).
#pragma once
#include "sdl12_layer.h"

#define SDL_Surface SDL12_Surface
#define SDL_PixelFormat SDL12_PixelFormat
#define SDL_Palette SDL12_Palette
#define SDL_Rect SDL12_Rect
#define SDL_Event SDL12_Event
#define SDL_KeyboardEvent SDL12_KeyboardEvent
#define SDL_keysym SDL12_keysym
#define SDLKey SDL12Key

#undef SDL_SWSURFACE
#undef SDL_PREALLOC
#undef SDL_RLEACCEL
#undef SDL_MUSTLOCK
#undef SDL_BlitSurface
#define SDL_SWSURFACE SDL12_SWSURFACE
#define SDL_HWSURFACE SDL12_HWSURFACE
#define SDL_ASYNCBLIT SDL12_ASYNCBLIT
#define SDL_SRCCOLORKEY SDL12_SRCCOLORKEY
#define SDL_RLEACCELOK SDL12_RLEACCELOK
#define SDL_RLEACCEL SDL12_RLEACCEL
#define SDL_SRCALPHA SDL12_SRCALPHA
#define SDL_PREALLOC SDL12_PREALLOC
#define SDL_DOUBLEBUF SDL12_DOUBLEBUF
#define SDL_FULLSCREEN SDL12_FULLSCREEN
#define SDL_MUSTLOCK(surface)                                                                                          \
    ((surface)->offset || (((surface)->flags & (SDL12_HWSURFACE | SDL12_ASYNCBLIT | SDL12_RLEACCEL)) != 0))

#define SDLK_UNKNOWN SDL12K_UNKNOWN
#define SDLK_RETURN SDL12K_RETURN
#define SDLK_ESCAPE SDL12K_ESCAPE
#define SDLK_KP_ENTER SDL12K_KP_ENTER
#define SDLK_UP SDL12K_UP
#define SDLK_DOWN SDL12K_DOWN
#define SDLK_RIGHT SDL12K_RIGHT
#define SDLK_LEFT SDL12K_LEFT
#define SDLK_LAST SDL12K_LAST

#define SDL_NOEVENT SDL12_NOEVENT
#define SDL_KEYDOWN SDL12_KEYDOWN
#define SDL_KEYUP SDL12_KEYUP
#define SDL_QUIT SDL12_QUIT
#define SDL_JOYAXISMOTION SDL12_JOYAXISMOTION
#define SDL_JOYHATMOTION SDL12_JOYHATMOTION
#define SDL_JOYBUTTONDOWN SDL12_JOYBUTTONDOWN
#define SDL_JOYBUTTONUP SDL12_JOYBUTTONUP

#define SDL_SetVideoMode SDL12_SetVideoMode
#define SDL_Flip SDL12_Flip
#define SDL_WM_SetCaption SDL12_WM_SetCaption
#define SDL_Quit SDL12_Quit
#define SDL_CreateRGBSurface SDL12_CreateRGBSurface
#define SDL_ConvertSurface SDL12_ConvertSurface
#define SDL_FreeSurface SDL12_FreeSurface
#define SDL_LockSurface SDL12_LockSurface
#define SDL_UnlockSurface SDL12_UnlockSurface
#define SDL_SetColorKey SDL12_SetColorKey
#define SDL_FillRect SDL12_FillRect
#define SDL_UpperBlit SDL12_UpperBlit
#define SDL_BlitSurface SDL12_UpperBlit
#define SDL_MapRGB SDL12_MapRGB
#define SDL_MapRGBA SDL12_MapRGBA
#define SDL_GetRGB SDL12_GetRGB
#define SDL_GetRGBA SDL12_GetRGBA
#define SDL_PollEvent SDL12_PollEvent
#define SDL_PushEvent SDL12_PushEvent
#define SDL_GetKeyState SDL12_GetKeyState
