#!/usr/bin/env python3
"""Synthesises the two sound effects: SFX/slice.ogg, a short bright swish, and SFX/explosion.ogg, a deep boom with
a rumbling tail. Usage: make_sfx.py <assets dir>"""
import os
import sys

import numpy as np

from oggout import write_ogg

RATE = 44100


def svf_bandpass(x, freqs, q):
    """State-variable band-pass filter whose centre frequency follows freqs (one value per sample)."""
    low = band = 0.0
    out = np.empty_like(x)
    damp = 1.0 / q
    f = 2 * np.sin(np.pi * np.minimum(freqs, RATE / 6) / RATE)
    for i in range(len(x)):
        high = x[i] - low - damp * band
        band += f[i] * high
        low += f[i] * band
        out[i] = band
    return out


def one_pole_lowpass(x, cutoffs):
    y = 0.0
    out = np.empty_like(x)
    a = 1 - np.exp(-2 * np.pi * cutoffs / RATE)
    for i in range(len(x)):
        y += a[i] * (x[i] - y)
        out[i] = y
    return out


def normalise(x, peak_db=-1.0):
    return x / np.max(np.abs(x)) * 10 ** (peak_db / 20)


def fade_out(x, seconds):
    n = int(seconds * RATE)
    x[-n:] *= np.linspace(1, 0, n) ** 2
    return x


def slice_sound():
    rng = np.random.default_rng(1)
    dur = 0.32
    n = int(dur * RATE)
    t = np.arange(n) / RATE
    noise = rng.standard_normal(n)
    sweep = 1400 * (6500 / 1400) ** np.clip(t / 0.16, 0, 1)  # the blade's pitch rises through the swing
    swish = svf_bandpass(noise, sweep, 2.5)
    env = np.minimum(t / 0.012, 1) * np.exp(-np.maximum(t - 0.03, 0) / 0.06)
    ring = 0.18 * np.sin(2 * np.pi * 3900 * t) * np.exp(-t / 0.05) * np.minimum(t / 0.004, 1)
    x = swish / np.max(np.abs(swish)) * env + ring
    return fade_out(normalise(x, -1.5), 0.04)


def explosion_sound():
    rng = np.random.default_rng(2)
    dur = 2.2
    n = int(dur * RATE)
    t = np.arange(n) / RATE
    # the thump: a sine that falls from 95 to 32 Hz
    f = 32 + 63 * np.exp(-t / 0.12)
    phase = 2 * np.pi * np.cumsum(f) / RATE
    thump = np.sin(phase) * np.exp(-t / 0.45) * np.minimum(t / 0.004, 1)
    # the blast and its rumbling tail: noise whose brightness closes from 3 kHz down to 150 Hz
    noise = rng.standard_normal(n)
    cut = 150 + 2850 * np.exp(-t / 0.18)
    rumble = one_pole_lowpass(one_pole_lowpass(noise, cut), cut)
    rumble = rumble / np.max(np.abs(rumble)) * (np.minimum(t / 0.006, 1) * (0.75 * np.exp(-t / 0.25) +
                                                                            0.25 * np.exp(-t / 0.9)))
    # crackle of debris in the first half second
    crackle = np.zeros(n)
    for _ in range(60):
        at = int(rng.uniform(0.02, 0.7) * RATE)
        length = int(0.01 * RATE)
        crackle[at:at + length] += rng.standard_normal(length) * np.exp(-np.arange(length) / 80) * \
            np.exp(-at / RATE / 0.3)
    x = 0.9 * thump + 0.8 * rumble + 0.25 * crackle
    x = np.tanh(1.6 * x)
    return fade_out(normalise(x, -1.0), 0.3)


def main():
    out = os.path.join(sys.argv[1], "SFX")
    os.makedirs(out, exist_ok=True)
    write_ogg(os.path.join(out, "slice.ogg"), slice_sound(), RATE, serial=9001, quality=4)
    write_ogg(os.path.join(out, "explosion.ogg"), explosion_sound(), RATE, serial=9002, quality=4)


if __name__ == "__main__":
    main()
