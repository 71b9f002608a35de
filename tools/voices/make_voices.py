#!/usr/bin/env python3
"""Speaks every head's slogan in Mandarin and English with espeak-ng into <assets dir>/SFX/<id>-shout.ogg and
<id>-shout-en.ogg. The texts come from the game's own string table through `trw_strings_dump --json`, without the
pictographs that the game strips from a slogan before it shows it. Each head has a voice of its own (variant,
pitch, speed and a touch of effect), every clip is trimmed of silence, kept under three seconds, centred on zero
and brought to one integrated loudness. Usage: make_voices.py <assets dir> <path of trw_strings_dump>"""
import json
import os
import subprocess
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "audio"))
from loudness import integrated_loudness  # noqa: E402
from oggout import read_wav, write_ogg  # noqa: E402

MAX_SECONDS = 2.9
# Integrated loudness of every voice (LUFS). The music is made at -14.8: at the game's default gains (music 0.7,
# voices 0.9) a voice then lands 3 LU above it.
TARGET_LUFS = -14.0
# Peaks are held under this before encoding; the encoder's error can add a tenth on top.
PEAK = 0.82

# id -> (espeak-ng variant, pitch 0..99, speed in words a minute, effect)
VOICES = {
    "ruvo": ("m3", 28, 140, "hall"),       # the king: deep, unhurried, in a great hall
    "demla": ("m4", 72, 175, None),        # the inventor: high and excited
    "hobrun": ("m2", 42, 150, None),       # the baker: warm
    "corvath": ("croak", 22, 130, "hall"),  # the count: low and rasping, from a crypt
    "ostravin": ("m1", 30, 160, None),     # the captain: gruff
    "fonwi": ("f2", 76, 180, None),        # the DJ: bright and quick
    "murto": ("grandpa", 45, 130, None),   # grandpa: slow and creaky
    "gurno": ("m3", 8, 140, None),         # the strongman: as low as a voice goes
    "ufrid": ("m5", 56, 140, "echo"),      # the wizard: mysterious, echoing
    "kesh": ("m2", 66, 190, "hall"),       # the acrobat: bright and springy, under the big top
    "fasquel": ("f1", 66, 150, None),      # madame: grand and sweet
    "abrix": ("robosoft", 50, 150, "robot"),  # the robot: metallic
    "palik": ("Tweaky", 90, 190, None),    # the clown: squeaky
    "jelko": ("m8", 50, 165, "radio"),     # the astronaut: over the radio
    "wardu": ("m1", 38, 150, "hall"),      # the knight: proud
    "tazmerel": ("m6", 40, 150, None),     # the detective: measured
    "bilzo": ("m5", 24, 155, None),        # the cowboy: drawling low
    "nebrosk": ("m4", 46, 185, "drive"),   # the rocker: gritty
}


def strip_pictographs(s):
    """The game's StripEmoji: drops pictographs, their joiners and presentation marks, then leading blanks."""
    out = []
    for ch in s:
        cp = ord(ch)
        if 0x1F000 <= cp <= 0x1FAFF or cp in (0x200D, 0x2194, 0xFE0F) or 0x2600 <= cp <= 0x27BF:
            continue
        out.append(ch)
    return "".join(out).lstrip()


def speak(text, lang, variant, pitch, speed, work):
    wav = os.path.join(work, "say.wav")
    # Mandarin with Latin letters read as pinyin: the plain "cmn" voice reads the pinyin of its own dictionary as
    # English words ("ben three" for 本)
    voice = ("cmn-latn-pinyin" if lang == "zh" else "en-us") + "+" + variant
    subprocess.run(["espeak-ng", "-v", voice, "-p", str(pitch), "-s", str(speed), "-w", wav, text], check=True)
    audio, rate = read_wav(wav)
    return trim(audio, rate), rate


def trim(x, rate):
    """Cuts the silence before and after the words, and shortens the long pauses that the synthesiser leaves at
    commas and dashes, so that a slogan fits its three seconds without being gabbled."""
    env = np.convolve(np.abs(x), np.ones(int(0.01 * rate)) / (0.01 * rate), mode="same")
    quiet = env <= 0.03 * env.max()
    loud = np.nonzero(~quiet)[0]
    pad = int(0.02 * rate)
    lo, hi = max(0, loud[0] - pad), min(len(x), loud[-1] + pad)
    keep = int(0.09 * rate)
    pieces, i = [], lo
    while i < hi:
        if quiet[i]:
            j = i
            while j < hi and quiet[j]:
                j += 1
            if j - i > 2 * keep:  # keep the pause's two ends, drop its middle
                pieces += [x[i:i + keep], x[j - keep:j]]
            else:
                pieces.append(x[i:j])
            i = j
        else:
            j = i
            while j < hi and not quiet[j]:
                j += 1
            pieces.append(x[i:j])
            i = j
    return np.concatenate(pieces)


