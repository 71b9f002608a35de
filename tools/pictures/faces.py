"""Face parts shared by the portraits: backdrops, shoulders, the head, eyes, brows, noses, mouths."""
import math

import numpy as np
from PIL import ImageDraw, ImageFilter

from draw import INK, hsv, shade, with_alpha, bezier, star

W = 512
FACE_CX, FACE_CY, FACE_RX, FACE_RY = 256, 272, 118, 136

SKINS = {
    "pale": (250, 224, 206, 255),
    "light": (246, 210, 180, 255),
    "tan": (224, 178, 140, 255),
    "olive": (214, 176, 136, 255),
    "brown": (176, 122, 88, 255),
    "dark": (122, 82, 60, 255),
}


def backdrop(c, hue, style="rays", s_in=0.55, s_out=0.92, v_in=1.0, v_out=0.80):
    """The saturated backdrop that gives each portrait its colour: a radial gradient of one hue, lighter behind
    the face, with a pattern in the same hue so that the hue stays dominant."""
    x, y = c.grid()
    dx, dy = x - 256, y - 250
    r = np.sqrt(dx * dx + dy * dy) / 360.0
    t = np.clip(r, 0, 1)
    s = s_in + (s_out - s_in) * t
    v = v_in + (v_out - v_in) * t
    if style == "rays":
        ang = np.arctan2(dy, dx)
        band = (np.sin(ang * 12) > 0).astype(np.float32)
        v = v * (1 - 0.08 * band)
    elif style == "dots":
        gx = (x % 64) - 32
        gy = ((y + 32 * ((x // 64) % 2)) % 64) - 32
        dot = np.clip(11 - np.sqrt(gx * gx + gy * gy), 0, 1)
        s = s * (1 - 0.35 * dot)
        v = np.minimum(1, v + 0.1 * dot)
    elif style == "stripes":
        band = (np.sin((x - 256) / 512 * math.pi * 10 + 0.0 * y) > 0).astype(np.float32)
        s = s * (1 - 0.25 * band)
    elif style == "checks":
        band = (((x // 48).astype(int) + (y // 48).astype(int)) % 2).astype(np.float32)
        v = v * (1 - 0.10 * band)
    elif style == "waves":
        band = (np.sin(y / 20 + 1.6 * np.sin(x / 40)) > 0.2).astype(np.float32)
        v = v * (1 - 0.08 * band)
    elif style == "burst":
        ang = np.arctan2(dy, dx)
        band = (np.sin(ang * 9) > 0.1).astype(np.float32)
        s = s * (1 - 0.30 * band)
        v = np.minimum(1, v * (1 + 0.05 * band))
    h = np.full_like(s, (hue % 360) / 360.0)
    rgb = _hsv_to_rgb(h, np.clip(s, 0, 1), np.clip(v, 0, 1))
    rgba = np.concatenate([rgb, np.ones_like(s)[..., None]], axis=-1)
    c.paste_array(rgba)


def _hsv_to_rgb(h, s, v):
    i = np.floor(h * 6).astype(int) % 6
    f = h * 6 - np.floor(h * 6)
    p, q, t = v * (1 - s), v * (1 - s * f), v * (1 - s * (1 - f))
    r = np.choose(i, [v, q, p, p, t, v])
    g = np.choose(i, [t, v, v, q, p, p])
    b = np.choose(i, [p, p, t, v, v, q])
    return np.stack([r, g, b], axis=-1)


def sparkles(c, pts, colour=(255, 255, 240, 255)):
    for x, y, r in pts:
        c.polygon(star(x, y, r, r * 0.28, 4, rot=-90), colour, outline=None)


def shoulders(c, colour, y=430, spread=210, outline=INK):
    pts = bezier((256 - spread, 520), (256 - spread, y - 10), (256 - 60, y - 40), n=20) + \
        bezier((256 + 60, y - 40), (256 + spread, y - 10), (256 + spread, 520), n=20)
    c.polygon(pts, colour, outline, 4)


def neck(c, skin):
    c.rect(214, 360, 298, 450, shade(skin, 0.86), INK, 4, radius=10)


def ears(c, skin, y=282):
    for x in (FACE_CX - FACE_RX + 2, FACE_CX + FACE_RX - 2):
        c.ellipse(x, y, 22, 30, skin, INK, 4)
        c.ellipse(x + (4 if x < 256 else -4), y + 2, 10, 16, shade(skin, 0.84), None)


def face(c, skin, rx=FACE_RX, ry=FACE_RY, cy=FACE_CY, jaw=0.0):
    """The face: an egg shape, wider at the cheeks; jaw > 0 squares the chin."""
    pts = []
    for i in range(120):
        a = 2 * math.pi * i / 120
        ca, sa = math.cos(a), math.sin(a)
        # below the cheeks the face narrows towards the chin; jaw keeps it wider
        narrow = (0.16 - 0.14 * jaw) * max(sa, 0.0) ** 2
        pts.append((FACE_CX + rx * ca * (1 - narrow), cy + ry * sa))
    c.polygon(pts, skin, INK, 4.5)
    # soft shade under the jaw and a light spot on the forehead give the face some volume
    fm = c.mask_polygon(pts)
    lay = c.layer()
    d = ImageDraw.Draw(lay)
    d.ellipse(c.box(FACE_CX + 20, cy + ry * 0.85, rx * 1.1, ry * 0.45), fill=with_alpha(shade(skin, 0.8), 40))
    d.ellipse(c.box(FACE_CX - 30, cy - ry * 0.55, rx * 0.45, ry * 0.25), fill=(255, 255, 255, 28))
    lay = lay.filter(ImageFilter.GaussianBlur(10 * c.k))
    c.put(lay, fm)
    return pts


def blush(c, colour=(240, 110, 120, 255), y=318, dx=66, alpha=90):
    c.soft(lambda d: [d.ellipse(c.box(256 + sx * dx, y, 24, 14), fill=with_alpha(colour, alpha))
                      for sx in (-1, 1)], 4)


def eyes(c, style="round", iris=(90, 60, 40, 255), y=262, dx=44, size=1.0, look=(0, 0), lid=None):
    for sx in (-1, 1):
        x = 256 + sx * dx
        if style == "happy":
            c.arc(x, y + 8, 18 * size, 14 * size, 200, 340, INK, 6)
            continue
        if style == "wink" and sx == 1:
            c.arc(x, y + 6, 18 * size, 12 * size, 200, 340, INK, 6)
            continue
        rx, ry = 20 * size, 24 * size
        if style == "narrow":
            ry = 15 * size
        c.ellipse(x, y, rx, ry, (255, 255, 255, 255), INK, 3.5)
        ix, iy = x + look[0] + sx * 0, y + look[1] + 2
        c.ellipse(ix, iy, 12 * size, 13 * size if style != "narrow" else 10 * size, iris, None)
        c.ellipse(ix, iy, 6 * size, 6.5 * size, (20, 14, 16, 255), None)
        c.ellipse(ix - 4 * size, iy - 5 * size, 3.5 * size, 3.5 * size, (255, 255, 255, 255), None)
        if style == "sleepy":
            m = c.mask_ellipse(x, y, rx - 1, ry - 1)
            c.polygon([(x - rx - 3, y - ry - 3), (x + rx + 3, y - ry - 3), (x + rx + 3, y - 1), (x - rx - 3, y - 1)],
                      lid, None, 0, mask=m)
            c.line([(x - rx, y - 1), (x + rx, y - 1)], INK, 3.5)
        if style == "lashes":
            for k in range(3):
                a = math.radians(-150 + k * 25) if sx < 0 else math.radians(-30 - k * 25)
                c.line([(x + rx * 0.9 * math.cos(a), y + ry * 0.9 * math.sin(a)),
                        (x + (rx + 9) * math.cos(a), y + (ry + 9) * math.sin(a))], INK, 3.5)


def brows(c, style="arch", colour=INK, y=222, dx=44, thick=9):
    for sx in (-1, 1):
        x = 256 + sx * dx
        if style == "arch":
            pts = bezier((x - 24, y + 6), (x, y - 10), (x + 24, y + 6), n=12)
        elif style == "angry":
            pts = [(x + 24 * sx, y - 6), (x - 24 * sx, y + 10)]  # outer end high, inner end low
        elif style == "worried":
            pts = [(x + 24 * sx, y + 8), (x - 24 * sx, y - 6)]  # inner end high
        elif style == "raised" and sx > 0:
            pts = bezier((x - 24, y - 4), (x, y - 24), (x + 24, y - 6), n=12)
        elif style == "bushy":
            pts = bezier((x - 28, y + 8), (x, y - 12), (x + 28, y + 8), n=12)
        else:
            pts = [(x - 24, y), (x + 24, y)]
        c.line(pts, colour, thick if style != "bushy" else thick * 1.8)


def nose(c, skin, style="button", y=306):
    if style == "button":
        c.ellipse(256, y, 15, 12, shade(skin, 0.88), INK, 3)
    elif style == "big":
        c.ellipse(256, y, 24, 20, shade(skin, 0.9), INK, 3.5)
        c.ellipse(250, y - 6, 6, 4, (255, 255, 255, 120), None)
    elif style == "long":
        c.polygon([(252, 270), (272, 314), (244, 318)], shade(skin, 0.9), INK, 3)
    elif style == "red":
        c.ellipse(256, y, 24, 22, (232, 36, 40, 255), INK, 3.5)
        c.ellipse(248, y - 8, 7, 6, (255, 255, 255, 200), None)
    elif style == "hook":
        c.line(bezier((256, 276), (276, 304), (258, 318), n=12), INK, 4)


def mouth(c, style="grin", y=344, w=46, teeth=True, colour=(150, 36, 48, 255)):
    if style == "grin":
        pts = bezier((256 - w, y - 6), (256, y + 70), (256 + w, y - 6), n=30)
        c.polygon(pts, colour, INK, 4)
        if teeth:
            m = c.mask_polygon(pts)
            c.polygon([(256 - w, y - 10), (256 + w, y - 10), (256 + w, y + 8), (256 - w, y + 8)],
                      (255, 255, 255, 255), None, 0, mask=m)
        tongue = c.mask_polygon(pts)
        c.ellipse(256, y + 34, w * 0.45, 14, (230, 100, 110, 255), None, mask=tongue)
        c.line(pts + [pts[0]], INK, 4)
    elif style == "smile":
        c.line(bezier((256 - w, y - 4), (256, y + 30), (256 + w, y - 4), n=20), INK, 5.5)
    elif style == "open":
        c.ellipse(256, y + 12, w * 0.45, 24, colour, INK, 4)
        c.ellipse(256, y + 24, w * 0.3, 10, (230, 100, 110, 255), None)
    elif style == "smirk":
        c.line(bezier((256 - w * 0.8, y + 8), (256 + w * 0.2, y + 18), (256 + w, y - 8), n=20), INK, 5.5)
    elif style == "flat":
        c.line([(256 - w * 0.6, y + 8), (256 + w * 0.6, y + 8)], INK, 5.5)
    elif style == "toothy":
        pts = bezier((256 - w, y - 4), (256, y + 56), (256 + w, y - 4), n=30)
        c.polygon(pts, (255, 255, 255, 255), INK, 4)
        for i in range(-2, 3):
            c.line([(256 + i * w * 0.36, y - 4), (256 + i * w * 0.36, y + 40)], (120, 110, 110, 255), 2.5)
        c.line([(256 - w, y + 4), (256 + w, y + 4)], (120, 110, 110, 255), 2.5)
        c.line(pts + [pts[0]], INK, 4)


def moustache(c, colour, y=328, style="walrus"):
    if style == "walrus":
        pts = bezier((200, y + 14), (220, y - 18), (256, y - 8), n=14) + \
            bezier((256, y - 8), (292, y - 18), (312, y + 14), n=14) + \
            bezier((312, y + 14), (256, y + 6), (200, y + 14), n=14)
        c.polygon(pts, colour, INK, 3.5)
    elif style == "curl":
        for sx in (-1, 1):
            pts = bezier((256, y - 4), (256 + sx * 40, y - 14), (256 + sx * 62, y + 4), n=14) + \
                bezier((256 + sx * 62, y + 4), (256 + sx * 72, y - 10), (256 + sx * 60, y - 18), n=8)
            c.line(pts, INK, 4 + 8)
            c.line(pts, colour, 8)
    elif style == "thin":
        for sx in (-1, 1):
            c.line(bezier((256 + sx * 4, y), (256 + sx * 30, y - 8), (256 + sx * 50, y + 2), n=12), colour, 6)


def freckles(c, skin, y=300):
    col = shade(skin, 0.72)
    for sx in (-1, 1):
        for (dx, dy) in ((52, 0), (66, 8), (60, -10), (76, -2), (46, 12)):
            c.ellipse(256 + sx * dx, y + dy, 2.6, 2.6, col, None)


def stubble(c, skin, y0=330):
    col = with_alpha(shade(skin, 0.55), 120)
    fm = c.mask_polygon(bezier((150, y0), (256, y0 + 180), (362, y0), n=30))
    lay = c.layer()
    d = ImageDraw.Draw(lay)
    rng = np.random.default_rng(7)
    for _ in range(260):
        x = rng.uniform(150, 362)
        yy = rng.uniform(y0, y0 + 90)
        r = 1.4 * c.k
        d.ellipse([x * c.k - r, yy * c.k - r, x * c.k + r, yy * c.k + r], fill=col)
    c.put(lay, fm)
