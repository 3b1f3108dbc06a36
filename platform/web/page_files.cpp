// The page's files without emscripten's file system, whose script would be
// most of the page's: the page hands the images over as it always has
// (Module.FS.mkdir and Module.FS.writeFile, from page_files.js), and the
// core reads them with open, fstat, read and close as on the desktop. Only
// the page's program links this; the node tools read the real files.
#include <emscripten.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Descriptors 0 to 2 are the standard streams.
constexpr int firstFile = 3;
constexpr int maxFiles = 8;

struct OpenFile {
    unsigned char* bytes; // null when the slot is free
    size_t size;
    size_t offset;
};

OpenFile openFiles[maxFiles];

EM_JS(int, PageFileSize, (const char* path), {
    var file = Module['FS'].file(UTF8ToString(path));
    return file ? file.length : -1;
});

EM_JS(void, PageFileCopy, (const char* path, unsigned char* out),
      { HEAPU8.set(Module['FS'].file(UTF8ToString(path)), out); });

OpenFile* FileOf(int fd)
{
    if (fd < firstFile || fd >= firstFile + maxFiles || openFiles[fd - firstFile].bytes == nullptr) {
        errno = EBADF;
        return nullptr;
    }
    return &openFiles[fd - firstFile];
}

} // namespace

extern "C" int open(const char* path, int flags, ...)
{
    if ((flags & O_ACCMODE) != O_RDONLY) {
        errno = EROFS;
        return -1;
    }
    const int size = PageFileSize(path);
    if (size < 0) {
        errno = ENOENT;
        return -1;
    }
    for (int i = 0; i < maxFiles; i++) {
        if (openFiles[i].bytes != nullptr)
            continue;
        // One byte more, so that an empty file has its buffer too.
        unsigned char* bytes = static_cast<unsigned char*>(malloc(static_cast<size_t>(size) + 1));
        if (bytes == nullptr) {
            errno = ENOMEM;
            return -1;
        }
        PageFileCopy(path, bytes);
        openFiles[i] = OpenFile{ bytes, static_cast<size_t>(size), 0 };
        return firstFile + i;
    }
    errno = EMFILE;
    return -1;
}

extern "C" int fstat(int fd, struct stat* about)
{
    const OpenFile* file = FileOf(fd);
    if (file == nullptr)
        return -1;
    memset(about, 0, sizeof *about);
    about->st_mode = S_IFREG | 0444;
    about->st_size = static_cast<off_t>(file->size);
    return 0;
}

extern "C" ssize_t read(int fd, void* out, size_t count)
{
    OpenFile* file = FileOf(fd);
    if (file == nullptr)
        return -1;
    const size_t n = count < file->size - file->offset ? count : file->size - file->offset;
    memcpy(out, file->bytes + file->offset, n);
    file->offset += n;
    return static_cast<ssize_t>(n);
}

extern "C" int close(int fd)
{
    OpenFile* file = FileOf(fd);
    if (file == nullptr)
        return -1;
    free(file->bytes);
    *file = OpenFile{};
    return 0;
}
