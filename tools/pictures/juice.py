"""The game's juice-colour sampling of a head picture, mirrored here so that the generator can check, while it
draws, that every portrait's dominant saturated hue lands where it is meant to be."""
import colorsys

import numpy as np


def _hsv_arrays(rgb):
    r, g, b = rgb[..., 0], rgb[..., 1], rgb[..., 2]
    mx = np.max(rgb, axis=-1)
    mn = np.min(rgb, axis=-1)
    d = mx - mn
    v = mx
    s = np.where(mx > 0, d / np.where(mx > 0, mx, 1), 0)
    dd = np.where(d > 0, d, 1)
    h = np.where(mx == r, ((g - b) / dd) % 6, np.where(mx == g, (b - r) / dd + 2, (r - g) / dd + 4)) / 6.0
    h = np.where(d > 0, h, 0)
    return h, s, v


def sample(img):
    """img: PIL RGBA image. Returns (hue of the best bin's centre in degrees, juice colour as RGB floats)."""
    a = np.asarray(img.convert("RGBA")).astype(np.float64) / 255.0
    a = a[::-1]  # rows counted from the bottom, as the game reads textures
    px = a[0::3, 0::3, :3].reshape(-1, 3)
    h, s, v = _hsv_arrays(px)
    ok = (v >= 0.12) & (s >= 0.15)
    h, s, px = h[ok], s[ok], px[ok]
    if len(h) == 0:
        return None, None
    bins = np.clip((h * 72).astype(int), 0, 71)
    hist = np.bincount(bins, weights=s, minlength=72)
    best = int(np.argmax(hist))
    hc = (best + 0.5) / 72
    dist = np.abs((h - hc) - np.floor((h - hc) + 0.5))
    sel = dist <= 5 / 72
    w = s[sel]
    mean = (px[sel] * w[:, None]).sum(axis=0) / w.sum()
    mh, ms, mv = colorsys.rgb_to_hsv(*mean)
    juice = colorsys.hsv_to_rgb(mh, max(ms, 0.68), max(mv, 0.88))
    return hc * 360.0, juice


def hue_of(rgb):
    return colorsys.rgb_to_hsv(*rgb)[0] * 360.0


def hue_distance(a, b):
    d = abs(a - b) % 360
    return min(d, 360 - d)


if __name__ == "__main__":
    import sys
    from PIL import Image
    for f in sys.argv[1:]:
        hc, juice = sample(Image.open(f))
        print(f, round(hc, 1), round(hue_of(juice), 1), [round(c, 3) for c in juice])
