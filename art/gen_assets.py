#!/usr/bin/env python3
"""Draws every image in GFX/, the icons in data/icons/ and the web page's
icons in platform/web/icons/.

Run from anywhere:  python3 art/gen_assets.py [--out DIR]
Needs Pillow. The pixel letters of both fonts are drawn in glyphs/*.txt. The output is byte-for-byte the same on every run: there is no
unseeded randomness and nothing depends on the clock or the machine.

What the game relies on (tests/assets_test.cpp checks it):
  * no PNG carries alpha or a tRNS chunk; they are 8-bit indexed, except the
    HUD font, which is 24-bit so that its red copy can hold pure red;
  * in every colour-keyed image, pixel value 0 (palette index 0) is the
    transparent pixel and nothing visible uses it;
  * TAUSTA and B0..B4 share one 256-colour palette, so the bricks are copied
    into the brick layer (a second copy of TAUSTA) index for index; index 0
    is the layer's colour key, so B1..B4 never use it and B0 is all index 0.
"""

import math
import os
import random
import sys

from PIL import Image

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GFX = os.path.join(ROOT, "GFX")

BAYER4 = ((0, 8, 2, 10), (12, 4, 14, 6), (3, 11, 1, 9), (15, 7, 13, 5))


def clamp(v, lo, hi):
    return lo if v < lo else hi if v > hi else v


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def gradient(stops, n):
    """n colours along a piecewise-linear ramp through evenly spaced stops."""
    out = []
    for i in range(n):
        p = i / (n - 1) * (len(stops) - 1)
        k = min(int(p), len(stops) - 2)
        out.append(mix(stops[k], stops[k + 1], p - k))
    return out


def sample(stops, t):
    """One colour at t in 0..1 along the same kind of ramp."""
    t = clamp(t, 0.0, 1.0)
    p = t * (len(stops) - 1)
    k = min(int(p), len(stops) - 2)
    return mix(stops[k], stops[k + 1], p - k)


def dither(level, x, y):
    """Ordered dither of a fractional ramp position to a whole step."""
    base = math.floor(level)
    frac = level - base
    return int(base) + (1 if frac * 16 > BAYER4[y & 3][x & 3] + 0.5 else 0)


def shade(colour, f):
    return tuple(clamp(int(round(c * f)), 0, 255) for c in colour)


# --------------------------------------------------------------------------
# Writing PNGs

def save_indexed(name, w, h, pixels, palette):
    """pixels: palette indices; palette: up to 256 RGB tuples (padded)."""
    assert len(pixels) == w * h
    pal = list(palette) + [(0, 0, 0)] * (256 - len(palette))
    assert len(pal) == 256
    assert max(pixels) < 256
    im = Image.new("P", (w, h))
    im.putpalette([c for rgb in pal for c in rgb])
    im.putdata(pixels)
    im.save(os.path.join(GFX, name), optimize=False)


def save_rgb(name, w, h, pixels):
    assert len(pixels) == w * h
    im = Image.new("RGB", (w, h))
    im.putdata(pixels)
    im.save(os.path.join(GFX, name), optimize=False)


def save_keyed(name, w, h, pixels):
    """RGB drawing with None for transparent pixels, saved 8-bit indexed:
    index 0 is the transparent one, the colours actually used follow it."""
    used = sorted({p for p in pixels if p is not None})
    assert len(used) <= 255, (name, len(used))
    palette = [(0, 0, 0)] + used
    lookup = {c: i + 1 for i, c in enumerate(used)}
    save_indexed(name, w, h, [0 if p is None else lookup[p] for p in pixels], palette)


def save_opaque(name, w, h, pixels):
    """RGB drawing with few enough colours for an exact 8-bit palette."""
    used = sorted(set(pixels))
    assert len(used) <= 256, (name, len(used))
    lookup = {c: i for i, c in enumerate(used)}
    save_indexed(name, w, h, [lookup[p] for p in pixels], used)


# --------------------------------------------------------------------------
# Pixel-letter designs, drawn in the text files of glyphs/. '#' is ink,
# anything else is empty.

GLYPHS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "glyphs")


def read_glyphs(name):
    """A glyph file of glyphs/: '=K=' starts key K's rows; lines starting
    with '# ' are comments; blank lines separate nothing."""
    with open(os.path.join(GLYPHS, name), encoding="utf-8") as f:
        return parse_glyphs(f.read())


def parse_glyphs(text):
    glyphs = {}
    key = None
    for line in text.splitlines():
        line = line.rstrip()
        if not line or line.startswith("# "):
            continue
        if line.startswith("=") and line.endswith("="):
            key = line[1:-1]
            glyphs[key] = []
        else:
            glyphs[key].append(line)
    for rows in glyphs.values():
        w = max(len(r) for r in rows)
        for i, r in enumerate(rows):
            rows[i] = r.ljust(w, ".")
    return glyphs


BLOCK_GLYPHS = read_glyphs("block_font.txt")

HUD_GLYPHS = read_glyphs("hud_font.txt")


