// Surfaces, fills and blits for the web build's SDL 1.2. The game draws in
// RGB565 with colour keys, from paletted and 24-bit images; on the desktop
// sdl12-compat draws with SDL2's blitters, so these write the very pixels
// SDL2 2.26 writes for the same formats: a paletted source goes through a
// table (its colours truncated to the target's format, or the target
// palette's index of each colour, or nothing when the palettes are the
// same), any other source has each channel widened to 8 bits as SDL2's
// expansion tables do (v * 255 / max) and truncated again, and a key is
// compared with the source pixel as it is stored. Alpha blending is not
// offered: none of the game's images has an alpha channel.
#include "SDL.h"

#include <cstdlib>
#include <cstring>

namespace {

// The index of the mask's lowest set bit, which is the channel's shift; a zero mask gets 0 because
// __builtin_ctz of 0 is undefined.
int LowestBit(Uint32 mask)
{
    return mask == 0 ? 0 : __builtin_ctz(mask);
}

// Shifts and losses come from the masks alone: a channel's loss is 8 minus its bit count. For
// RGB565, red 0xF800 gives shift 11 and loss 3, green 0x07E0 gives shift 5 and loss 2, and blue
// 0x001F gives shift 0 and loss 3. An absent channel (mask 0) gets loss 8, which Expand reads as
// missing and Assemble turns into no bits.
void SetMasks(SDL_PixelFormat* format, Uint32 rmask, Uint32 gmask, Uint32 bmask, Uint32 amask)
{
    format->Rmask = rmask;
    format->Gmask = gmask;
    format->Bmask = bmask;
    format->Amask = amask;
    format->Rshift = static_cast<Uint8>(LowestBit(rmask));
    format->Gshift = static_cast<Uint8>(LowestBit(gmask));
    format->Bshift = static_cast<Uint8>(LowestBit(bmask));
    format->Ashift = static_cast<Uint8>(LowestBit(amask));
    format->Rloss = static_cast<Uint8>(8 - __builtin_popcount(rmask));
    format->Gloss = static_cast<Uint8>(8 - __builtin_popcount(gmask));
    format->Bloss = static_cast<Uint8>(8 - __builtin_popcount(bmask));
    format->Aloss = static_cast<Uint8>(8 - __builtin_popcount(amask));
}

// A channel of 8 - loss bits widened to 8 bits; a missing one is opaque.
Uint8 Expand(Uint32 pixel, Uint32 mask, Uint8 shift, Uint8 loss)
{
    // A loss of 8 arises from a zero mask.
    if (loss >= 8)
        return 255;
    // top is the channel's largest stored value. For RGB565 green (loss 2) top is 63, and a stored
    // 32 gives 32 * 255 / 63 = 129. Assemble's 129 >> 2 gives back 32, so a round trip through the
    // same format keeps the value.
    const Uint32 top = (1u << (8 - loss)) - 1;
    return static_cast<Uint8>(((pixel & mask) >> shift) * 255 / top);
}

Uint32 Assemble(const SDL_PixelFormat* format, Uint32 r, Uint32 g, Uint32 b, Uint32 a)
{
    // Each 8-bit channel drops its loss bits and is shifted into place. Only alpha is masked, so
    // with Amask 0 any alpha passed in vanishes. r, g and b must stay within 0..255 or their bits
    // spill into the next channel.
    return (r >> format->Rloss) << format->Rshift | (g >> format->Gloss) << format->Gshift |
           (b >> format->Bloss) << format->Bshift | ((a >> format->Aloss) << format->Ashift & format->Amask);
}

Uint32 ReadPixel(const Uint8* p, int bytes)
{
    // The value is read in the machine's byte order, a 3-byte pixel low byte first, and any width
    // other than 1, 2 or 3 is read as 4 bytes.
    switch (bytes) {
    case 1:
        return *p;
    case 2:
        return *reinterpret_cast<const Uint16*>(p);
    case 3:
        return static_cast<Uint32>(p[0] | p[1] << 8 | p[2] << 16);
    default:
        return *reinterpret_cast<const Uint32*>(p);
    }
}

void WritePixel(Uint8* p, int bytes, Uint32 pixel)
{
    // This is the inverse of ReadPixel with the same byte order; bits above the pixel's width are
    // dropped.
    switch (bytes) {
    case 1:
        *p = static_cast<Uint8>(pixel);
        break;
    case 2:
        *reinterpret_cast<Uint16*>(p) = static_cast<Uint16>(pixel);
        break;
    case 3:
        p[0] = static_cast<Uint8>(pixel);
        p[1] = static_cast<Uint8>(pixel >> 8);
        p[2] = static_cast<Uint8>(pixel >> 16);
        break;
    default:
        *reinterpret_cast<Uint32*>(p) = pixel;
        break;
    }
}

// The nearest colour of the palette, alpha counted (a palette's is opaque).
Uint8 FindColor(const SDL_Palette* palette, Uint8 r, Uint8 g, Uint8 b, Uint8 a)
{
    // The search keeps the lowest index among equal distances, since only a strictly smaller
    // distance replaces the one found, and it ends at the first exact match. An empty palette
    // gives index 0.
    unsigned smallest = ~0u;
    Uint8 found = 0;
    for (int i = 0; i < palette->ncolors; i++) {
        const int rd = palette->colors[i].r - r;
        const int gd = palette->colors[i].g - g;
        const int bd = palette->colors[i].b - b;
        // Every palette entry counts as alpha 255, so this term is the same for all entries and
        // only changes which distance can be 0.
        const int ad = 255 - a;
        const unsigned distance = static_cast<unsigned>(rd * rd + gd * gd + bd * bd + ad * ad);
        if (distance < smallest) {
            found = static_cast<Uint8>(i);
            if (distance == 0)
                break;
            smallest = distance;
        }
    }
    return found;
}

// What each index of a paletted source becomes in the target; indices past
// the source's colours become 0.
void PaletteTable(const SDL_PixelFormat* from, const SDL_PixelFormat* to, Uint32 table[256])
{
    // from must be paletted; to may or may not be.
    const SDL_Palette* source = from->palette;
    const SDL_Palette* target = to->palette;
    // When the target holds the source's colours in the same places (it may have more), each index
    // maps to itself, so an 8-bit copy between such surfaces changes no byte.
    if (target != nullptr && source->ncolors <= target->ncolors &&
        memcmp(source->colors, target->colors, sizeof(SDL_Color) * static_cast<size_t>(source->ncolors)) == 0) {
        for (Uint32 i = 0; i < 256; i++)
            table[i] = i;
        return;
    }
    memset(table, 0, sizeof(Uint32) * 256);
    for (int i = 0; i < source->ncolors; i++) {
        const SDL_Color& c = source->colors[i];
        // Onto a paletted target each colour takes the nearest target index. Onto any other target
        // the colour is packed by truncation: into RGB565, (200, 100, 50) becomes 25 << 11 | 25 <<
        // 5 | 6.
        table[i] = target != nullptr ? FindColor(target, c.r, c.g, c.b, 255) : Assemble(to, c.r, c.g, c.b, 255);
    }
}

Uint8* PixelAt(SDL_Surface* surface, int x, int y)
{
    // No bounds check is made; callers keep x and y within the surface.
    return static_cast<Uint8*>(surface->pixels) + y * surface->pitch + x * surface->format->BytesPerPixel;
}

// The rectangles are clipped already.
int Blit(SDL_Surface* source, int sx, int sy, SDL_Surface* target, int tx, int ty, int w, int h, bool keyed)
{
    // Three paths are tried in order: a raw row copy, an 8-bit-to-16-bit loop, and a general
    // per-pixel loop. On a keyed blit a skipped pixel leaves the target's pixel as it was.
    const SDL_PixelFormat* from = source->format;
    const SDL_PixelFormat* to = target->format;
    const Uint32 key = from->colorkey;
    if (from->Amask != 0)
        return SDL_SetError("blending a surface with an alpha channel is not offered");
    if (from->palette == nullptr && to->palette != nullptr)
        return SDL_SetError("blitting onto a paletted surface is offered from paletted ones only");
    // The same format unkeyed is copied as it is, bits outside the masks too.
    if (!keyed && from->palette == nullptr && from->BitsPerPixel == to->BitsPerPixel && from->Rmask == to->Rmask &&
        from->Gmask == to->Gmask && from->Bmask == to->Bmask && from->Amask == to->Amask) {
        // Rows are copied one by one because the two pitches may differ; only w pixels of each row
        // are copied.
        for (int y = 0; y < h; y++)
            memcpy(PixelAt(target, tx, ty + y), PixelAt(source, sx, sy + y),
                   static_cast<size_t>(w) * to->BytesPerPixel);
        return 0;
    }
    // table is filled only for paletted sources, and only their paths read it.
    Uint32 table[256];
    if (from->palette != nullptr)
        PaletteTable(from, to, table);
    // The game's every frame: its paletted images onto the 16-bit screen.
    if (from->palette != nullptr && to->BytesPerPixel == 2) {
        for (int y = 0; y < h; y++) {
            const Uint8* in = PixelAt(source, sx, sy + y);
            Uint16* out = reinterpret_cast<Uint16*>(PixelAt(target, tx, ty + y));
            // For a paletted source the key is an index, compared before the index is looked up.
            for (int x = 0; x < w; x++)
                if (!keyed || in[x] != key)
                    out[x] = static_cast<Uint16>(table[in[x]]);
        }
        return 0;
    }
    // Everything else lands here: 8-bit sources onto 8-, 24- or 32-bit targets, and unpaletted
    // sources that are keyed or differ in layout.
    for (int y = 0; y < h; y++) {
        const Uint8* in = PixelAt(source, sx, sy + y);
        Uint8* out = PixelAt(target, tx, ty + y);
        for (int x = 0; x < w; x++, in += from->BytesPerPixel, out += to->BytesPerPixel) {
            // The key is compared with the raw stored value, 3 bytes for a 24-bit source, before
            // any conversion.
            const Uint32 pixel = ReadPixel(in, from->BytesPerPixel);
            if (keyed && pixel == key)
                continue;
            // Unpaletted pixels are widened channel by channel and truncated to the target's
            // format. Alpha is passed as 255, so a target with an alpha channel gets opaque
            // pixels.
            if (from->palette != nullptr)
                WritePixel(out, to->BytesPerPixel, table[pixel]);
            else
                WritePixel(out, to->BytesPerPixel,
                           Assemble(to, Expand(pixel, from->Rmask, from->Rshift, from->Rloss),
                                    Expand(pixel, from->Gmask, from->Gshift, from->Gloss),
                                    Expand(pixel, from->Bmask, from->Bshift, from->Bloss), 255));
        }
    }
    return 0;
}

} // namespace

