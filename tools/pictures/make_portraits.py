#!/usr/bin/env python3
"""Draws the eighteen head portraits into <out>/Heads/<id>.png (512 x 512 RGBA) and checks that the juice colour
the game will sample from each lands on the head's own hue. Usage: make_portraits.py <assets dir> [contact.png]"""
import os
import sys

from PIL import Image

import heads
import juice

# How far the sampled hue may stray from the intended one (degrees); the asset test uses the same tolerance.
HUE_TOLERANCE = 8.0


def main():
    out = sys.argv[1]
    os.makedirs(os.path.join(out, "Heads"), exist_ok=True)
    pictures = []
    failed = False
    for name, hue in heads.HUE.items():
        img = heads.DRAW[name]().result()
        path = os.path.join(out, "Heads", name + ".png")
        img.save(path, optimize=True)
        _, colour = juice.sample(img)
        got = juice.hue_of(colour)
        ok = juice.hue_distance(got, hue) <= HUE_TOLERANCE
        failed |= not ok
        print(f"  {name:9s} meant {hue:5.1f}  sampled {got:5.1f}  {'ok' if ok else 'OFF'}")
        pictures.append(img)
    if len(sys.argv) > 2:  # a contact sheet to look at the whole cast at once
        sheet = Image.new("RGBA", (6 * 256, 3 * 256), (0, 0, 0, 255))
        for i, img in enumerate(pictures):
            sheet.paste(img.resize((256, 256), Image.LANCZOS), ((i % 6) * 256, (i // 6) * 256))
        sheet.save(sys.argv[2])
    if failed:
        sys.exit("portraits: a sampled hue is off its mark")


if __name__ == "__main__":
    main()
