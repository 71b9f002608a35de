#!/usr/bin/env python3
"""Draws the bomb picture <out>/Misc/sindle-bomb-pd.png: a black bomb whose front carries a round danger emblem.
The game cuts the emblem out as a medallion: a circle of radius 280 centred 518 pixels from the left and 580 from
the top, so the emblem is drawn to fill exactly that circle. Usage: make_bomb.py <assets dir>"""
import math
import os
import sys

import numpy as np

from draw import Canvas, INK, bezier, star

W, H = 1036, 1160
CX, CY, R = 518, 580, 280  # the medallion the game cuts out

YELLOW = (255, 204, 0, 255)
RED = (214, 28, 36, 255)
BONE = (250, 246, 232, 255)
BLACK = (22, 20, 24, 255)


def body(c):
    # dark backdrop, then the bomb's round body with a soft highlight
    x, y = c.grid()
    r = np.sqrt((x - CX) ** 2 + (y - CY) ** 2)
    bg = np.zeros(x.shape + (4,), np.float32)
    t = np.clip(r / 900, 0, 1)[..., None]
    bg[..., :3] = np.array((0.16, 0.12, 0.20)) * (1 - t) + np.array((0.05, 0.04, 0.07)) * t
    bg[..., 3] = 1
    c.paste_array(bg)
    c.ellipse(CX, CY + 10, 460, 460, (30, 30, 36, 255), INK, 8)
    c.soft(lambda d: d.ellipse(c.box(CX - 230, CY - 250, 130, 90), fill=(255, 255, 255, 70)), 40)
    # the cap and the fuse with its spark
    c.rect(CX - 90, 100, CX + 90, 170, (80, 80, 90, 255), INK, 6, radius=14)
    fuse = bezier((CX + 10, 104), (CX + 60, 10), (CX + 200, 90), (CX + 260, 64), n=30)
    c.line(fuse, INK, 26)
    c.line(fuse, (150, 100, 60, 255), 16)
    sx, sy = fuse[-1]
    c.soft(lambda d: d.ellipse(c.box(sx, sy, 60, 60), fill=(255, 170, 40, 200)), 18)
    c.polygon(star(sx, sy, 44, 14, 8), (255, 236, 120, 255), None)
    c.polygon(star(sx, sy, 24, 9, 8, rot=-70), (255, 255, 255, 255), None)


def bone(c, a, b):
    """A bone from a to b: a thick shaft with two knobs at each end."""
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    n = math.hypot(dx, dy)
    px, py = -dy / n, dx / n  # across the bone
    ux, uy = dx / n, dy / n
    for (x, y), d in ((a, -1), (b, 1)):
        for k in (-1, 1):
            c.ellipse(x + px * 22 * k + ux * 8 * d, y + py * 22 * k + uy * 8 * d, 28, 28, BONE, INK, 7)
    c.line([a, b], INK, 46)
    c.line([a, b], BONE, 32)
    for (x, y), d in ((a, -1), (b, 1)):
        for k in (-1, 1):
            c.ellipse(x + px * 22 * k + ux * 8 * d, y + py * 22 * k + uy * 8 * d, 21, 21, BONE, None)


def emblem(c):
    # hazard ring of yellow and black wedges, a red field, and a skull over crossed bones
    c.ellipse(CX, CY, R + 8, R + 8, BLACK, None)
    m = c.mask_ellipse(CX, CY, R - 8, R - 8)
    wedges = 24
    for i in range(0, wedges, 2):
        a0 = math.radians(i * 360 / wedges + 7)
        a1 = math.radians((i + 1) * 360 / wedges + 7)
        c.polygon([(CX, CY), (CX + 400 * math.cos(a0), CY + 400 * math.sin(a0)),
                   (CX + 400 * math.cos(a1), CY + 400 * math.sin(a1))], YELLOW, None, mask=m)
    c.ellipse(CX, CY, 220, 220, BLACK, None)
    c.ellipse(CX, CY, 206, 206, RED, None)
    c.soft(lambda d: d.ellipse(c.box(CX - 70, CY - 110, 110, 60), fill=(255, 255, 255, 45)), 20)
    bone(c, (CX - 140, CY + 130), (CX + 140, CY - 70))
    bone(c, (CX + 140, CY + 130), (CX - 140, CY - 70))
    # skull
    c.ellipse(CX, CY - 30, 112, 104, BONE, INK, 8)
    c.rect(CX - 64, CY + 30, CX + 64, CY + 112, BONE, INK, 8, radius=22)
    c.ellipse(CX, CY + 10, 102, 56, BONE, None)
    for dx in (-44, 44):
        c.ellipse(CX + dx, CY - 22, 32, 36, BLACK, None)
    c.polygon([(CX, CY + 24), (CX - 16, CY + 54), (CX + 16, CY + 54)], BLACK, None)
    for dx in (-32, -11, 11, 32):
        c.line([(CX + dx, CY + 80), (CX + dx, CY + 110)], INK, 6)
    # the rim of the medallion
    c.ellipse(CX, CY, R, R, (0, 0, 0, 0), INK, 10)


def main():
    out = sys.argv[1]
    os.makedirs(os.path.join(out, "Misc"), exist_ok=True)
    c = Canvas(W, H, scale=2)
    body(c)
    emblem(c)
    c.result().save(os.path.join(out, "Misc", "sindle-bomb-pd.png"), optimize=True)


if __name__ == "__main__":
    main()
