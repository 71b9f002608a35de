"""Small vector-drawing layer over PIL for the head portraits and the bomb picture.

Everything is described in the coordinates of the final picture (512 x 512 for a portrait) and drawn on a canvas
SUPER times larger, which is then downsampled with a Lanczos filter: that gives clean anti-aliased edges without
an anti-aliasing rasteriser of our own.
"""
import colorsys
import math

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

SUPER = 4
INK = (38, 26, 30, 255)  # outline colour: a warm near-black, softer than pure black


def hsv(h_deg, s, v, a=255):
    r, g, b = colorsys.hsv_to_rgb((h_deg % 360) / 360.0, s, v)
    return (round(r * 255), round(g * 255), round(b * 255), a)


def shade(c, f):
    """Darker (f < 1) or lighter (f > 1, towards white) version of a colour."""
    r, g, b, a = c
    if f <= 1:
        return (round(r * f), round(g * f), round(b * f), a)
    t = min(f - 1, 1)
    return (round(r + (255 - r) * t), round(g + (255 - g) * t), round(b + (255 - b) * t), a)


def with_alpha(c, a):
    return (c[0], c[1], c[2], a)


class Canvas:
    def __init__(self, w, h, scale=SUPER):
        self.w, self.h, self.k = w, h, scale
        self.img = Image.new("RGBA", (w * scale, h * scale), (0, 0, 0, 0))

    # -- coordinate helpers
    def p(self, pts):
        k = self.k
        return [(x * k, y * k) for x, y in pts]

    def box(self, cx, cy, rx, ry):
        k = self.k
        return [(cx - rx) * k, (cy - ry) * k, (cx + rx) * k, (cy + ry) * k]

    def layer(self):
        return Image.new("RGBA", self.img.size, (0, 0, 0, 0))

    def put(self, layer, mask=None):
        if mask is not None:
            a = np.asarray(layer).copy()
            a[..., 3] = (a[..., 3].astype(np.uint16) * np.asarray(mask) // 255).astype(np.uint8)
            layer = Image.fromarray(a, "RGBA")
        self.img = Image.alpha_composite(self.img, layer)

    # -- primitives; outline width is in final-picture pixels
    def ellipse(self, cx, cy, rx, ry, fill, outline=INK, width=3.0, mask=None):
        lay = self.layer()
        d = ImageDraw.Draw(lay)
        if outline is not None and width > 0:
            d.ellipse(self.box(cx, cy, rx, ry), fill=outline)
            w = width
            d.ellipse(self.box(cx, cy, rx - w, ry - w), fill=fill)
        else:
            d.ellipse(self.box(cx, cy, rx, ry), fill=fill)
        self.put(lay, mask)

    def polygon(self, pts, fill, outline=INK, width=3.0, mask=None):
        lay = self.layer()
        d = ImageDraw.Draw(lay)
        pp = self.p(pts)
        d.polygon(pp, fill=fill)
        if outline is not None and width > 0:
            self._polyline(d, pp + [pp[0]], outline, width)
        self.put(lay, mask)

    def _polyline(self, d, pp, colour, width):
        wk = width * self.k
        d.line(pp, fill=colour, width=max(1, round(wk)), joint="curve")
        r = wk / 2
        for x, y in pp:
            d.ellipse([x - r, y - r, x + r, y + r], fill=colour)

    def line(self, pts, colour=INK, width=3.0, mask=None):
        lay = self.layer()
        d = ImageDraw.Draw(lay)
        self._polyline(d, self.p(pts), colour, width)
        self.put(lay, mask)

    def rect(self, x0, y0, x1, y1, fill, outline=INK, width=3.0, radius=0.0):
        lay = self.layer()
        d = ImageDraw.Draw(lay)
        k = self.k
        if outline is not None and width > 0:
            d.rounded_rectangle([x0 * k, y0 * k, x1 * k, y1 * k], radius * k, fill=outline)
            w = width
            d.rounded_rectangle([(x0 + w) * k, (y0 + w) * k, (x1 - w) * k, (y1 - w) * k],
                                max(0, radius - w) * k, fill=fill)
        else:
            d.rounded_rectangle([x0 * k, y0 * k, x1 * k, y1 * k], radius * k, fill=fill)
        self.put(lay)

    def arc(self, cx, cy, rx, ry, a0, a1, colour=INK, width=3.0):
        """Stroke of an elliptical arc, angles in degrees (0 = right, 90 = down)."""
        n = max(8, int(abs(a1 - a0) / 3))
        pts = [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
                cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]
        self.line(pts, colour, width)

    def mask_ellipse(self, cx, cy, rx, ry):
        m = Image.new("L", self.img.size, 0)
        ImageDraw.Draw(m).ellipse(self.box(cx, cy, rx, ry), fill=255)
        return m

    def mask_polygon(self, pts):
        m = Image.new("L", self.img.size, 0)
        ImageDraw.Draw(m).polygon(self.p(pts), fill=255)
        return m

    def soft(self, draw_fn, blur):
        """Draws with draw_fn on a fresh layer, blurs it by blur final pixels and composites it."""
        lay = self.layer()
        draw_fn(ImageDraw.Draw(lay))
        lay = lay.filter(ImageFilter.GaussianBlur(blur * self.k))
        self.put(lay)

    def paste_array(self, rgba):
        """Composites a full-resolution float RGBA array (values 0..1)."""
        arr = np.clip(rgba * 255 + 0.5, 0, 255).astype(np.uint8)
        self.put(Image.fromarray(arr, "RGBA"))

    def grid(self):
        """Pixel-centre coordinates of the big canvas, in final-picture units."""
        k = self.k
        ys, xs = np.mgrid[0:self.h * k, 0:self.w * k].astype(np.float32)
        return (xs + 0.5) / k, (ys + 0.5) / k

    def result(self):
        return self.img.resize((self.w, self.h), Image.LANCZOS)


def bezier(p0, p1, p2, p3=None, n=24):
    """Points of a quadratic (3 points) or cubic (4 points) Bezier curve."""
    out = []
    for i in range(n + 1):
        t = i / n
        if p3 is None:
            x = (1 - t) ** 2 * p0[0] + 2 * (1 - t) * t * p1[0] + t * t * p2[0]
            y = (1 - t) ** 2 * p0[1] + 2 * (1 - t) * t * p1[1] + t * t * p2[1]
        else:
            x = ((1 - t) ** 3 * p0[0] + 3 * (1 - t) ** 2 * t * p1[0] + 3 * (1 - t) * t * t * p2[0]
                 + t ** 3 * p3[0])
            y = ((1 - t) ** 3 * p0[1] + 3 * (1 - t) ** 2 * t * p1[1] + 3 * (1 - t) * t * t * p2[1]
                 + t ** 3 * p3[1])
        out.append((x, y))
    return out


def star(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts
