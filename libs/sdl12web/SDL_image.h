// SDL_image 1.2's calls the game makes, for the web build: PNG only,
// decoded by libpng as SDL_image 1.2 decodes it.
#pragma once
#include "SDL.h"

#define IMG_Load IMG12_Load
#define IMG_LoadTyped_RW IMG12_LoadTyped_RW
#define IMG_GetError SDL_GetError
#define IMG_SetError SDL_SetError
