#include "gfx/png_check.h"
#include "gfx/png_chunks.h"

#include <SDL.h>
#include <csetjmp>
#include <cstdio>
#include <cstring>

struct PngSource {
    const png_byte* data;
    size_t size;
    size_t offset;
    char message[160];
    char warning[160];
};

static void PngReadFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->size - source->offset)
        png_error(png, "unexpected end of file");
    memcpy(out, source->data + source->offset, length);
    source->offset += length;
}

static void PngError(png_structp png, png_const_charp message)
{
    PngSource* source = static_cast<PngSource*>(png_get_error_ptr(png));
    snprintf(source->message, sizeof source->message, "%s", message);
    png_longjmp(png, 1);
}

// SDL_image's own libpng has the default handlers, which print warnings on
// stderr. Whatever makes ours warn would make that one print, so the first
// warning is kept and the file refused with it.
static void PngWarning(png_structp png, png_const_charp message)
{
    PngSource* source = static_cast<PngSource*>(png_get_error_ptr(png));
    if (source->warning[0] == '\0')
        snprintf(source->warning, sizeof source->warning, "%s", message);
}

// Decodes every row into one scratch row and reads on to IEND, so that a
// file which is cut short, has a bad CRC or damaged image data is caught
// here. No C++ object with a destructor lives across the setjmp.
static int CheckPng(PngSource* source, png_bytep* row, GreyScan* scan)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, source, PngError, PngWarning);
    if (png == nullptr) {
        snprintf(source->message, sizeof source->message, "out of memory");
        return 0;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_free(png, *row);
        *row = nullptr;
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return 0;
    }
    png_set_read_fn(png, source, PngReadFromMemory);
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    png_set_user_limits(png, maxImageSide, maxImageSide);

    png_read_info(png, info);
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    *row = static_cast<png_bytep>(png_malloc(png, png_get_rowbytes(png, info)));
    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    if (png_get_bit_depth(png, info) != 16 || png_get_color_type(png, info) != PNG_COLOR_TYPE_GRAY)
        scan->exactGrey = -1;
    if (scan->exactGrey >= 0)
        scan->isKey.assign(static_cast<size_t>(width) * height, 0);
    for (int pass = 0; pass < passes; pass++)
        for (png_uint_32 y = 0; y < height; y++) {
            png_read_row(png, *row, nullptr);
            if (scan->exactGrey >= 0)
                ScanGreyRow(scan, *row, width, y, pass, passes > 1);
        }
    png_read_end(png, nullptr);

    png_free(png, *row);
    *row = nullptr;
    png_destroy_read_struct(&png, &info, nullptr);
    return 1;
}

int CheckWithLibpng(const png_byte* data, size_t size, GreyScan* scan)
{
    PngSource source = { data, size, 0, "", "" };
    png_bytep row = nullptr;
    if (!CheckPng(&source, &row, scan)) {
        SDL_SetError("%s", source.message);
        return 0;
    }
    if (source.warning[0] != '\0') {
        SDL_SetError("%s", source.warning);
        return 0;
    }
    return 1;
}