def ink(rows, x, y):
    return 0 <= y < len(rows) and 0 <= x < len(rows[0]) and rows[y][x] == "#"


# --------------------------------------------------------------------------
# The shared palette of the background and the bricks: sixteen ramps of
# sixteen steps. Index 0 (the first step of the first ramp) is black; the
# background may use it, but it is the brick layer's colour key, so the
# bricks take their darkest colours from step 1 upwards. Not every ramp is
# used yet; the spare ones are there so new bricks or background details can
# be added without changing the indices of the existing ones.

RAMP_STOPS = {
    "grey":   [(0, 0, 0), (22, 22, 28), (120, 122, 134), (255, 255, 255)],
    "navy":   [(4, 5, 14), (14, 17, 40), (34, 44, 86), (84, 104, 168)],
    "steel":  [(12, 14, 22), (56, 64, 84), (132, 144, 170), (232, 238, 250)],
    "stone":  [(8, 7, 12), (24, 21, 32), (46, 40, 58), (92, 82, 112)],
    "cyan":   [(0, 18, 30), (0, 96, 140), (60, 210, 250), (225, 255, 255)],
    "green":  [(6, 30, 10), (30, 110, 34), (110, 210, 70), (232, 255, 196)],
    "blue":   [(6, 14, 50), (28, 76, 190), (96, 160, 255), (220, 238, 255)],
    "red":    [(36, 4, 6), (160, 28, 22), (248, 104, 40), (255, 226, 150)],
    "metal":  [(18, 20, 26), (78, 84, 100), (160, 166, 182), (255, 255, 255)],
    "gold":   [(34, 16, 0), (150, 90, 6), (246, 194, 52), (255, 250, 206)],
    "ember":  [(8, 4, 10), (40, 8, 18), (96, 16, 30), (180, 40, 50)],
    "violet": [(12, 8, 26), (48, 30, 96), (130, 90, 210), (214, 190, 255)],
    "hud":    [(3, 3, 8), (10, 10, 20), (22, 22, 38), (46, 46, 70)],
    "teal":   [(2, 12, 16), (8, 40, 48), (20, 96, 104), (120, 220, 210)],
    "field":  [(6, 8, 20), (10, 13, 30), (16, 20, 44), (26, 32, 66)],
    "bronze": [(26, 14, 6), (96, 56, 26), (180, 120, 60), (255, 220, 160)],
}
RAMP_ORDER = list(RAMP_STOPS)
assert len(RAMP_ORDER) == 16
SHARED_PALETTE = [c for name in RAMP_ORDER for c in gradient(RAMP_STOPS[name], 16)]


def idx(ramp, step):
    return RAMP_ORDER.index(ramp) * 16 + clamp(int(step), 0, 15)


# --------------------------------------------------------------------------
# Bricks, 32x16, tiled edge to edge: every brick carries its own dark rim,
# so neighbours read as separate blocks.

BW, BH = 32, 16


def ring_side(x, y, e):
    """Which side of the bevel ring at depth e the pixel lies on."""
    if y == e:
        return "top"
    if y == BH - 1 - e:
        return "bottom"
    return "left" if x == e else "right"


def brick(ramp, style):
    """style picks how sturdy the brick looks: plain, bevel, solid, armour."""
    # Ring colours from the outside in, as (top, left, bottom, right) steps.
    rings = {
        "plain": [(2, 2, 2, 2), (14, 13, 5, 6)],
        "bevel": [(1, 1, 1, 1), (14, 12, 3, 4), (12, 11, 5, 6)],
        "solid": [(1, 1, 1, 1), (15, 14, 3, 4), (13, 12, 4, 5), (12, 11, 5, 6), (7, 7, 12, 12)],
        "armour": [(1, 1, 1, 1), (15, 14, 4, 4), (11, 10, 6, 6)],
    }[style]
    px = [0] * (BW * BH)

    def put(x, y, step):
        px[y * BW + x] = idx(ramp, clamp(step, 1, 15))

    for y in range(BH):
        for x in range(BW):
            e = min(x, y, BW - 1 - x, BH - 1 - y)
            if e < len(rings):
                top, left, bottom, right = rings[e]
                s = {"top": top, "left": left, "bottom": bottom, "right": right}[ring_side(x, y, e)]
                if style == "solid" and e == len(rings) - 1:
                    # The raised centre's own edge: light below, shadow above.
                    s = {"top": 8, "left": 8, "bottom": 12, "right": 11}[ring_side(x, y, e)]
            elif style == "plain":
                s = 10 if y < 8 else 9
            elif style == "bevel":
                s = 9 if y < 8 else 8
                if y == 4 and 5 <= x <= BW - 9:
                    s = 12      # a long shine across the face
            elif style == "solid":
                s = 11 if y < 7 else 10 if y < 9 else 9
            else:
                # Brushed plate with one diagonal sheen band and a seam.
                d = x + y
                s = 8 if y < 8 else 7
                if 17 <= d < 22:
                    s += 3
                elif 24 <= d < 26:
                    s += 2
                if y == 7 and 9 <= x <= BW - 10:
                    s = 4
                elif y == 8 and 9 <= x <= BW - 10:
                    s = 12
            put(x, y, s)

    if style == "plain":
        for x, y in ((3, 3), (4, 3), (5, 3), (3, 4), (3, 5)):
            put(x, y, 14)           # a glint in the corner
    if style == "armour":
        # Rivets in the four corners of the plate.
        for cx, cy in ((4, 4), (BW - 6, 4), (4, BH - 6), (BW - 6, BH - 6)):
            put(cx, cy, 15)
            put(cx + 1, cy, 12)
            put(cx, cy + 1, 12)
            put(cx + 1, cy + 1, 8)
            put(cx + 2, cy + 1, 4)
            put(cx + 1, cy + 2, 4)
            put(cx + 2, cy + 2, 4)
    return px


