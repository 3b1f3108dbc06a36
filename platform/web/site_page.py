#!/usr/bin/python3
"""Writes the site's index.html from the page's template and its modules:
    site_page.py OUT TEMPLATE INPUT_H SDL_H IMAGES MODULE...

The modules (ES modules, one job each, named in the order they are joined)
become one script inside the page, so that the page costs no more requests
than before: their imports are dropped, their exports become plain
declarations, and they share one scope, so their top-level names must
differ. Before them comes facts.js, the numbers the page shares with the
game's C++, read from it here: SDL 1.2's key numbers (SDL_H) and the pad's
parts (PadPart and maxPads in INPUT_H). IMAGES (names separated by ';') is
the list of the game's images the page's head asks for.
"""
import json
import os
import re
import sys


def facts(input_h, sdl_h):
    text = open(input_h, encoding="utf-8").read()
    parts = re.search(r"enum PadPart[^{]*\{(.*?)\};", text, re.S)
    pad = {}
    for name, bit in re.findall(r"\bpad(\w+)\s*=\s*1u\s*<<\s*(\d+)", parts.group(1) if parts else ""):
        pad[re.sub(r"(?<!^)(?=[A-Z])", "_", name).upper()] = 1 << int(bit)
    max_pads = re.search(r"constexpr int maxPads = (\d+);", text)
    keys = {}
    sdl = open(sdl_h, encoding="utf-8").read()
    for name in ("RETURN", "ESCAPE", "LEFT", "RIGHT"):
        m = re.search(r"\bSDLK_%s\s*=\s*(\d+)" % name, sdl)
        if m:
            keys[name] = int(m.group(1))
    if len(pad) != 6 or not max_pads or len(keys) != 4:
        sys.exit("site_page.py: the pad's parts, maxPads or the key numbers were not found in the C++")
    return ("// The numbers the page shares with the game's C++, read from it by the build:\n"
            "// SDL 1.2's keys (SDL.h) and the pad's parts (src/app/input.h).\n"
            "const KEY = %s;\nconst PAD = %s;\nconst MAX_PADS = %s;\n"
            % (json.dumps(keys), json.dumps(pad), max_pads.group(1)))


def joined(paths):
    out = []
    declared = {}
    for path in paths:
        name = os.path.basename(path)
        lines = open(path, encoding="utf-8").read().split("\n")
        out.append("// ---- " + name)
        importing = False
        for line in lines:
            if importing or line.startswith("import "):
                importing = not line.rstrip().endswith(";")
                continue
            if re.match(r"\s*//", line) or not line.strip():
                continue
            line = re.sub(r"^export ", "", line)
            top = re.match(r"(?:async )?function\*? (\w+)|(?:const|let|var|class) (\w+)", line)
            if top:
                word = top.group(1) or top.group(2)
                if word in declared:
                    sys.exit("site_page.py: %s in %s is declared in %s too" % (word, name, declared[word]))
                declared[word] = name
            out.append(line)
    return "\n".join(out)


def main():
    if len(sys.argv) < 7:
        sys.exit(__doc__)
    out, template, input_h, sdl_h, images = sys.argv[1:6]
    script = '"use strict";\n(() => {\n' + facts(input_h, sdl_h) + joined(sys.argv[6:]) + "\n})();"
    names = [os.path.basename(p) for p in images.split(";") if p]
    page = open(template, encoding="utf-8").read()
    for key, value in (("@BRICKFALL_IMAGES@", json.dumps(names)), ("@BRICKFALL_PAGE_SCRIPT@", script)):
        if key not in page:
            sys.exit("site_page.py: %s is not in %s" % (key, template))
        page = page.replace(key, value)
    with open(out + ".new", "w", encoding="utf-8") as f:
        f.write(page)
    os.replace(out + ".new", out)


main()
