// The loader: a file's or memory's bytes through the chunk walk
// (png_chunks.h) and the libpng check (png_check.h), then SDL_image, then
// the grey key (grey_key.h).
#include "gfx/image.h"
#include "gfx/grey_key.h"
#include "gfx/png_check.h"
#include "gfx/png_chunks.h"
#include "gfx/png_input.h"
#include "platform.h"

#include <SDL_image.h>

#include <climits>
#include <vector>

// No image of the game comes near this; anything larger is not one of them,
// and reading it whole would only cost time and memory.
constexpr long long maxImageFileBytes = 64LL << 20;

// The checks before any decoding, and the copy the decoders are given.
static int CheckAndKeep(PngInput* input, KeptChunks* kept, GreyScan* scan)
{
    if (!KeepWhatTheGameUses(input, kept))
        return 0;
    if (!CheckImageDataSize(kept->bytes.data(), kept->bytes.size()))
        return 0;
    scan->exactGrey = kept->exactGrey;
    return CheckWithLibpng(kept->bytes.data(), kept->bytes.size(), scan);
}

int ImageCheckPng(const void* data, size_t size)
{
    PngInput input = MemoryInput(data, size);
    KeptChunks kept;
    GreyScan scan{};
    return CheckAndKeep(&input, &kept, &scan);
}

static SDL_Surface* LoadPng(PngInput* input)
{
    KeptChunks kept;
    GreyScan scan{};
    if (!CheckAndKeep(input, &kept, &scan))
        return nullptr;
    SDL_RWops* stream = SDL_RWFromConstMem(kept.bytes.data(), static_cast<int>(kept.bytes.size()));
    if (stream == nullptr)
        return nullptr;
    static char pngType[] = "PNG";
    SDL_Surface* image = IMG_LoadTyped_RW(stream, 1, pngType);
    if (image == nullptr || kept.greyKey < 0 || image->format->BitsPerPixel != 8)
        return image;
    long key = kept.greyKey;
    if (scan.exactGrey >= 0)
        key = ExactGreyKey(image, &scan, kept.greyKey);
    if (key == -2) {
        SDL_FreeSurface(image);
        return nullptr;
    }
    if (key >= 0)
        SDL_SetColorKey(image, SDL_SRCCOLORKEY, static_cast<Uint32>(key));
    return image;
}

SDL_Surface* ImageLoadFromMemory(const void* data, size_t size)
{
    if (size > INT_MAX) {
        SDL_SetError("file too large");
        return nullptr;
    }
    PngInput input = MemoryInput(data, size);
    return LoadPng(&input);
}

// Only a regular file is read: a FIFO would block the open for ever and a
// device such as /dev/zero never ends. The type and size are the open
// file's, so a name swapped between a check and the open cannot fool it.
SDL_Surface* ImageLoad(const char* path)
{
    GameFile file;
    if (!OpenGameFile(path, &file))
        return nullptr;
    if (!file.regular) {
        SDL_SetError("not a regular file");
        CloseGameFile(&file);
        return nullptr;
    }
    if (file.size > maxImageFileBytes) {
        SDL_SetError("file too large (%lld bytes, at most %lld)", file.size, maxImageFileBytes);
        CloseGameFile(&file);
        return nullptr;
    }
    // Read as it is walked: a file that grows meanwhile is read no further
    // than its size when opened, one that shrinks ends short.
    std::vector<png_byte> buffer(inputBufferBytes);
    PngInput input = FileInput(&file, static_cast<size_t>(file.size), buffer.data());
    SDL_Surface* image = LoadPng(&input);
    CloseGameFile(&file);
    return image;
}
