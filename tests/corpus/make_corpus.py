#!/usr/bin/env python3
"""Writes the image seed corpus into tests/corpus/images/.

Run from anywhere:  python3 tests/corpus/make_corpus.py
Standard library only. The output is the same on every run.

Every file is made here from our own GFX images (or from nothing at all),
and its name tells the replay test what must happen to it:
  ok_*   is a PNG the loader takes (some with chunks it drops) and must load;
  bad_*  is damaged or not a PNG and must be refused with a reason;
anything else (inputs the fuzzer found) only has to load or fail cleanly.
None of them may make libpng print a warning.
The GFX images themselves are not copied: the replay test and tools/fuzz.sh
read GFX/ directly.
"""

import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
GFX = os.path.join(ROOT, "GFX")
OUT = os.path.join(ROOT, "tests", "corpus", "images")

SIGNATURE = b"\x89PNG\r\n\x1a\n"
ADAM7 = ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2))


# --------------------------------------------------------------------------
# Reading our own GFX files (8-bit palette or RGB, not interlaced)

def chunks(data):
    pos = 8
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        yield kind, data[pos + 8:pos + 8 + length]
        pos += 12 + length


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def unfilter(raw, width, height, bpp):
    stride = width * bpp
    rows = []
    prev = bytearray(stride)
    pos = 0
    for _ in range(height):
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                line[i] = (line[i] + paeth(a, b, c)) & 255
        rows.append(line)
        prev = line
    return rows


def read_gfx(name):
    """Returns (width, height, rows of (r, g, b) tuples)."""
    data = open(os.path.join(GFX, name), "rb").read()
    idat = b""
    palette = []
    for kind, body in chunks(data):
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 3) and interlace == 0
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
    bpp = 3 if colour == 2 else 1
    rows = unfilter(zlib.decompress(idat), width, height, bpp)
    pixels = []
    for line in rows:
        if colour == 2:
            pixels.append([tuple(line[i:i + 3]) for i in range(0, len(line), 3)])
        else:
            pixels.append([palette[v] for v in line])
    return width, height, pixels


# --------------------------------------------------------------------------
# Writing PNGs of every kind

def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def pack_samples(samples, depth):
    """One row of samples (ints) at the given bit depth, as bytes."""
    if depth == 8:
        return bytes(samples)
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    out = bytearray()
    per = 8 // depth
    for i in range(0, len(samples), per):
        byte = 0
        group = samples[i:i + per]
        for j, s in enumerate(group):
            byte |= s << (8 - depth * (j + 1))
        out.append(byte)
    return bytes(out)


def filter_rows(rows, bpp):
    """Filters each packed row with a filter type that cycles 0..4."""
    out = bytearray()
    prev = bytes(len(rows[0])) if rows else b""
    for y, line in enumerate(rows):
        kind = y % 5
        out.append(kind)
        for i in range(len(line)):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            pred = (0, a, b, (a + b) // 2, paeth(a, b, c))[kind]
            out.append((line[i] - pred) & 255)
        prev = line
    return bytes(out)


def png(width, height, depth, colour, samples, palette=None, trns=None, interlace=False, before=(), after=(),
        after_trns=()):
    """samples[y][x] is a tuple of channel values for pixel (x, y)."""
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    bpp = max(1, channels * depth // 8)

    def packed(xs, ys):
        return [pack_samples([v for x in xs for v in samples[y][x]], depth) for y in ys]

    if interlace:
        raw = b""
        for x0, y0, dx, dy in ADAM7:
            xs = range(x0, width, dx)
            ys = range(y0, height, dy)
            if len(xs) and len(ys):
                raw += filter_rows(packed(xs, ys), bpp)
    else:
        raw = filter_rows(packed(range(width), range(height)), bpp)
    out = SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 1 if interlace else 0))
    for c in before:
        out += c
    if palette is not None:
        out += chunk(b"PLTE", b"".join(bytes(p) for p in palette))
    if trns is not None:
        out += chunk(b"tRNS", trns)
    for c in after_trns:
        out += c
    out += chunk(b"IDAT", zlib.compress(raw, 9))
    for c in after:
        out += c
    return out + chunk(b"IEND", b"")


def grey(p):
    return (p[0] * 30 + p[1] * 59 + p[2] * 11) // 100


