// The game's files in the page, without emscripten's file system, whose
// script would be most of the page's: the page hands the images over as it
// always has (Module.FS.mkdir and Module.FS.writeFile, from page_files.js),
// and a file opened here is a copy of those bytes.
#include "platform.h"

#include <SDL.h>
#include <emscripten.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int maxFiles = 8;

struct PageFile {
    unsigned char* bytes; // null when the slot is free
    size_t size;
    size_t offset;
};

PageFile pageFiles[maxFiles];

EM_JS(int, PageFileSize, (const char* path), {
    var file = Module['FS'].file(UTF8ToString(path));
    return file ? file.length : -1;
});

EM_JS(void, PageFileCopy, (const char* path, unsigned char* out),
      { HEAPU8.set(Module['FS'].file(UTF8ToString(path)), out); });

} // namespace

int OpenGameFile(const char* path, GameFile* file)
{
    *file = GameFile{ -1, 0, 0 };
    const int size = PageFileSize(path);
    if (size < 0) {
        SDL_SetError("%s", strerror(ENOENT));
        return 0;
    }
    for (int i = 0; i < maxFiles; i++) {
        if (pageFiles[i].bytes != nullptr)
            continue;
        // One byte more, so that an empty file has its buffer too.
        auto* bytes = static_cast<unsigned char*>(malloc(static_cast<size_t>(size) + 1));
        if (bytes == nullptr) {
            SDL_SetError("%s", strerror(ENOMEM));
            return 0;
        }
        PageFileCopy(path, bytes);
        pageFiles[i] = PageFile{ bytes, static_cast<size_t>(size), 0 };
        *file = GameFile{ i, 1, size };
        return 1;
    }
    SDL_SetError("%s", strerror(EMFILE));
    return 0;
}

long ReadGameFile(const GameFile* file, void* out, size_t count)
{
    PageFile& page = pageFiles[file->handle];
    const size_t n = count < page.size - page.offset ? count : page.size - page.offset;
    memcpy(out, page.bytes + page.offset, n);
    page.offset += n;
    return static_cast<long>(n);
}

void CloseGameFile(const GameFile* file)
{
    free(pageFiles[file->handle].bytes);
    pageFiles[file->handle] = PageFile{};
}
