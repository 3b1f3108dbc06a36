// Loading the game's PNG images. Every file is walked through a buffer
// (png_chunks.h), and what the game's images use of it is checked by libpng
// from its signature to IEND (png_check.h) before SDL_image decodes it, so
// a damaged file is refused at once instead of being handed to a decoder
// that can spin on it for ever.
#pragma once
#include <SDL.h>
#include <cstddef>

// The image, or null with the reason in SDL_GetError()/IMG_GetError().
SDL_Surface* ImageLoad(const char* path);
SDL_Surface* ImageLoadFromMemory(const void* data, size_t size);

// Checks that the bytes are one complete, valid PNG. Returns 1 when they
// are; otherwise 0 and the reason in SDL_GetError().
int ImageCheckPng(const void* data, size_t size);