def quantise(pixels, count):
    """Maps colours onto a palette of at most count entries by their order of first use."""
    palette = []
    index = {}
    rows = []
    for line in pixels:
        out = []
        for p in line:
            if p not in index:
                if len(palette) < count:
                    index[p] = len(palette)
                    palette.append(p)
                else:
                    # Nearest existing entry; good enough for a seed.
                    index[p] = min(range(len(palette)), key=lambda i: sum(abs(palette[i][k] - p[k]) for k in range(3)))
            out.append((index[p],))
        rows.append(out)
    return palette, rows


def variants(width, height, pixels):
    """Every colour type and bit depth, made from one RGB image."""
    files = {}
    for depth in (1, 2, 4, 8, 16):
        top = (1 << depth) - 1
        rows = [[(grey(p) * top // 255,) for p in line] for line in pixels]
        files["ok_grey%d.png" % depth] = png(width, height, depth, 0, rows)
    for depth in (8, 16):
        scale = 257 if depth == 16 else 1
        rows = [[tuple(c * scale for c in p) for p in line] for line in pixels]
        files["ok_rgb%d.png" % depth] = png(width, height, depth, 2, rows)
    for depth in (1, 2, 4, 8):
        palette, rows = quantise(pixels, 1 << depth)
        files["ok_palette%d.png" % depth] = png(width, height, depth, 3, rows, palette=palette)
        trns = bytes([0] + [255] * (len(palette) - 2) + [128])[:len(palette)]
        files["ok_palette%d_trns.png" % depth] = png(width, height, depth, 3, rows, palette=palette, trns=trns)
    for depth in (8, 16):
        scale = 257 if depth == 16 else 1
        rows = [[(grey(p) * scale, (x * 255 // max(1, width - 1)) * scale) for x, p in enumerate(line)] for line in pixels]
        files["ok_greyalpha%d.png" % depth] = png(width, height, depth, 4, rows)
        rows = [[tuple(c * scale for c in p) + ((y * 255 // max(1, height - 1)) * scale,) for p in line]
                for y, line in enumerate(pixels)]
        files["ok_rgba%d.png" % depth] = png(width, height, depth, 6, rows)
    files["ok_grey8_trns.png"] = png(width, height, 8, 0, [[(grey(p),) for p in line] for line in pixels],
                                     trns=struct.pack(">H", 0))
    files["ok_rgb8_trns.png"] = png(width, height, 8, 2, pixels, trns=struct.pack(">HHH", 0, 0, 0))
    return files


# --------------------------------------------------------------------------
# Fonts with odd marker rows

def font_png(rows):
    """rows: list of strings of one character per pixel; '|' marker, '#' ink, '.' background."""
    colours = {"|": (255, 0, 255), "#": (255, 255, 255), ".": (0, 0, 0), "r": (255, 0, 0)}
    pixels = [[colours[c] for c in line] for line in rows]
    return png(len(rows[0]), len(rows), 8, 2, pixels)


def font_variants(width, height, pixels):
    files = {}
    # The real HUD font cut down to its first few glyphs.
    markers = [x for x in range(width) if pixels[0][x] == pixels[0][0]]
    cut = markers[8] + 1
    small = [line[:cut] for line in pixels]
    files["ok_font_hud_cut.png"] = png(cut, height, 8, 2, small)
    # ...and the same with its last marker gone, so the last run is open.
    files["ok_font_open_run.png"] = png(cut - 1, height, 8, 2, [line[:cut - 1] for line in pixels])
    body = ["#.#.#", ".#.#.", "#####", "....."]
    files["ok_font_no_runs.png"] = font_png(["|||||"] + body)
    files["ok_font_all_runs.png"] = font_png(["|####"] + body)
    files["ok_font_every_other.png"] = font_png(["|#|#|#|#|"] + ["#.#.#.#.#", "........."])
    files["ok_font_run_in_last_column.png"] = font_png(["||||#"] + body)
    files["ok_font_one_row.png"] = font_png(["|#|##|r|"])
    files["ok_font_one_column.png"] = font_png(["|", "#", "."])
    files["ok_font_marker_is_ink.png"] = font_png(["####.#"] + ["#.#.#.", "......"])
    # The marker colour is the background and the key at once: black.
    files["ok_font_black_marker.png"] = font_png([".#.##.#"] + ["#######", "......."])
    # More than 223 runs: codes past 255 must not be recorded.
    files["ok_font_many_runs.png"] = font_png(["|#" * 240 + "|"] + ["#." * 240 + "#", "." * 481])
    return files


# --------------------------------------------------------------------------
# Damaged files

def damaged(good):
    """good: one small valid PNG with a tEXt chunk after IHDR."""
    files = {}
    ihdr_end = 8 + 25
    files["bad_empty.png"] = b""
    files["bad_text_file.png"] = b"This is not an image, it is a note about one.\n"
    files["bad_signature_only.png"] = SIGNATURE
    files["bad_signature_broken.png"] = b"\x89PNG\r\n\x1a\x0a"[:7] + b"\x00" + good[8:]
    files["bad_cut_in_ihdr.png"] = good[:8 + 8 + 6]
    files["bad_cut_after_ihdr.png"] = good[:ihdr_end]
    idat = good.index(b"IDAT")
    files["bad_cut_in_idat.png"] = good[:idat + 4 + 10]
    iend = good.index(b"IEND")
    files["bad_cut_before_iend.png"] = good[:iend - 4]
    files["bad_cut_in_iend.png"] = good[:iend + 4 + 2]
    # One bit flipped in a CRC, of IHDR (critical) and of tEXt (ancillary).
    crc = bytearray(good)
    crc[ihdr_end - 1] ^= 1
    files["bad_crc_ihdr.png"] = bytes(crc)
    text = good.index(b"tEXt")
    length = struct.unpack(">I", good[text - 4:text])[0]
    crc = bytearray(good)
    crc[text + 4 + length + 3] ^= 1
    files["bad_crc_text.png"] = bytes(crc)
    crc = bytearray(good)
    crc[idat + 4 + 2] ^= 0x40
    files["bad_idat_damaged.png"] = bytes(crc)
    # Chunk lengths far past the end of the file: the tEXt one, found by the
    # fuzzer, once cost seconds and gigabytes inside libpng.
    huge = bytearray(good)
    huge[text - 4:text] = struct.pack(">I", 0x70485973)
    files["bad_text_length_huge.png"] = bytes(huge)
    huge = bytearray(good)
    huge[idat - 4:idat] = struct.pack(">I", 0x7FFFFFFF)
    files["bad_idat_length_huge.png"] = bytes(huge)
    files["bad_length_over_31_bits.png"] = good[:text - 4] + b"\xff\xff\xff\xf0" + good[text:]
    # The smallest file that made the decoder spin: a 1x1 IHDR, then the
    # header of a tEXt chunk that claims 16 bytes, then nothing.
    one = SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 0, 0, 0, 0))
    files["bad_truncated_text.png"] = one + struct.pack(">I", 16) + b"tEXt"
    assert len(files["bad_truncated_text.png"]) == 41
    files["bad_no_idat.png"] = one + chunk(b"IEND", b"")
    files["bad_zero_width.png"] = SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", 0, 1, 8, 0, 0, 0, 0)) + \
        chunk(b"IDAT", zlib.compress(b"\x00")) + chunk(b"IEND", b"")
    files["bad_depth_3.png"] = SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 3, 0, 0, 0, 0)) + \
        chunk(b"IDAT", zlib.compress(b"\x00\x00")) + chunk(b"IEND", b"")
    files["bad_palette_missing.png"] = SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 3, 0, 0, 0)) + \
        chunk(b"IDAT", zlib.compress(b"\x00\x00")) + chunk(b"IEND", b"")
    files["bad_idat_short.png"] = SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 4, 8, 0, 0, 0, 0)) + \
        chunk(b"IDAT", zlib.compress(b"\x00\x01\x02\x03\x04")) + chunk(b"IEND", b"")
    files["bad_too_wide.png"] = SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", 20000, 1, 1, 0, 0, 0, 0)) + \
        chunk(b"IDAT", zlib.compress(bytes(1 + 2500))) + chunk(b"IEND", b"")
    return files


def meta_text():
    return chunk(b"tEXt", b"Title\x00Brickfall seed")


def metadata():
    return [
        chunk(b"tEXt", b"Title\x00Brickfall seed"),
        chunk(b"zTXt", b"Comment\x00\x00" + zlib.compress(b"made by make_corpus.py " * 4)),
        chunk(b"iTXt", b"Author\x00\x00\x00en\x00Autor\x00our own"),
        chunk(b"iTXt", b"Software\x00\x01\x00\x00\x00" + zlib.compress(b"make_corpus")),
        chunk(b"pHYs", struct.pack(">IIB", 2835, 2835, 1)),
        chunk(b"tIME", struct.pack(">HBBBBB", 2024, 5, 17, 12, 30, 0)),
        chunk(b"gAMA", struct.pack(">I", 45455)),
        chunk(b"sRGB", b"\x00"),
        chunk(b"cHRM", struct.pack(">8I", 31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000)),
        chunk(b"bKGD", b"\x00"),
        chunk(b"sBIT", b"\x08\x08\x08"),
    ]


def main():
    os.makedirs(OUT, exist_ok=True)
    files = {}
    width, height, ball = read_gfx("PALLO.png")
    files.update(variants(width, height, ball))

    palette, rows = quantise(ball, 256)
    meta = metadata()
    files["ok_metadata.png"] = png(width, height, 8, 3, rows, palette=palette, before=meta[:2] + meta[4:],
                                   after=meta[2:4])
    files["ok_text_after_idat.png"] = png(width, height, 8, 3, rows, palette=palette, after=meta[:3])
    for name, c in (("text", meta[0]), ("ztxt", meta[1]), ("itxt", meta[2]), ("phys", meta[4]),
                    ("time", meta[5]), ("gama", meta[6]), ("srgb", meta[7])):
        files["ok_chunk_%s.png" % name] = png(width, height, 8, 3, rows, palette=palette, before=[c])
    files["ok_interlaced_palette8.png"] = png(width, height, 8, 3, rows, palette=palette, interlace=True)
    files["ok_interlaced_rgba16.png"] = png(width, height, 16, 6,
                                            [[tuple(c * 257 for c in p) + (65535,) for p in line] for line in ball],
                                            interlace=True)
    files["ok_interlaced_grey1.png"] = png(width, height, 1, 0, [[(grey(p) >> 7,) for p in line] for line in ball],
                                           interlace=True)
    # Interlaced and smaller than one Adam7 block: some passes are empty.
    files["ok_interlaced_3x3.png"] = png(3, 3, 8, 2, [line[:3] for line in ball[:3]], interlace=True)
    files["ok_1x1.png"] = png(1, 1, 8, 0, [[(0,)]])
    files["ok_1x1_palette.png"] = png(1, 1, 8, 3, [[(0,)]], palette=[(0, 0, 0)])
    files["ok_1x1_rgba.png"] = png(1, 1, 8, 6, [[(255, 0, 0, 128)]])
    files["ok_wide_row.png"] = png(1000, 1, 8, 2, [[ball[7][x % width] for x in range(1000)]])
    files["ok_tall_column.png"] = png(1, 700, 8, 3, [[(y % 2,)] for y in range(700)], palette=[(0, 0, 0), (9, 9, 9)])
    # The image check takes sides up to 4096 and up to 1 << 20 pixels in all,
    # judged from the header before anything is decoded.
    files["ok_wide_4096_rgba.png"] = png(4096, 1, 8, 6, [[(200, 100, 50, 255)] * 4096])
    files["bad_wide_4097_rgba.png"] = png(4097, 1, 8, 6, [[(200, 100, 50, 255)] * 4097])
    files["ok_tall_4096.png"] = png(1, 4096, 8, 0, [[(y & 255,)] for y in range(4096)])
    files["bad_tall_4097.png"] = png(1, 4097, 8, 0, [[(y & 255,)] for y in range(4097)])
    # The largest image the fuzz path still reads as a font (1 << 20 pixels),
    # and one row more.
    stripes = [(((x // 5) & 1) * 255,) for x in range(1024)]
    files["ok_font_1024_square.png"] = png(1024, 1024, 8, 0, [stripes] * 1024)
    files["bad_pixels_1024x1025.png"] = png(1024, 1025, 8, 0, [stripes] * 1025)
    # The IDAT data split over many small chunks.
    whole = png(width, height, 8, 2, ball)
    pos = whole.index(b"IDAT") - 4
    length = struct.unpack(">I", whole[pos:pos + 4])[0]
    data = whole[pos + 8:pos + 8 + length]
    split = b"".join(chunk(b"IDAT", data[i:i + 7]) for i in range(0, len(data), 7))
    files["ok_split_idat.png"] = whole[:pos] + split + whole[pos + 12 + length:]
    # Split into 1-byte chunks, and followed by empty ones: the loader joins
    # them. Another chunk among them is refused: they must follow one another.
    ones = b"".join(chunk(b"IDAT", data[i:i + 1]) for i in range(len(data)))
    files["ok_idat_one_byte_chunks.png"] = whole[:pos] + ones + whole[pos + 12 + length:]
    files["ok_idat_then_empty_ones.png"] = whole[:pos + 12 + length] + chunk(b"IDAT", b"") * 1000 + \
        whole[pos + 12 + length:]
    second = pos + 12 + 7
    files["bad_idat_split_by_text.png"] = files["ok_split_idat.png"][:second] + meta_text() + \
        files["ok_split_idat.png"][second:]
    # Image data padded with empty deflate blocks far past what the image can
    # need (a 4x2 grey image needs 10 bytes): refused before it is inflated.
    padded = zlib.compressobj(9)
    stream = padded.compress(bytes(10)) + padded.flush(zlib.Z_SYNC_FLUSH) + b"\x00\x00\x00\xff\xff" * 4000 + \
        padded.flush()
    files["bad_idat_empty_blocks.png"] = SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 2, 8, 0, 0, 0, 0)) + \
        chunk(b"IDAT", stream) + chunk(b"IEND", b"")

    # Chunks the loader drops before libpng sees them: many compressed texts
    # (each of 1 MB when inflated) and chunks of a type nobody knows.
    big_text = chunk(b"zTXt", b"Comment\x00\x00" + zlib.compress(b"a" * (1 << 20), 9))
    files["ok_many_ztxt.png"] = png(width, height, 8, 3, rows, palette=palette, before=[big_text] * 20)
    files["ok_unknown_chunks.png"] = png(width, height, 8, 3, rows, palette=palette,
                                         before=[chunk(b"bkFl", bytes(range(256)) * 16)] * 8)
    # A chunk before the header: the header must come first.
    files["bad_text_before_ihdr.png"] = SIGNATURE + meta[0] + files["ok_palette8.png"][8:]
    # Image data that inflates to one row more than the header asks for.
    files["bad_idat_inflates_too_far.png"] = SIGNATURE + \
        chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 2, 8, 0, 0, 0, 0)) + \
        chunk(b"IDAT", zlib.compress(bytes(5 * 3))) + chunk(b"IEND", b"")
    # Grey images and their transparent grey at the edges: two tRNS chunks
    # (only the first counts), a grey beyond the depth (it means nothing),
    # a palette where none belongs; the same edges for colour images.
    greys = [[(grey(p),) for p in line] for line in ball]
    files["ok_grey8_two_trns.png"] = png(width, height, 8, 0, greys, trns=struct.pack(">H", 128),
                                         after_trns=[chunk(b"tRNS", struct.pack(">H", 64))])
    files["ok_grey2_trns_beyond_depth.png"] = png(width, height, 2, 0, [[(g[0] >> 6,) for g in line] for line in greys],
                                                  trns=struct.pack(">H", 7))
    files["ok_grey8_palette.png"] = png(width, height, 8, 0, greys, palette=[(1, 2, 3), (4, 5, 6)])
    files["ok_rgb8_trns_beyond_depth.png"] = png(width, height, 8, 2, ball, trns=struct.pack(">HHH", 256, 0, 0))
    # A 16-bit grey image whose transparent grey 0x8000 shares its 8-bit
    # grey with 0x8001..0x80ff: only 0x8000 is transparent. With every 8-bit
    # grey taken by other pixels it cannot be told apart and is refused.
    near = [[((0x8000, 0x8001, 0x80ff, 0x7fff)[(x + y) % 4],) for x in range(width)] for y in range(height)]
    files["ok_grey16_trns_exact.png"] = png(width, height, 16, 0, near, trns=struct.pack(">H", 0x8000))
    files["ok_grey16_trns_exact_interlaced.png"] = png(width, height, 16, 0, near, trns=struct.pack(">H", 0x8000),
                                                       interlace=True)
    every = [[(i << 8 | 0xff,) for i in range(256)] + [(0x8000,)]]
    files["bad_grey16_trns_every_grey.png"] = png(257, 1, 16, 0, every, trns=struct.pack(">H", 0x8000))
    files["ok_palette8_two_trns.png"] = png(width, height, 8, 3, rows, palette=palette, trns=b"\x00",
                                            after_trns=[chunk(b"tRNS", b"\x80\x80")])

    files.update(damaged(files["ok_chunk_text.png"]))

    fw, fh, hud = read_gfx("parafont.png")
    files.update(font_variants(fw, fh, hud))

    for old in os.listdir(OUT):
        if old.split("_")[0] in ("ok", "bad") and old not in files:
            os.remove(os.path.join(OUT, old))
    total = 0
    for name, data in sorted(files.items()):
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
        total += len(data)
    print("%d files, %d bytes in %s" % (len(files), total, os.path.relpath(OUT, ROOT)))


if __name__ == "__main__":
    main()
