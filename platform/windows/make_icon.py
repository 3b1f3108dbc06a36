#!/usr/bin/python3
"""Writes the program's .ico from the desktop's PNG icons, every size in one.

    make_icon.py OUT.ico ICON.png...
"""
import sys

from PIL import Image


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    out, paths = sys.argv[1], sys.argv[2:]
    images = sorted((Image.open(path).convert("RGBA") for path in paths), key=lambda image: image.width)
    largest = images[-1]
    # Pillow draws each size from the image given, here the largest; the
    # smaller ones are the designed PNGs where they exist.
    largest.save(out, format="ICO", sizes=[(image.width, image.height) for image in images],
                 append_images=images[:-1])


if __name__ == "__main__":
    main()
