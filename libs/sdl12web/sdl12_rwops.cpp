// SDL 1.2's read-only memory source, as SDL_image reads an image from it:
// the same on every target that builds on this SDL 1.2.
#include "SDL.h"

#include <cstdlib>
#include <cstring>

SDL_RWops* SDL_RWFromConstMem(const void* data, int size)
{
    if (data == nullptr || size < 0) {
        SDL_SetError("Parameter 'mem' is invalid");
        return nullptr;
    }
    SDL_RWops* source = static_cast<SDL_RWops*>(malloc(sizeof(SDL_RWops)));
    if (source == nullptr) {
        SDL_SetError("Out of memory");
        return nullptr;
    }
    *source = SDL_RWops{ static_cast<const Uint8*>(data), static_cast<size_t>(size), 0 };
    return source;
}

size_t SDL_RWread(SDL_RWops* source, void* out, size_t size, size_t count)
{
    if (size == 0)
        return 0;
    const size_t whole =
        (source->size - source->offset) / size < count ? (source->size - source->offset) / size : count;
    memcpy(out, source->data + source->offset, whole * size);
    source->offset += whole * size;
    return whole;
}

int SDL_RWclose(SDL_RWops* source)
{
    free(source);
    return 0;
}