# --------------------------------------------------------------------------
# Background, 640x400 in the shared palette.

PF_LEFT, PF_RIGHT = 160, 480          # playfield x range, right exclusive
LWALL = (144, 160)
RWALL = (480, 490)
LHUD = (0, 282, 144, 400)             # x0, y0, x1, y1 (exclusive)
RHUD = (490, 0, 640, 94)


def pillar_step(u):
    """Cross-section of a round steel pillar, u in 0..1 from left to right."""
    return 2.0 + 9.5 * max(0.0, 1.0 - ((u - 0.32) / 0.7) ** 2)


def background():
    W, H = 640, 400
    px = [0] * (W * H)
    rnd = random.Random(1994)
    # Slight per-brick tone for the stone of the side walls.
    stone_tone = {}

    for y in range(H):
        for x in range(W):
            if PF_LEFT <= x < PF_RIGHT:
                # Calm dark field: a faint diamond lattice on a gradient,
                # in the shadow of the walls near the sides and top.
                u = x - PF_LEFT
                lvl = 4.0 + 4.5 * y / (H - 1)
                a = (u + y) % 40
                b = (u - y) % 40
                if a == 0 or b == 0:
                    lvl += 1.6
                elif a == 1 or b == 1:
                    lvl -= 0.6
                side = min(u, PF_RIGHT - 1 - x)
                if side < 14:
                    lvl -= 3.0 * (1 - side / 14)
                if y < 10:
                    lvl -= 2.0 * (1 - y / 10)
                if y >= 376:
                    # The pit under the bat glows faintly.
                    t = (y - 376) / 23
                    px[y * W + x] = idx("ember", dither(0.6 + 5.5 * t * t, x, y))
                    continue
                px[y * W + x] = idx("field", dither(clamp(lvl, 0, 15), x, y))
            elif LWALL[0] <= x < LWALL[1] or RWALL[0] <= x < RWALL[1]:
                x0, x1 = (LWALL if x < PF_LEFT else RWALL)
                u = (x - x0 + 0.5) / (x1 - x0)
                s = pillar_step(u)
                seg = y % 50
                if seg < 5:
                    # Collar joint around the pillar.
                    s = (3, 13, 11, 8, 2)[seg] * (0.35 + 0.65 * pillar_step(u) / 14)
                    if x in (x0, x1 - 1):
                        s = 2
                    px[y * W + x] = idx("steel", dither(s, x, y))
                    continue
                # A small cyan lamp halfway between collars.
                c = (x0 + x1) // 2
                if 24 <= seg <= 28 and c - 2 <= x <= c + 1:
                    core = 25 <= seg <= 27 and c - 1 <= x <= c
                    px[y * W + x] = idx("cyan", 13 if core else 7)
                    continue
                if x == x0 or x == x1 - 1:
                    s = 1
                px[y * W + x] = idx("steel", dither(s, x, y))
            else:
                px[y * W + x] = side_panel(x, y, stone_tone, rnd)

    # Recessed HUD panels: very dark and even, so red text reads on them,
    # set off from the stonework by a steel ledge like the pillars'.
    for (x0, y0, x1, y1) in (LHUD, RHUD):
        for y in range(y0, y1):
            for x in range(x0, x1):
                if y0 > 0 and y < y0 + 4:
                    px[y * W + x] = idx("steel", (1, 10, 7, 3)[y - y0])
                    continue
                if y1 < H and y >= y1 - 4:
                    px[y * W + x] = idx("steel", (9, 7, 4, 1)[y - (y1 - 4)])
                    continue
                t = (y - y0) / (y1 - y0 - 1)
                s = dither(4.0 + 1.5 * t, x, y)
                if y0 > 0 and y == y0 + 4:
                    s = 1           # the ledge's shadow
                px[y * W + x] = idx("hud", s)
    return px


