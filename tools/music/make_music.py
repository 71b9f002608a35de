#!/usr/bin/env python3
"""Renders the six music tracks into <assets dir>/BGM/<name>.ogg.

Each score is written to MIDI, played twice in a row through fluidsynth with Debian's General MIDI soundfont, and
the second pass is cut out exactly: it starts with the reverb tails of the first pass, so the end of the loop runs
seamlessly into its beginning, without a click or a gap. The tracks are then centred on zero and brought to one
integrated loudness.
Usage: make_music.py <assets dir> [work dir]"""
import os
import subprocess
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "audio"))
from loudness import integrated_loudness  # noqa: E402
from oggout import read_wav, write_ogg  # noqa: E402
import pieces  # noqa: E402

RATE = 44100
SOUNDFONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
# Integrated loudness of every track (LUFS): the voices are made at -14, so at the game's default gains (music 0.7,
# voices 0.9) a voice lands 3 LU above the music.
TARGET_LUFS = -14.8
QUALITY = 1


def render(piece, work):
    mid = os.path.join(work, piece.name + ".mid")
    wav = os.path.join(work, piece.name + ".wav")
    with open(mid, "wb") as f:
        f.write(piece.midi(repeats=2))
    subprocess.run(["fluidsynth", "-ni", "-q", "-r", str(RATE), "-g", "0.6", "-C", "0", "-R", "1",
                    "-o", "synth.cpu-cores=1", "-F", wav, "-T", "wav", SOUNDFONT, mid],
                   check=True, stdout=subprocess.DEVNULL)
    audio, rate = read_wav(wav)
    assert rate == RATE
    loop = round(piece.length_beats * piece.beat_seconds * RATE)
    seg = audio[loop:2 * loop]
    assert len(seg) == loop, f"{piece.name}: render too short"
    return seg


def level(seg):
    seg = seg - np.mean(seg, axis=0)  # centred: a soundfont sample can leave a DC offset in a whole track
    seg = seg * (10 ** ((TARGET_LUFS - integrated_loudness(seg, RATE)) / 20))
    # a gentle limiter for the few peaks that would clip at the common loudness
    peak = np.max(np.abs(seg))
    if peak > 0.89:
        knee = 0.7
        mag = np.abs(seg)
        over = mag > knee
        seg = np.where(over, np.sign(seg) * (knee + (1 - knee) * np.tanh((mag - knee) / (1 - knee))), seg) * 0.97
    return seg


def main():
    out = os.path.join(sys.argv[1], "BGM")
    os.makedirs(out, exist_ok=True)
    work = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="trw-music-")
    os.makedirs(work, exist_ok=True)
    for i, make in enumerate(pieces.PIECES):
        piece = make()
        seg = level(render(piece, work))
        jump = np.max(np.abs(seg[0] - seg[-1]))
        step = np.percentile(np.abs(np.diff(seg, axis=0)), 99.9)
        path = os.path.join(out, piece.name + ".ogg")
        write_ogg(path, seg, RATE, serial=7100 + i, quality=QUALITY)
        print(f"  {piece.name:8s} {len(seg) / RATE:5.1f} s  {integrated_loudness(seg, RATE):6.1f} LUFS"
              f"  peak {np.max(np.abs(seg)):.3f}  seam jump {jump:.4f} (99.9% step {step:.4f})"
              f"  {os.path.getsize(path) // 1024} KiB")


if __name__ == "__main__":
    main()
