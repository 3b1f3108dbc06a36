// SDL_image 1.2's calls the game makes, for the web build: PNG only,
// decoded by libpng as SDL_image 1.2 decodes it. Like SDL.h, the subset the
// core may use.
#pragma once
#include "SDL.h"

SDL_Surface* IMG_LoadTyped_RW(SDL_RWops* source, int freeSource, const char* type);
#define IMG_GetError SDL_GetError
#define IMG_SetError SDL_SetError