def side_panel(x, y, tone, rnd):
    """Dark stonework on both sides of the playfield."""
    course = y // 16
    off = 16 if course % 2 else 0
    bx = (x + off) // 32
    key = (bx, course)
    if key not in tone:
        tone[key] = rnd.uniform(-1.2, 1.2)
    u = (x + off) % 32
    v = y % 16
    if v == 15 or u == 31:
        s = 1.0
    elif v == 0 or u == 0:
        s = 7.5 + tone[key]
    elif v == 14 or u == 30:
        s = 3.0 + tone[key]
    else:
        s = 5.0 + tone[key] - 1.2 * v / 14
    # Fade the stonework into shadow next to the pillars.
    near = min(abs(x - LWALL[0]), abs(x - (RWALL[1] - 1)))
    if near < 10:
        s -= 3.0 * (1 - near / 10)
    return idx("stone", dither(clamp(s, 0, 15), x, y))


# --------------------------------------------------------------------------
# Block font, 512x32: 64 cells of 16x16.

BLOCK_ORDER = (["@"] + [chr(c) for c in range(ord("A"), ord("Z") + 1)]
               + ["[", "HEART", "]", "STAR", "GEM"]
               + [" "] + [chr(c) for c in range(0x21, 0x40)])
assert len(BLOCK_ORDER) == 64

GOLD_FACE = [(255, 252, 196), (255, 222, 84), (252, 168, 36), (226, 92, 18)]
SYMBOL_FACE = {
    "HEART": [(255, 190, 200), (255, 70, 96), (214, 20, 60), (140, 8, 40)],
    "STAR": [(255, 255, 240), (255, 240, 120), (250, 200, 40), (220, 130, 10)],
    "GEM": [(220, 255, 255), (90, 220, 255), (30, 140, 230), (20, 70, 170)],
}
FONT_SHADOW = (40, 14, 6)
FONT_SHADOW_SYM = (16, 10, 30)


