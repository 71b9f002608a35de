#!/usr/bin/env python3
"""Synthesises the two sound effects: SFX/slice.ogg, a short bright swish, and SFX/explosion.ogg, a crack, a blast
and falling debris over a deep boom with a rumbling tail. Usage: make_sfx.py <assets dir>"""
import os
import subprocess
import sys
import tempfile

import numpy as np

from loudness import integrated_loudness
from oggout import read_wav, write_ogg

RATE = 44100
# Integrated loudness of each effect (LUFS): the voices sit at -14 and the music at -14.8 (their generators), so a
# cut's swish stays under the voice that follows it and the explosion stands out without swamping the mix.
SLICE_LUFS = -15.0
EXPLOSION_LUFS = -13.0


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


def to_loudness(x, lufs, peak=0.8):
    """Scales to the integrated loudness, softly limiting the few peaks that would pass `peak`."""
    x = x * 10 ** ((lufs - integrated_loudness(x, RATE)) / 20)
    knee = 0.7 * peak
    mag = np.abs(x)
    return np.where(mag > knee, np.sign(x) * (knee + (peak - knee) * np.tanh((mag - knee) / (peak - knee))), x)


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
    x -= np.mean(x)
    return fade_out(to_loudness(normalise(x, -1.5), SLICE_LUFS), 0.04)


def explosion_sound():
    """A bomb going off as a small speaker can play it: a sharp crack at the start, a mid-range blast that
    roars and closes, debris rattling down over the first second, and under it all the deep thump and a rumbling
    tail for speakers that reach that low. A third or more of the energy lies above 300 Hz."""
    rng = np.random.default_rng(2)
    dur = 2.2
    n = int(dur * RATE)
    t = np.arange(n) / RATE
    attack = np.minimum(t / 0.003, 1)
    # the thump: a sine that falls from 95 to 32 Hz
    f = 32 + 63 * np.exp(-t / 0.12)
    phase = 2 * np.pi * np.cumsum(f) / RATE
    thump = np.sin(phase) * np.exp(-t / 0.4) * attack
    # the crack: broadband noise, bright and very short
    crack = svf_bandpass(rng.standard_normal(n), np.full(n, 2600.0), 0.7) * np.exp(-t / 0.025) * attack
    # the blast: mid-range noise (around 700 Hz, closing towards 350 Hz) that roars and dies away
    blast = svf_bandpass(rng.standard_normal(n), 350 + 650 * np.exp(-t / 0.3), 1.2)
    blast = blast / np.max(np.abs(blast)) * attack * (0.8 * np.exp(-t / 0.22) + 0.2 * np.exp(-t / 0.7))
    # the rumbling tail: noise whose brightness closes from 1.5 kHz down to 120 Hz
    cut = 120 + 1400 * np.exp(-t / 0.2)
    rumble = one_pole_lowpass(one_pole_lowpass(rng.standard_normal(n), cut), cut)
    rumble = rumble / np.max(np.abs(rumble)) * attack * (0.6 * np.exp(-t / 0.3) + 0.4 * np.exp(-t / 1.0))
    # debris: small hard bits falling back, densest early, each a click ringing at its own pitch
    debris = np.zeros(n)
    for _ in range(140):
        start = rng.uniform(0.03, 1.3)
        at = int(start * RATE)
        length = int(0.012 * RATE)
        if at + length >= n:
            continue
        k = np.arange(length) / RATE
        pitch = rng.uniform(900, 4200)
        debris[at:at + length] += (rng.uniform(0.4, 1.0) * np.exp(-start / 0.45) *
                                   np.sin(2 * np.pi * pitch * k) * np.exp(-k / 0.0025))
    x = 0.6 * thump + 1.0 * crack + 2.0 * blast + 0.45 * rumble + 1.2 * debris
    x = np.tanh(1.4 * x)
    x -= np.mean(x)
    return fade_out(to_loudness(normalise(x, -1.0), EXPLOSION_LUFS), 0.3)


def write_with_headroom(path, x, serial, quality, ceiling=0.9):
    """Encodes, then reads the file back: Vorbis can overshoot a sharp attack by a quarter, so a clip whose decoded
    peak passes the ceiling is scaled down by that much and encoded again."""
    write_ogg(path, x, RATE, serial=serial, quality=quality)
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "back.wav")
        subprocess.run(["oggdec", "-Q", "-o", wav, path], check=True)
        peak = float(np.max(np.abs(read_wav(wav)[0])))
    if peak > ceiling:
        write_ogg(path, x * (ceiling / peak), RATE, serial=serial, quality=quality)


def main():
    out = os.path.join(sys.argv[1], "SFX")
    os.makedirs(out, exist_ok=True)
    write_with_headroom(os.path.join(out, "slice.ogg"), slice_sound(), serial=9001, quality=4)
    write_with_headroom(os.path.join(out, "explosion.ogg"), explosion_sound(), serial=9002, quality=6)


if __name__ == "__main__":
    main()