SDL_Surface* SDL_CreateRGBSurface(Uint32, int width, int height, int depth, Uint32 rmask, Uint32 gmask, Uint32 bmask,
                                  Uint32 amask)
{
    // A width or height of 0 is accepted and gives an empty surface; depths other than 8, 16, 24
    // and 32 are refused.
    if (width < 0 || height < 0 || width > 16384 || height > 16384 ||
        (depth != 8 && depth != 16 && depth != 24 && depth != 32)) {
        SDL_SetError("%dx%d pixels of %d bits are not offered", width, height, depth);
        return nullptr;
    }
    SDL_Surface* surface = static_cast<SDL_Surface*>(calloc(1, sizeof(SDL_Surface)));
    SDL_PixelFormat* format = static_cast<SDL_PixelFormat*>(calloc(1, sizeof(SDL_PixelFormat)));
    // Rows are padded to a multiple of 4 bytes: 10 pixels of 24 bits are 30 bytes, giving pitch
    // 32, and 320 pixels of 16 bits give 640.
    const int pitch = (width * depth / 8 + 3) & ~3;
    void* pixels = calloc(static_cast<size_t>(pitch) * static_cast<size_t>(height) + 1, 1);
    // If any allocation fails, the others are freed (free of null does nothing) and null is
    // returned, so no partial surface escapes.
    if (surface == nullptr || format == nullptr || pixels == nullptr) {
        free(surface);
        free(format);
        free(pixels);
        SDL_SetError("Out of memory");
        return nullptr;
    }
    format->BitsPerPixel = static_cast<Uint8>(depth);
    format->BytesPerPixel = static_cast<Uint8>(depth / 8);
    format->alpha = 255;
    // Eight bits always means paletted with no masks, whatever masks are passed. The palette and
    // its colours live inside the format, so freeing the format frees them too.
    if (depth == 8) {
        // SDL2 starts a palette white.
        SetMasks(format, 0, 0, 0, 0);
        memset(format->colors, 0xFF, sizeof format->colors);
        format->paletteStorage = SDL_Palette{ 256, format->colors };
        format->palette = &format->paletteStorage;
    } else if ((rmask | gmask | bmask | amask) == 0) {
        // With no masks given, 16 bits means RGB565 and 24 or 32 bits means 0xRRGGBB without
        // alpha.
        if (depth == 16)
            SetMasks(format, 0xF800, 0x07E0, 0x001F, 0);
        else
            SetMasks(format, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    } else {
        SetMasks(format, rmask, gmask, bmask, amask);
    }
    surface->format = format;
    // SDL_SRCALPHA only records that the masks include alpha; Blit still refuses such a surface as
    // a source.
    surface->flags = amask != 0 ? SDL_SRCALPHA : 0;
    surface->w = width;
    surface->h = height;
    surface->pitch = static_cast<Uint16>(pitch);
    surface->pixels = pixels;
    // The clip rectangle starts as the whole surface.
    surface->clip_rect = SDL_Rect{ 0, 0, static_cast<Uint16>(width), static_cast<Uint16>(height) };
    // With a count of 1, the first SDL_FreeSurface frees the surface unless the count has been
    // raised.
    surface->refcount = 1;
    return surface;
}

// The game lifts a surface's key before it copies it (FontRecolor), so a
// keyed source is refused rather than given a key of some other rule.
SDL_Surface* SDL_ConvertSurface(SDL_Surface* source, const SDL_PixelFormat* format, Uint32)
{
    if (source == nullptr || format == nullptr) {
        SDL_SetError("no surface to convert");
        return nullptr;
    }
    if (source->flags & SDL_SRCCOLORKEY) {
        SDL_SetError("converting a keyed surface is not offered");
        return nullptr;
    }
    // The copy takes the given format's depth and masks, so zero masks get the defaults of
    // SDL_CreateRGBSurface and 8 bits gets a palette.
    SDL_Surface* copy = SDL_CreateRGBSurface(0, source->w, source->h, format->BitsPerPixel, format->Rmask,
                                             format->Gmask, format->Bmask, format->Amask);
    if (copy == nullptr)
        return nullptr;
    if (format->palette != nullptr) {
        // The palette is copied in before the blit, so PaletteTable maps a paletted source onto
        // these colours.
        copy->format->paletteStorage.ncolors = format->palette->ncolors;
        memcpy(copy->format->colors, format->palette->colors,
               sizeof(SDL_Color) * static_cast<size_t>(format->palette->ncolors));
    }
    // The copy is unkeyed and covers the whole surface. If Blit refuses (an alpha source, or an
    // unpaletted source onto a paletted format), the copy is freed and null is returned.
    if (Blit(source, 0, 0, copy, 0, 0, source->w, source->h, false) != 0) {
        SDL_FreeSurface(copy);
        return nullptr;
    }
    return copy;
}

void SDL_FreeSurface(SDL_Surface* surface)
{
    // Each call drops one reference, and only the last one frees the pixels, the format with its
    // palette, and the surface.
    if (surface == nullptr || --surface->refcount > 0)
        return;
    free(surface->pixels);
    free(surface->format);
    free(surface);
}

int SDL_LockSurface(SDL_Surface* surface)
{
    // This is only a count; the pixels stay addressable either way. SDL_UpperBlit refuses while
    // either surface's count is above 0, so locks and unlocks must pair.
    surface->locked++;
    return 0;
}

void SDL_UnlockSurface(SDL_Surface* surface)
{
    // An unlock with no lock outstanding leaves the count at 0.
    if (surface->locked > 0)
        surface->locked--;
}

int SDL_SetColorKey(SDL_Surface* surface, Uint32 flag, Uint32 key)
{
    if (surface == nullptr)
        return SDL_SetError("Parameter 'surface' is invalid");
    // Removing the key also clears SDL_RLEACCELOK and zeroes the stored key.
    if (!(flag & SDL_SRCCOLORKEY)) {
        surface->flags &= ~(SDL_SRCCOLORKEY | SDL_RLEACCELOK);
        surface->format->colorkey = 0;
        return 0;
    }
    const SDL_Palette* palette = surface->format->palette;
    // On a paletted surface the key is an index and must be one of its colours.
    if (palette != nullptr && key >= static_cast<Uint32>(palette->ncolors))
        return SDL_SetError("Parameter 'key' is invalid");
    surface->flags |= SDL_SRCCOLORKEY;
    surface->format->colorkey = key;
    return 0;
}

int SDL_FillRect(SDL_Surface* surface, SDL_Rect* rect, Uint32 color)
{
    if (surface == nullptr)
        return SDL_SetError("Parameter 'surface' is invalid");
    // SDL 1.2 leaves the clipped rectangle in the caller's.
    const SDL_Rect& clip = surface->clip_rect;
    // Without a rectangle the whole clip rectangle is filled and nothing is written back.
    SDL_Rect area = clip;
    if (rect != nullptr) {
        // The fill area is the overlap of rect and clip, computed in int. For example, rect (-5,
        // 10, 20, 20) with clip (0, 0, 320, 240) gives (0, 10, 15, 20), which is also written back
        // into rect.
        const int x0 = rect->x > clip.x ? rect->x : clip.x;
        const int y0 = rect->y > clip.y ? rect->y : clip.y;
        const int x1 = rect->x + rect->w < clip.x + clip.w ? rect->x + rect->w : clip.x + clip.w;
        const int y1 = rect->y + rect->h < clip.y + clip.h ? rect->y + rect->h : clip.y + clip.h;
        if (x1 <= x0 || y1 <= y0) {
            // With no overlap, rect keeps its position, takes zero size, and the call still
            // succeeds.
            rect->w = 0;
            rect->h = 0;
            return 0;
        }
        area = SDL_Rect{ static_cast<Sint16>(x0), static_cast<Sint16>(y0), static_cast<Uint16>(x1 - x0),
                         static_cast<Uint16>(y1 - y0) };
        *rect = area;
    }
    // color is a stored pixel value, as SDL_MapRGB gives it, written unchanged and truncated to
    // the pixel's width.
    const int bytes = surface->format->BytesPerPixel;
    if (bytes == 2) {
        for (int y = 0; y < area.h; y++) {
            Uint16* out = reinterpret_cast<Uint16*>(PixelAt(surface, area.x, area.y + y));
            for (int x = 0; x < area.w; x++)
                out[x] = static_cast<Uint16>(color);
        }
        return 0;
    }
    for (int y = 0; y < area.h; y++) {
        Uint8* out = PixelAt(surface, area.x, area.y + y);
        for (int x = 0; x < area.w; x++, out += bytes)
            WritePixel(out, bytes, color);
    }
    return 0;
}

// SDL2's clipping: the source rectangle to the source, then the target
// position to the target's clip rectangle; the target rectangle gets what
// was drawn.
int SDL_UpperBlit(SDL_Surface* source, SDL_Rect* sourceRect, SDL_Surface* target, SDL_Rect* targetRect)
{
    if (source == nullptr || target == nullptr)
        return SDL_SetError("SDL_UpperBlit: passed a NULL surface");
    if (source->locked || target->locked)
        return SDL_SetError("Surfaces must not be locked during blit");
    // Only the target rectangle's position is read; its size plays no part in the clipping.
    int tx = targetRect != nullptr ? targetRect->x : 0;
    int ty = targetRect != nullptr ? targetRect->y : 0;
    int sx = 0;
    int sy = 0;
    // Without a source rectangle the whole source is blitted.
    int w = source->w;
    int h = source->h;
    // A source rectangle starting left of the source shrinks and moves the target position by the
    // same amount. For example, x -3 and w 10 give w 7, tx + 3 and sx 0; w is then cut to what
    // remains of the source row.
    if (sourceRect != nullptr) {
        sx = sourceRect->x;
        w = sourceRect->w;
        if (sx < 0) {
            w += sx;
            tx -= sx;
            sx = 0;
        }
        if (source->w - sx < w)
            w = source->w - sx;
        sy = sourceRect->y;
        h = sourceRect->h;
        if (sy < 0) {
            h += sy;
            ty -= sy;
            sy = 0;
        }
        if (source->h - sy < h)
            h = source->h - sy;
    }
    const SDL_Rect& clip = target->clip_rect;
    // Each cut on the left or top moves the source start as well, so the same pixels stay aligned.
    // For example, clip.x 0 and tx -4 give d 4, so w drops by 4, tx becomes 0 and sx rises by 4.
    int d = clip.x - tx;
    if (d > 0) {
        w -= d;
        tx += d;
        sx += d;
    }
    // An overflow past the right or bottom edge only shortens w or h.
    d = tx + w - clip.x - clip.w;
    if (d > 0)
        w -= d;
    d = clip.y - ty;
    if (d > 0) {
        h -= d;
        ty += d;
        sy += d;
    }
    d = ty + h - clip.y - clip.h;
    if (d > 0)
        h -= d;
    // Any empty result becomes 0 by 0, so the target rectangle reports nothing drawn.
    if (w <= 0 || h <= 0)
        w = h = 0;
    if (targetRect != nullptr)
        *targetRect = SDL_Rect{ static_cast<Sint16>(tx), static_cast<Sint16>(ty), static_cast<Uint16>(w),
                                static_cast<Uint16>(h) };
    if (w == 0)
        return 0;
    // The blit is keyed exactly when the source has SDL_SRCCOLORKEY set.
    return Blit(source, sx, sy, target, tx, ty, w, h, (source->flags & SDL_SRCCOLORKEY) != 0);
}

Uint32 SDL_MapRGB(const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b)
{
    // A paletted format gives the nearest opaque palette index.
    if (format->palette != nullptr)
        return FindColor(format->palette, r, g, b, 255);
    // An unpaletted format gets its alpha bits all set, so the colour is opaque; RGB565 white maps
    // to 0xFFFF.
    return Assemble(format, r, g, b, 0) | format->Amask;
}

Uint32 SDL_MapRGBA(const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b, Uint8 a)
{
    if (format->palette != nullptr)
        return FindColor(format->palette, r, g, b, a);
    // Alpha is packed as given and dropped when the format has no alpha mask.
    return Assemble(format, r, g, b, a);
}

void SDL_GetRGBA(Uint32 pixel, const SDL_PixelFormat* format, Uint8* r, Uint8* g, Uint8* b, Uint8* a)
{
    // Unpaletted channels are widened to 8 bits, and a format without alpha reads alpha 255.
    if (format->palette == nullptr) {
        *r = Expand(pixel, format->Rmask, format->Rshift, format->Rloss);
        *g = Expand(pixel, format->Gmask, format->Gshift, format->Gloss);
        *b = Expand(pixel, format->Bmask, format->Bshift, format->Bloss);
        *a = Expand(pixel, format->Amask, format->Ashift, format->Aloss);
    } else if (pixel < static_cast<Uint32>(format->palette->ncolors)) {
        // An index past the palette's colours reads as all zeros, alpha included.
        const SDL_Color& c = format->palette->colors[pixel];
        *r = c.r;
        *g = c.g;
        *b = c.b;
        *a = 255;
    } else {
        *r = *g = *b = *a = 0;
    }
}

void SDL_GetRGB(Uint32 pixel, const SDL_PixelFormat* format, Uint8* r, Uint8* g, Uint8* b)
{
    // The alpha that SDL_GetRGBA reads is discarded.
    Uint8 a = 0;
    SDL_GetRGBA(pixel, format, r, g, b, &a);
}