def block_font():
    W, H = 512, 32
    px = [None] * (W * H)
    for k, key in enumerate(BLOCK_ORDER):
        if key == " ":
            continue
        rows = BLOCK_GLYPHS[key]
        gw = len(rows[0])
        # Centred, but never into the cell's last column: with the shadow a
        # glyph is 2*gw+1 wide and column 15 stays clear for the gap.
        cx = (k % 32) * 16 + min((16 - 2 * gw) // 2, 14 - 2 * gw)
        cy = (k // 32) * 16
        face = SYMBOL_FACE.get(key, GOLD_FACE)
        dark = FONT_SHADOW_SYM if key in SYMBOL_FACE else FONT_SHADOW
        # Shadow first, one pixel down and right of every ink pixel.
        for gy in range(7):
            for gx in range(gw):
                if ink(rows, gx, gy):
                    for dy in range(2):
                        for dx in range(2):
                            x = cx + gx * 2 + dx + 1
                            y = cy + gy * 2 + dy + 1
                            px[y * W + x] = dark
        for gy in range(7):
            for gx in range(gw):
                if not ink(rows, gx, gy):
                    continue
                for dy in range(2):
                    for dx in range(2):
                        py = gy * 2 + dy
                        col = sample(face, py / 13)
                        # Top edges of strokes catch the light.
                        if dy == 0 and not ink(rows, gx, gy - 1):
                            col = mix(col, (255, 255, 255), 0.55)
                        px[(cy + py) * W + cx + gx * 2 + dx] = col
    save_keyed("64font.png", W, H, px)


# --------------------------------------------------------------------------
# HUD font: marker row, 24-bit, white on black.

MARKER = (255, 0, 255)
# A grey drop shadow: the start-up recolouring scales it to a dark red that
# lifts the text off the background. None leaves the glyphs bare.
HUD_SHADOW = (40, 40, 40)
HUD_ROWS = 9          # design rows: 7 above the baseline, 2 below
HUD_HEIGHT = 1 + HUD_ROWS * 2 + 2   # marker row, glyph, shadow, blank row


def hud_font():
    codes = list(range(33, 127))
    widths = [len(HUD_GLYPHS[chr(c)][0]) * 2 + 2 for c in codes]
    W = 1 + sum(w + 1 for w in widths)
    H = HUD_HEIGHT
    px = [(0, 0, 0)] * (W * H)
    px[0] = MARKER
    x = 1
    for c, w in zip(codes, widths):
        rows = HUD_GLYPHS[chr(c)]
        gw = len(rows[0])
        for gy in range(len(rows)):
            for gx in range(gw):
                if rows[gy][gx] != "#":
                    continue
                for dy in range(2):
                    for dx in range(2):
                        sx = x + gx * 2 + dx + 1
                        sy = 1 + gy * 2 + dy + 1
                        if HUD_SHADOW and px[sy * W + sx] != (255, 255, 255):
                            px[sy * W + sx] = HUD_SHADOW
                        px[(1 + gy * 2 + dy) * W + x + gx * 2 + dx] = (255, 255, 255)
        x += w
        px[x] = MARKER
        x += 1
    assert x == W
    assert all(p == (0, 0, 0) for p in px[(H - 1) * W:])
    save_rgb("parafont.png", W, H, px)


# --------------------------------------------------------------------------
# Title, 508x92: the block font's letters, big, built from bricks.

def title():
    W, H = 508, 92
    word = "BRICKFALL"
    SX, SY = 8, 10
    depth = 6
    gap = 1
    cols = sum(len(BLOCK_GLYPHS[ch][0]) for ch in word) + gap * (len(word) - 1)
    ox = (W - (cols * SX + depth)) // 2
    oy = (H - (7 * SY + depth)) // 2
    mask = [[False] * W for _ in range(H)]
    gx0 = 0
    for ch in word:
        rows = BLOCK_GLYPHS[ch]
        gw = len(rows[0])
        for gy in range(7):
            for gx in range(gw):
                if not ink(rows, gx, gy):
                    continue
                for v in range(SY):
                    for u in range(SX):
                        # Clip the outer corners so the letters look moulded.
                        c = 3
                        if (u + v < c and not ink(rows, gx - 1, gy) and not ink(rows, gx, gy - 1)) or \
                           ((SX - 1 - u) + v < c and not ink(rows, gx + 1, gy) and not ink(rows, gx, gy - 1)) or \
                           (u + (SY - 1 - v) < c and not ink(rows, gx - 1, gy) and not ink(rows, gx, gy + 1)) or \
                           ((SX - 1 - u) + (SY - 1 - v) < c and not ink(rows, gx + 1, gy) and not ink(rows, gx, gy + 1)):
                            continue
                        X = ox + (gx0 + gx) * SX + u
                        Y = oy + gy * SY + v
                        mask[Y][X] = True
        gx0 += gw + gap

    def m(x, y):
        return 0 <= x < W and 0 <= y < H and mask[y][x]

    px = [(0, 0, 0)] * (W * H)
    # Extrusion towards the lower right, darkening with depth.
    for d in range(depth, 0, -1):
        for y in range(H):
            for x in range(W):
                if m(x - d, y - d) and not m(x, y):
                    t = d / depth
                    px[y * W + x] = mix((120, 34, 60), (34, 8, 30), t)
    rnd = random.Random(7)
    brick_tone = {}
    face_stops = [(255, 236, 140), (255, 176, 48), (240, 96, 30), (176, 36, 40)]
    for y in range(H):
        for x in range(W):
            if not m(x, y):
                continue
            ly = y - oy
            course = ly // 5
            off = 6 if course % 2 else 0
            bx = (x - ox + off) // 12
            key = (course, bx)
            if key not in brick_tone:
                brick_tone[key] = rnd.choice((-0.05, 0, 0.05))
            # Whole steps of shade keep the title within one 8-bit palette.
            t = round((ly / (7 * SY - 1) + brick_tone[key]) * 20) / 20
            col = sample(face_stops, clamp(t, 0, 1))
            # Mortar lines give every letter a laid-brick face.
            if ly % 5 == 4 or (x - ox + off) % 12 == 11:
                col = shade(col, 0.72)
            # Bevel: light comes from the upper left.
            if not m(x - 1, y) or not m(x, y - 1) or not m(x - 1, y - 1):
                col = mix(col, (255, 255, 240), 0.7)
            elif not m(x - 2, y) or not m(x, y - 2):
                col = mix(col, (255, 255, 220), 0.35)
            elif not m(x + 1, y) or not m(x, y + 1):
                col = shade(col, 0.55)
            px[y * W + x] = col
    # A dark outline around the whole shape keeps it crisp on black.
    out = list(px)
    for y in range(H):
        for x in range(W):
            if px[y * W + x] == (0, 0, 0):
                if any(0 <= x + dx < W and 0 <= y + dy < H and px[(y + dy) * W + x + dx] != (0, 0, 0)
                       for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                    out[y * W + x] = (20, 4, 16)
    return W, H, out


# --------------------------------------------------------------------------
# Panel frame, 320x200.

def panel():
    W, H = 320, 200
    R = 8
    px = [None] * (W * H)

    def inside(x, y, r, inset):
        # Rounded rectangle, inset from the image edge, corner radius r.
        x0, y0, x1, y1 = inset, inset, W - 1 - inset, H - 1 - inset
        if x < x0 or y < y0 or x > x1 or y > y1:
            return False
        cx = clamp(x, x0 + r, x1 - r)
        cy = clamp(y, y0 + r, y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= (r + 0.35) ** 2

    def lit(x, y):
        # Lit from the upper left: the nearest edge is the top or the left.
        return min(x, y) <= min(W - 1 - x, H - 1 - y)

    steel = [(22, 26, 40), (70, 80, 104), (140, 152, 180), (226, 232, 246)]
    deep = gradient([(6, 6, 16), (14, 16, 40), (32, 36, 84)], 9)
    for y in range(H):
        for x in range(W):
            if not inside(x, y, R, 0):
                continue
            if not inside(x, y, R - 1, 1):
                col = (10, 10, 18)                      # outer rim
            elif not inside(x, y, R - 3, 3):
                col = sample(steel, 0.95 if lit(x, y) else 0.3)
            elif not inside(x, y, R - 7, 7):
                # Frame body: steel, brighter near the top, faintly brushed.
                col = sample(steel, 0.62 - 0.25 * y / H + (0.04 if (x + y) % 3 == 0 else 0))
            elif not inside(x, y, R - 8, 8):
                col = (236, 176, 40) if lit(x, y) else (150, 84, 12)   # brass trim
            elif not inside(x, y, R - 10, 10):
                # Inner bevel, sunk: shadow upper left, light lower right.
                col = sample(steel, 0.12 if lit(x, y) else 0.7)
            else:
                # Interior: deep blue, a touch lighter at the top, dithered.
                t = (y - 10) / (H - 21)
                col = deep[clamp(dither(5.0 - 3.0 * t, x, y), 0, 8)]
                if y == 10 or x == 10:
                    col = (4, 4, 10)                     # inner shadow
            px[y * W + x] = col
    # Brass studs in the corners and middles of the frame.
    for sx, sy in ((4, 4), (W - 7, 4), (4, H - 7), (W - 7, H - 7),
                   (W // 2 - 1, 4), (W // 2 - 1, H - 7), (4, H // 2 - 1), (W - 7, H // 2 - 1)):
        stud = ("..ab..", ".abbc.", "abbbcd", "bbbccd", ".bccd.", "..dd..")
        colours = {"a": (255, 248, 200), "b": (246, 200, 72), "c": (200, 130, 24), "d": (90, 46, 6)}
        for dy, row in enumerate(stud):
            for dx, ch in enumerate(row):
                if ch in colours:
                    px[(sy - 1 + dy) * W + sx - 1 + dx] = colours[ch]
    save_keyed("IKKUNA.png", W, H, px)


# --------------------------------------------------------------------------
# Bat, 64x8, and ball, 16x16.

def bat():
    W, H = 64, 8
    px = [None] * (W * H)
    inset = (2, 1, 0, 0, 0, 0, 1, 2)
    chrome = [(250, 252, 255), (236, 240, 250), (196, 204, 222), (150, 160, 184),
              (118, 126, 152), (88, 96, 122), (58, 62, 86), (28, 30, 44)]
    cap = [(255, 220, 200), (255, 150, 110), (236, 72, 48), (196, 40, 30),
           (160, 26, 24), (122, 16, 20), (84, 10, 16), (44, 6, 12)]
    for y in range(H):
        for x in range(inset[y], W - inset[y]):
            end = x < 9 or x >= W - 9
            col = (cap if end else chrome)[y]
            if x in (9, W - 10):
                col = (20, 20, 30)          # seam between cap and body
            elif x in (10, W - 11) and not end:
                col = shade(col, 0.8)
            if x == inset[y] or x == W - 1 - inset[y] or y == H - 1:
                col = shade(col, 0.45) if y > 0 else col
            px[y * W + x] = col
    # Small cyan lamps in the body.
    for lx in (W // 2 - 4, W // 2 + 3):
        px[3 * W + lx] = (200, 255, 255)
        px[4 * W + lx] = (40, 180, 220)
    save_keyed("MAILA.png", W, H, px)


def ball():
    W = H = 16
    px = [None] * (W * H)
    light = (-0.55, -0.62, 0.56)
    n = math.sqrt(sum(c * c for c in light))
    light = tuple(c / n for c in light)
    body = [(24, 30, 60), (70, 86, 140), (140, 160, 214), (210, 224, 250), (255, 255, 255)]
    for y in range(H):
        for x in range(W):
            dx = (x + 0.5 - 8) / 7.8
            dy = (y + 0.5 - 8) / 7.8
            r2 = dx * dx + dy * dy
            if r2 > 1.0:
                continue
            dz = math.sqrt(1 - r2)
            lam = max(0.0, dx * light[0] + dy * light[1] + dz * light[2])
            level = 0.1 + 0.68 * lam + 0.6 * lam ** 30
            # Few distinct shades keep it looking like pixel art.
            level = round(level * 10) / 10
            col = sample(body, level)
            if r2 > 0.74:
                col = shade(col, 0.6)   # darker rim, so it shows on pale bricks
            px[y * W + x] = col
    save_keyed("PALLO.png", W, H, px)


# --------------------------------------------------------------------------
# Wall bonus strip, 315x16: a row of armoured blocks with glowing seams.

def wall_strip():
    W, H = 315, 16
    px = [(0, 0, 0)] * (W * H)
    steel = [(14, 16, 26), (60, 70, 96), (140, 154, 186), (236, 242, 255)]
    glow = [(0, 40, 70), (0, 140, 200), (120, 240, 255), (240, 255, 255)]
    BWD = 35
    for y in range(H):
        for x in range(W):
            u = x % BWD
            b = x // BWD
            if u < 3:
                # Energy seam between blocks.
                t = 1.0 - abs(u - 1) * 0.45 - abs(y - 7.5) / 20
                col = sample(glow, clamp(t, 0, 1))
            else:
                uu = u - 3
                bw = BWD - 3
                edge = min(uu, y, bw - 1 - uu, H - 1 - y)
                if edge == 0:
                    col = (8, 10, 18)
                elif edge == 1:
                    lit = (y == 1 or uu == 1) and y != H - 2 and uu != bw - 2
                    col = sample(steel, 0.95 if lit else 0.22)
                elif 6 <= y <= 9 and 4 <= uu <= bw - 5:
                    # Core slot with energy showing through.
                    if y == 6:
                        col = (6, 20, 34)
                    else:
                        t = 0.75 - abs(y - 8) * 0.25 + 0.1 * math.sin((x + b * 3) * 0.9)
                        col = sample(glow, clamp(t, 0, 1))
                else:
                    col = sample(steel, 0.56 - 0.22 * y / H + (0.05 if (x - y) % 6 == 0 else 0))
            px[y * W + x] = col
    save_opaque("ALAKIMP.png", W, H, px)


# --------------------------------------------------------------------------
# The desktop icon: a brick and the ball on a dark playfield tile, in the
# colours of the game's own red brick and ball. It is drawn at every size
# from the same shapes, measured in fractions of the icon, and each pixel
# averages a grid of samples, so the edges stay clean down to 16 px.

ICON_SIZES = (16, 32, 48, 64, 128, 256)
ICONS = os.path.join(ROOT, "data", "icons", "hicolor")


def rounded_box(u, v, x0, y0, x1, y1, r):
    """Signed distance (negative inside) to a rectangle with round corners."""
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    qx = abs(u - cx) - ((x1 - x0) / 2 - r)
    qy = abs(v - cy) - ((y1 - y0) / 2 - r)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def icon_colour(u, v, px, bleed=False):
    """Colour at (u, v) in 0..1 across the icon, or None where it is clear.
    px is one pixel in the same units, so rims keep a pixel or more. With
    bleed the field runs past the edges with no tile or rim, for an icon
    that the system cuts to its own shape."""
    # The tile: the playfield's navy, the pit glowing at the bottom, and a
    # steel rim like the pillars'.
    # Room round the tile where there are pixels to spare.
    if not bleed:
        m = 0.0 if px > 0.05 else 1.0 / 32
        rim = max(px * 1.2, 0.024)
        d = rounded_box(u, v, m, m, 1.0 - m, 1.0 - m, 0.17)
        if d > 0:
            return None
        if d > -rim:
            return sample([(28, 32, 48), (150, 162, 190), (232, 238, 250)], 1.0 - v * 0.8)
    col = sample([(10, 13, 30), (16, 20, 44), (30, 38, 78)], v)
    if v > 0.78:
        col = mix(col, (120, 30, 40), min(((v - 0.78) / 0.22) ** 2, 1.0) * 0.8)
    if px < 0.03 and (int((u + v) * 10) != int((u + v) * 10 - 0.02) or
                      int((u - v + 1) * 10) != int((u - v + 1) * 10 - 0.02)):
        col = mix(col, (60, 72, 130), 0.35)      # faint lattice, large sizes only

    # The brick, the red one from the game with its bevel: light on top and
    # left, shadow on the bottom and right, a darker outline all round.
    bx0, by0, bx1, by1 = 0.13, 0.15, 0.87, 0.45
    if bx0 <= u < bx1 and by0 <= v < by1:
        edge = max(px, 0.03)
        bevel = max(px, 0.055)
        dl, dr, dt, db = u - bx0, bx1 - u, v - by0, by1 - v
        if min(dl, dr, dt, db) < edge:
            return (54, 8, 8)
        dl, dr, dt, db = dl - edge, dr - edge, dt - edge, db - edge
        m = min(dl, dr, dt, db)
        if m < bevel:
            if m == dt:
                return (255, 196, 140)
            if m == dl:
                return (248, 130, 72)
            if m == db:
                return (112, 18, 16)
            return (140, 24, 20)
        t = (v - by0) / (by1 - by0)
        face = sample([(244, 96, 44), (214, 58, 30), (170, 32, 22)], t)
        if px < 0.03 and abs(v - (by0 + by1) / 2) < 0.008 and 0.3 < u < 0.7:
            face = shade(face, 0.8)                # the brick's middle seam
        return face

    # The ball, shaded like the sprite: lit from the upper left, darker rim.
    cx, cy, r = 0.63, 0.68, 0.18
    dx, dy = (u - cx) / r, (v - cy) / r
    r2 = dx * dx + dy * dy
    if r2 <= 1.0:
        light = (-0.55, -0.62, 0.56)
        n = math.sqrt(sum(c * c for c in light))
        dz = math.sqrt(1.0 - r2)
        lam = max(0.0, (dx * light[0] + dy * light[1] + dz * light[2]) / n)
        level = 0.12 + 0.66 * lam + 0.6 * lam ** 30
        col = sample([(24, 30, 60), (70, 86, 140), (140, 160, 214), (210, 224, 250),
                      (255, 255, 255)], level)
        if r2 > 0.78:
            col = shade(col, 0.6)
        return col
    # A soft shadow under the ball keeps it off the field.
    sd = math.hypot(u - cx - 0.03, v - cy - 0.035) / r
    if sd < 1.15:
        col = shade(col, 0.55 + 0.45 * max(0.0, (sd - 0.85) / 0.3))

    # The bat at the bottom, chrome with red caps, where there is room.
    if px < 0.05:
        ax0, ay0, ax1, ay1 = 0.18, 0.86, 0.56, 0.92
        if rounded_box(u, v, ax0, ay0, ax1, ay1, (ay1 - ay0) / 2) <= 0:
            t = (v - ay0) / (ay1 - ay0)
            cap = u < ax0 + 0.06 or u > ax1 - 0.06
            stops = ([(255, 200, 180), (236, 72, 48), (84, 10, 16)] if cap else
                     [(250, 252, 255), (150, 160, 184), (28, 30, 44)])
            return sample(stops, t)
    return col


def icon_pixels(size, n, bleed=False, zoom=1.0):
    """One icon as RGBA: every pixel averages n x n samples of icon_colour.
    zoom below 1 draws the shapes smaller round the middle."""
    step = 1.0 / size
    px = step / zoom
    im = Image.new("RGBA", (size, size))
    data = []
    for y in range(size):
        for x in range(size):
            acc = [0, 0, 0]
            hits = 0
            for sy in range(n):
                for sx in range(n):
                    u, v = (x + (sx + 0.5) / n) * step, (y + (sy + 0.5) / n) * step
                    if zoom != 1.0:
                        u, v = 0.5 + (u - 0.5) / zoom, 0.5 + (v - 0.5) / zoom
                    c = icon_colour(u, v, px, bleed)
                    if c is not None:
                        hits += 1
                        for i in range(3):
                            acc[i] += c[i]
            if hits == 0:
                data.append((0, 0, 0, 0))
            else:
                data.append(tuple(int(round(a / hits)) for a in acc) +
                            (int(round(255 * hits / (n * n))),))
    im.putdata(data)
    return im


def icon(size):
    # Fewer samples on the large sizes, where a pixel is small anyway.
    im = icon_pixels(size, 8 if size <= 64 else 4)
    folder = os.path.join(ICONS, "%dx%d" % (size, size), "apps")
    os.makedirs(folder, exist_ok=True)
    im.save(os.path.join(folder, "brickfall.png"), optimize=False)


# The web page's icons: the same tile at the sizes an installed page asks
# for, and a maskable one, the field to every edge and the brick, ball and
# bat inside the middle circle (radius 0.4) that every system's mask keeps.
# Each is drawn on a 64-pixel grid, one sample a pixel, and enlarged by a
# whole step with no smoothing: the game's own pixel look, and a few KB to
# download where smooth art at 512 pixels costs 50.
WEB_ICONS = os.path.join(ROOT, "platform", "web", "icons")
MASKABLE_ZOOM = 0.72
WEB_ICON_GRID = 64


def web_icon(name, size, bleed=False, zoom=1.0):
    grid = icon_pixels(WEB_ICON_GRID, 1, bleed=bleed, zoom=zoom)
    grid.resize((size, size), Image.NEAREST).save(os.path.join(WEB_ICONS, name), optimize=False)


def web_icons():
    os.makedirs(WEB_ICONS, exist_ok=True)
    for size in (192, 512):
        web_icon("icon-%d.png" % size, size)
    web_icon("icon-maskable-512.png", 512, bleed=True, zoom=MASKABLE_ZOOM)


def icons():
    for size in ICON_SIZES:
        icon(size)
    web_icons()

# --------------------------------------------------------------------------

def main():
    # --out DIR draws into DIR/GFX, DIR/data/icons and DIR/platform/web/icons
    # instead, so a check can compare a fresh drawing with the committed files.
    global GFX, ICONS, WEB_ICONS
    if len(sys.argv) == 3 and sys.argv[1] == "--out":
        GFX = os.path.join(sys.argv[2], "GFX")
        ICONS = os.path.join(sys.argv[2], "data", "icons", "hicolor")
        WEB_ICONS = os.path.join(sys.argv[2], "platform", "web", "icons")
    elif len(sys.argv) != 1:
        sys.exit("usage: gen_assets.py [--out DIR]")
    os.makedirs(GFX, exist_ok=True)

    save_indexed("TAUSTA.png", 640, 400, background(), SHARED_PALETTE)
    save_indexed("B0.png", BW, BH, [0] * (BW * BH), SHARED_PALETTE)
    for n, (ramp, style) in enumerate((("green", "plain"), ("blue", "bevel"),
                                       ("red", "solid"), ("metal", "armour")), start=1):
        px = brick(ramp, style)
        assert 0 not in px
        save_indexed("B%d.png" % n, BW, BH, px, SHARED_PALETTE)

    block_font()
    hud_font()
    w, h, px = title()
    save_opaque("VALIKKO.png", w, h, px)
    panel()
    bat()
    ball()
    wall_strip()
    icons()


if __name__ == "__main__":
    main()