def effect(x, rate, kind):
    t = np.arange(len(x)) / rate
    if kind == "robot":  # ring modulation gives the metallic buzz
        return 0.6 * x * np.sin(2 * np.pi * 70 * t) + 0.5 * x
    if kind == "radio":  # a narrow band and a little grit, like a helmet radio
        spectrum = np.fft.rfft(x)
        f = np.fft.rfftfreq(len(x), 1 / rate)
        spectrum[(f < 350) | (f > 3200)] *= 0.05
        return np.tanh(2.5 * np.fft.irfft(spectrum, len(x))) * 0.6
    if kind == "drive":
        return np.tanh(3 * x)
    if kind in ("hall", "echo"):
        delays, gains = ((0.045, 0.083, 0.121), (0.35, 0.25, 0.15)) if kind == "hall" else ((0.18, 0.36), (0.4, 0.2))
        tail = int(max(delays) * rate)
        y = np.concatenate([x, np.zeros(tail)])
        for d, g in zip(delays, gains):
            n = int(d * rate)
            y[n:n + len(x)] += g * x
        return y
    return x


def centred(x, rate):
    """A gentle high pass at 20 Hz: takes away any DC offset (it would thump as the clip starts and stops) and the
    drift under it, which the encoder would otherwise carry into the clip."""
    pole = np.exp(-2 * np.pi * 20 / rate)
    out = np.empty_like(x)
    prev_in = prev_out = 0.0
    for i, v in enumerate(x - np.mean(x)):
        prev_out = v - prev_in + pole * prev_out
        prev_in = v
        out[i] = prev_out
    return out


def level(x, rate):
    x = centred(x, rate)
    # Two rounds: the soft limiting of the peaks takes a little loudness away, which the second round gives back.
    for _ in range(2):
        x = x * (10 ** ((TARGET_LUFS - integrated_loudness(x, rate)) / 20))
        if np.max(np.abs(x)) > PEAK:  # soft limiting keeps every voice equally loud without clipping
            knee = 0.6 * PEAK
            mag = np.abs(x)
            x = np.where(mag > knee, np.sign(x) * (knee + (PEAK - knee) * np.tanh((mag - knee) / (PEAK - knee))), x)
    x = centred(x, rate)  # limiting an uneven waveform shifts it: centre it again
    x *= min(1.0, PEAK / np.max(np.abs(x)))
    fade = int(0.008 * rate)
    x[:fade] *= np.linspace(0, 1, fade)
    x[-fade:] *= np.linspace(1, 0, fade)
    return x


def make_clip(text, lang, voice, work):
    variant, pitch, speed, kind = voice
    for _ in range(4):
        x, rate = speak(text, lang, variant, pitch, speed, work)
        x = effect(x, rate, kind)
        if len(x) / rate <= MAX_SECONDS:
            break
        speed = int(speed * len(x) / rate / (MAX_SECONDS - 0.1)) + 1  # say it faster until it fits
    if len(x) / rate > MAX_SECONDS:
        x = x[:int(MAX_SECONDS * rate)]
    return level(x, rate), rate, speed


def main():
    out = os.path.join(sys.argv[1], "SFX")
    os.makedirs(out, exist_ok=True)
    table = json.loads(subprocess.run([sys.argv[2], "--json"], check=True, capture_output=True).stdout)
    with tempfile.TemporaryDirectory() as work:
        for i, head in enumerate(table["heads"]):
            hid = head["id"]
            voice = VOICES[hid]
            for j, (lang, suffix) in enumerate((("zh", "-shout"), ("en", "-shout-en"))):
                text = strip_pictographs(table[lang][head["sloganKey"]])
                x, rate, speed = make_clip(text, lang, voice, work)
                write_ogg(os.path.join(out, hid + suffix + ".ogg"), x, rate, serial=8000 + 2 * i + j, quality=3)
                print(f"  {hid + suffix:20s} {len(x) / rate:4.2f} s  speed {speed:3d}  {text}")


if __name__ == "__main__":
    main()
