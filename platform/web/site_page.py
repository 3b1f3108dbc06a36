#!/usr/bin/python3
"""Writes the site's index.html from the page's template and its modules,
once every other file of the site is in place:
    site_page.py OUT TEMPLATE INPUT_H SDL_H IMAGES MODULE...
or only stamps an index.html with the build of the files beside it:
    site_page.py --stamp SITE

The modules (ES modules, one job each, named in the order they are joined)
become one script inside the page, so that the page costs no more requests
than before: their imports are dropped, their exports become plain
declarations, and they share one scope, so their top-level names must
differ. Before them comes facts.js, the numbers the page shares with the
game's C++, read from it here: SDL 1.2's key numbers (SDL_H) and the pad's
parts (PadPart and maxPads in INPUT_H). IMAGES (names separated by ';') is
the list of the game's images the page's head asks for.
"""
import base64
import hashlib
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
        for raw in lines:
            line = raw
            if importing or line.startswith("import "):
                importing = not line.rstrip().endswith(";")
                continue
            if re.match(r"\s*//", line) or not line.strip():
                continue
            # Indentation and comments are for the source: the page's
            # bytes are what every player downloads.
            line = re.sub(r"^export ", "", line.strip())
            top = None if raw.startswith(" ") else \
                re.match(r"(?:async )?function\*? (\w+)|(?:const|let|var|class) (\w+)", line)
            if top:
                word = top.group(1) or top.group(2)
                if word in declared:
                    sys.exit("site_page.py: %s in %s is declared in %s too" % (word, name, declared[word]))
                declared[word] = name
            out.append(line)
    return "\n".join(out)


# What the page does not check itself: the worker, the compressed copies,
# and the screenshots, which only install prompts fetch.
UNCHECKED = re.compile(r"^(index\.html|sw\.js|screenshots/.*)$|\.(gz|br)$")
STAMP = re.compile(r"/\*build\*/.*?/\*build\*/", re.S)
SCRIPT_INTEGRITY = re.compile(r'(<script id="brickfall-js"[^>]*? integrity=")[^"]*(")')


def stamp(site):
    """The build's identity in the page: a digest of each file it runs
    (the script, the module, the images), checked before they are used,
    the script's as its integrity, and the build's name, made of every
    file of the site and the page itself."""
    path = os.path.join(site, "index.html")
    page = open(path, encoding="utf-8").read()
    if not STAMP.search(page) or not SCRIPT_INTEGRITY.search(page):
        sys.exit("site_page.py: %s has no place for the build's stamp" % path)
    digests = {}
    for root, _, names in os.walk(site):
        for name in names:
            full = os.path.join(root, name)
            rel = os.path.relpath(full, site).replace(os.sep, "/")
            if not UNCHECKED.search(rel):
                digests[rel] = hashlib.sha256(open(full, "rb").read()).digest()
    bare = SCRIPT_INTEGRITY.sub(r"\1\2", STAMP.sub("/*build*//*build*/", page))
    lines = "".join("%s %s\n" % (rel, digests[rel].hex()) for rel in sorted(digests))
    build = hashlib.sha256((lines + bare).encode("utf-8")).hexdigest()[:16]
    runs = {rel: digests[rel].hex()[:32] for rel in sorted(digests)
            if rel in ("brickfall.js", "brickfall.wasm") or rel.startswith("GFX/")}
    record = json.dumps({"id": build, "files": runs}, separators=(",", ":"))
    page = STAMP.sub(lambda m: "/*build*/" + record + "/*build*/", page)
    integrity = "sha256-" + base64.b64encode(digests["brickfall.js"]).decode()
    page = SCRIPT_INTEGRITY.sub(lambda m: m.group(1) + integrity + m.group(2), page)
    with open(path + ".new", "w", encoding="utf-8") as f:
        f.write(page)
    os.replace(path + ".new", path)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--stamp":
        stamp(sys.argv[2])
        return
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
    stamp(os.path.dirname(out))


main()
