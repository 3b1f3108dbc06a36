#!/usr/bin/python3
"""Every name and path the documents put in backticks exists in the tree,
and the contract the documents list is the one src/platform.h declares.

A document that names a function that was renamed, or a file that moved,
misleads the next reader; this catches what can be caught by looking, so
the prose only has to stay true where a machine cannot tell.

Usage: docs_names.py REPO_ROOT
Prints one line per finding and exits 1 if there is any, 0 otherwise.
"""
import fnmatch
import os
import re
import subprocess
import sys

# Spans that look like names but are words of the world, not of the code:
# Debian's releases, commands and packages the documents name, and the
# keys a player presses.
NOT_CODE = {
    "bookworm", "trixie", "sudo", "root", "apt", "lintian", "autopkgtest",
    "piuparts", "blhc", "diffoscope", "openbox", "weston", "xdotool",
    "emcmake", "emcc", "emscripten", "puppeteer", "lighthouse", "heaptrack",
    "callgrind_annotate", "valgrind", "shellcheck", "chromium", "node",
    "npm", "gzip", "brotli", "mingw", "wine", "debootstrap", "strace",
    "emscripten_set_main_loop",
    "Enter", "Escape", "Esc", "Pause", "Left", "Right", "Space", "Tab",
}

CODE_DIRS = [".ci", "art", "build.sh", "checks", "cmake", "CMakeLists.txt",
             "CMakePresets.json", "data", "debian", "libs", "platform",
             "scripts", "src", "support", "tests", "tools"]

PATH_EXT = (".cpp", ".h", ".c", ".sh", ".md", ".py", ".mjs", ".js", ".json",
            ".png", ".inc", ".txt", ".cmake", ".in", ".supp", ".html",
            ".webmanifest", ".xml", ".desktop", ".env", ".svg")

# Outputs of a build or a run, not files of the tree.
GENERATED = re.compile(r"^(\.\./)?(build[^/]*|frames|findings)(/|$)|^/|^~|^\$")


# Folders a build or a run writes, left out where git cannot say what is
# tracked (a copy without git, as in a fresh system's README check).
UNTRACKED = re.compile(r"^(build[^/]*|frames|\.git|node_modules)$")


def tracked_files(root):
    try:
        out = subprocess.run(["git", "-C", root, "ls-files", "-z"],
                             capture_output=True, check=True).stdout
        return [f for f in out.decode().split("\0") if f]
    except (OSError, subprocess.CalledProcessError):
        pass
    files = []
    for folder, subfolders, names in os.walk(root):
        subfolders[:] = [d for d in subfolders if not UNTRACKED.match(d)]
        rel = os.path.relpath(folder, root)
        files.extend(n if rel == "." else os.path.join(rel, n) for n in names)
    return files


def code_words(root, files):
    """Every identifier-like word in the tree's code and scripts."""
    words = set()
    for f in files:
        if not any(f == d or f.startswith(d + "/") for d in CODE_DIRS):
            continue
        if f.endswith((".png", ".md")):
            continue
        try:
            with open(os.path.join(root, f), encoding="utf-8", errors="replace") as fh:
                words.update(re.findall(r"[A-Za-z_][A-Za-z0-9_]*", fh.read()))
        except OSError:
            pass
    return words


# What the builds write, named in the documents beside the sources.
BUILT = {"brickfall.js", "brickfall.wasm", "sw.js", "brickfall"}


def path_exists(root, doc_dir, span, files):
    span = span.rstrip(".,:;")
    folder = span.endswith("/")
    span = span.rstrip("/")
    # <placeholder> and NAME stand for any name.
    pattern = re.sub(r"<[^>]*>|(?<![A-Za-z])[A-Z]{2,}(?![a-z])", "*", span)
    if "/" not in pattern:
        # A bare name is a file or folder somewhere in the tree, or a file
        # the build writes.
        if pattern in BUILT:
            return True
        for f in files:
            parts = f.split("/")
            names = parts[:-1] if folder else parts
            if any(fnmatch.fnmatch(n, pattern) or fnmatch.fnmatch(n, pattern + ".in") for n in names):
                return True
        return False
    # A built program is named by its source; a path inside a folder the
    # text is about (app/world.cpp under src/) by its end.
    if any(f.startswith(pattern + ".") or fnmatch.fnmatch(f, "*/" + pattern)
           or fnmatch.fnmatch(f, "*/" + pattern + "/*") for f in files):
        return True
    for base in (doc_dir, ""):
        rel = os.path.normpath(os.path.join(base, pattern))
        if "*" in rel or "?" in rel:
            if any(fnmatch.fnmatch(f, rel) or fnmatch.fnmatch(f, rel + "/*") for f in files):
                return True
        elif os.path.exists(os.path.join(root, rel)):
            return True
    return False


def looks_like_path(token):
    if token.startswith(("application/", "text/", "image/")) or re.fullmatch(r"\.\w+", token):
        return False  # a media type or a bare extension
    return ("/" in token or token.endswith(PATH_EXT)) and re.fullmatch(r"[\w./<>*{}-]+", token)


def contract_from_header(root):
    """The functions src/platform.h declares, by section: 'target' for
    what each target provides, 'core' for what the core gives them."""
    sections = {"target": set(), "core": set()}
    current = None
    with open(os.path.join(root, "src/platform.h"), encoding="utf-8") as fh:
        for line in fh:
            heading = re.match(r"//\s*-+\s*Provided by (each target|the core)", line)
            if heading:
                current = "target" if heading.group(1) == "each target" else "core"
                continue
            decl = re.match(r"^[A-Za-z_][\w:<>*& ]*?[\s*&]([A-Z]\w*)\s*\(", line)
            if current and decl:
                sections[current].add(decl.group(1))
    return sections


def contract_in_docs(text):
    """Names listed after a `<!-- contract: target|core -->` marker, up to
    the next blank line."""
    found = []
    for m in re.finditer(r"<!--\s*contract:\s*(target|core)\s*-->(.*?)(\n\s*\n|$)", text, re.S):
        found.append((m.group(1), set(re.findall(r"`([A-Z]\w*)`", m.group(2)))))
    return found


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")
    files = tracked_files(root)
    words = code_words(root, files)
    contract = contract_from_header(root)
    problems = []
    for doc in (f for f in files if f.endswith(".md")):
        with open(os.path.join(root, doc), encoding="utf-8") as fh:
            text = fh.read()
        doc_dir = os.path.dirname(doc)
        prose = re.sub(r"```.*?```", "", text, flags=re.S)
        for lineno, line in enumerate(prose.splitlines(), 1):
            for span in re.findall(r"`([^`]+)`", line):
                first = span.split()[0] if span.split() else ""
                if looks_like_path(first) and not GENERATED.search(first):
                    if not path_exists(root, doc_dir, first, files):
                        problems.append(f"{doc}: `{span}`: no such file or folder")
                    continue
                name = re.fullmatch(r"([A-Za-z_]\w*)(\(\))?", span)
                if name and name.group(1) not in NOT_CODE and name.group(1) not in words:
                    problems.append(f"{doc}: `{span}`: no such name in the code")
        for section, names in contract_in_docs(text):
            if names != contract[section]:
                missing = sorted(contract[section] - names)
                extra = sorted(names - contract[section])
                problems.append(f"{doc}: the contract's '{section}' list differs from src/platform.h"
                                f" (missing: {', '.join(missing) or 'none'};"
                                f" not declared: {', '.join(extra) or 'none'})")
    for p in problems:
        print(p)
    if not contract["target"] or not contract["core"]:
        print("src/platform.h: no 'Provided by each target' or 'Provided by the core' section found")
        return 1
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
