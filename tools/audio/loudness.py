#!/usr/bin/env python3
"""Prints the loudness table of every clip under <assets dir>: integrated loudness (ITU-R BS.1770 K-weighting with
its gates, in LUFS), the loudness at the game's default gains (music 0.7, voices and effects 0.9), the peak, the DC
offset, and the share of the energy above 300 Hz and below 150 Hz. Usage: loudness.py <assets dir> [--markdown]"""
import glob
import os
import subprocess
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from oggout import read_wav  # noqa: E402

DEFAULT_GAIN = {"music": 0.7, "voice": 0.9, "effect": 0.9}


def biquad(x, b, a):
    try:
        from scipy.signal import lfilter
        return lfilter(b, a, x)
    except ImportError:
        pass
    y = np.empty_like(x)
    x1 = x2 = y1 = y2 = 0.0
    b0, b1, b2 = b
    _, a1, a2 = a
    for i, v in enumerate(x):
        out = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, v, y1, out
        y[i] = out
    return y


def k_weighting(rate):
    """The two K-weighting stages of BS.1770 for any sample rate: a high shelf, then a high pass."""
    f0, gain, q = 1681.974450955533, 3.999843853973347, 0.7071752369554196
    k = np.tan(np.pi * f0 / rate)
    vh = 10 ** (gain / 20)
    vb = vh ** 0.4996667741545416
    a0 = 1 + k / q + k * k
    shelf = ((vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0), \
        (1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0)
    f0, q = 38.13547087602444, 0.5003270373238773
    k = np.tan(np.pi * f0 / rate)
    a0 = 1 + k / q + k * k
    highpass = (1.0, -2.0, 1.0), (1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0)
    return shelf, highpass


def integrated_loudness(x, rate):
    channels = x.reshape(len(x), -1).T
    shelf, highpass = k_weighting(rate)
    weighted = [biquad(biquad(c, *shelf), *highpass) for c in channels]
    block, hop = int(0.4 * rate), int(0.1 * rate)
    if len(weighted[0]) < block:  # a clip shorter than one gating block is one block
        block = hop = len(weighted[0])
    powers = []
    for start in range(0, len(weighted[0]) - block + 1, hop):
        powers.append(sum(np.mean(c[start:start + block] ** 2) for c in weighted))
    powers = np.array(powers)
    loud = lambda p: -0.691 + 10 * np.log10(p)  # noqa: E731
    gated = powers[loud(np.maximum(powers, 1e-12)) > -70]
    if len(gated) == 0:
        return float("-inf")
    relative = loud(np.mean(gated)) - 10
    gated = gated[loud(gated) > relative]
    return float(loud(np.mean(gated)))


def band_shares(x, rate):
    mono = x.reshape(len(x), -1).mean(axis=1)
    power = np.abs(np.fft.rfft(mono - mono.mean())) ** 2
    f = np.fft.rfftfreq(len(mono), 1 / rate)
    total = power.sum()
    return power[f > 300].sum() / total, power[f < 150].sum() / total


def kind_of(name):
    if name.startswith("BGM/"):
        return "music"
    if "-shout" in name:
        return "voice"
    return "effect"


def measure(assets):
    rows = []
    with tempfile.TemporaryDirectory() as tmp:
        for path in sorted(glob.glob(os.path.join(assets, "BGM", "*.ogg")) +
                           glob.glob(os.path.join(assets, "SFX", "*.ogg"))):
            name = os.path.relpath(path, assets)[:-4]
            wav = os.path.join(tmp, "clip.wav")
            subprocess.run(["oggdec", "-Q", "-o", wav, path], check=True)
            x, rate = read_wav(wav)
            lufs = integrated_loudness(x, rate)
            kind = kind_of(name)
            above, below = band_shares(x, rate)
            rows.append({"name": name, "kind": kind, "lufs": lufs, "played": lufs + 20 * np.log10(DEFAULT_GAIN[kind]),
                         "peak": float(np.max(np.abs(x))), "dc": float(np.max(np.abs(x.reshape(len(x), -1).mean(0)))),
                         "above300": above, "below150": below})
    return rows


def main():
    rows = measure(sys.argv[1])
    markdown = "--markdown" in sys.argv
    head = ("clip", "LUFS", "at default gain", "peak", "DC", ">300 Hz", "<150 Hz")
    if markdown:
        print("| " + " | ".join(head) + " |")
        print("|" + "---|" * len(head))
    for r in rows:
        cells = (r["name"], f"{r['lufs']:.1f}", f"{r['played']:.1f}", f"{r['peak']:.3f}", f"{r['dc']:+.4f}",
                 f"{100 * r['above300']:.0f} %", f"{100 * r['below150']:.0f} %")
        print(("| " + " | ".join(cells) + " |") if markdown else "  ".join(f"{c:>14s}" for c in cells))
    for kind in ("music", "voice"):
        played = [r["played"] for r in rows if r["kind"] == kind]
        print(f"{kind}: median at default gain {np.median(played):.1f} LUFS, "
              f"{min(played):.1f} to {max(played):.1f}")
    music = np.median([r["played"] for r in rows if r["kind"] == "music"])
    voice = np.median([r["played"] for r in rows if r["kind"] == "voice"])
    print(f"voices over music at the default gains: {voice - music:+.1f} LU")


if __name__ == "__main__":
    main()
