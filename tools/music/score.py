"""A small score language and a Standard MIDI File writer for the music tracks.

A piece is a list of notes (start beat, length in beats, channel, MIDI pitch, velocity) plus the instruments of its
channels. Melodies are written as text ("E5:1.5 D5:.5 r:1"), accompaniments as patterns over a chord progression,
one chord symbol per bar ("Am", "F", "G7", "Bbmaj7", "D/F#").
"""
import random
import re
import struct
import zlib

NOTE_INDEX = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
QUALITY = {
    "": (0, 4, 7), "m": (0, 3, 7), "7": (0, 4, 7, 10), "m7": (0, 3, 7, 10), "maj7": (0, 4, 7, 11),
    "sus2": (0, 2, 7), "sus4": (0, 5, 7), "add9": (0, 4, 7, 14), "dim": (0, 3, 6),
}
DRUM_CH = 9
PPQ = 480


def pitch(name):
    """'C4' is 60, 'F#5' 78, 'Bb3' 58."""
    m = re.fullmatch(r"([A-G])([#b]?)(-?\d)", name)
    if not m:
        raise ValueError("bad note " + name)
    p = NOTE_INDEX[m.group(1)] + {"#": 1, "b": -1, "": 0}[m.group(2)]
    return 12 * (int(m.group(3)) + 1) + p


def chord(symbol):
    """(root pitch class, intervals) of a chord symbol."""
    symbol = symbol.split("/")[0]
    m = re.fullmatch(r"([A-G])([#b]?)(.*)", symbol)
    root = (NOTE_INDEX[m.group(1)] + {"#": 1, "b": -1, "": 0}[m.group(2)]) % 12
    return root, QUALITY[m.group(3)]


class Piece:
    def __init__(self, name, beat_seconds, beats_per_bar, progression):
        """beat_seconds is a whole number of hundredths, so that every bar is a whole number of samples at 44.1
        kHz and the loop point falls exactly on a sample."""
        self.name = name
        self.beat_seconds = beat_seconds
        self.beats = beats_per_bar
        self.chords = progression.split()
        self.notes = []
        self.programs = {}  # channel -> (program, volume, pan, reverb)
        # a little life in the dynamics, the same on every run
        self._rng = random.Random(zlib.crc32(name.encode()))

    @property
    def bars(self):
        return len(self.chords)

    @property
    def length_beats(self):
        return self.bars * self.beats

    def instrument(self, ch, program, volume=100, pan=64, reverb=50):
        self.programs[ch] = (program, volume, pan, reverb)

    def note(self, start, length, ch, p, vel):
        vel = vel + self._rng.randint(-5, 5)
        self.notes.append((start, length, ch, p, max(1, min(127, int(vel)))))

    # -- writing parts
    def melody(self, text, ch, vel=96, start_bar=0, transpose=0, legato=0.92, accent=True):
        """Notes written as NAME:beats, 'r:beats' for a rest; '|' marks bars and is ignored."""
        t = start_bar * self.beats
        bar_start = t
        for tok in text.split() + ["|"]:
            if tok == "|":
                # every bar of a tune must add up to a whole bar, or the parts drift apart
                if abs(t - bar_start - self.beats) > 1e-6 and t != bar_start:
                    raise ValueError(f"{self.name}: bar {int(bar_start / self.beats) + 1} has {t - bar_start} beats")
                bar_start = t
                continue
            name, dur = tok.split(":")
            dur = float(dur)
            if name != "r":
                v = vel + (8 if accent and abs(t % self.beats) < 1e-6 else 0)
                self.note(t, dur * legato, ch, pitch(name) + transpose, v)
            t += dur
        if t > self.length_beats + 1e-6:
            raise ValueError(f"{self.name}: a tune runs past the end of the piece")
        return t

    def chord_tones(self, bar, low, count=None):
        """Pitches of the bar's chord from the lowest one at or above `low` upwards."""
        root, iv = chord(self.chords[bar % self.bars])
        tones = []
        p = low
        while len(tones) < (count or len(iv)):
            if any((p - root - i) % 12 == 0 for i in iv):
                tones.append(p)
            p += 1
        return tones

    def root(self, bar, low):
        root, _ = chord(self.chords[bar % self.bars])
        return low + (root - low) % 12

    def pad(self, ch, low, vel, bars=None, count=None, length=None):
        for b in bars if bars is not None else range(self.bars):
            for p in self.chord_tones(b, low, count):
                self.note(b * self.beats, (length or self.beats) - 0.05, ch, p, vel)

    def pattern(self, ch, low, steps, vel, bars=None, step=0.5, gate=0.9):
        """A repeating figure per bar: steps is a list of chord-tone indices (None for a rest, 'R' the root,
        'F' the fifth above the root, 'O' the octave), one per step."""
        for b in bars if bars is not None else range(self.bars):
            tones = self.chord_tones(b, low, 6)
            r = self.root(b, low)
            for i, s in enumerate(steps):
                if s is None:
                    continue
                if s == "R":
                    p = r
                elif s == "F":
                    p = r + 7
                elif s == "O":
                    p = r + 12
                else:
                    p = tones[s]
                accent = 10 if (i * step) % self.beats == 0 else (4 if (i * step) % 1 == 0 else 0)
                self.note(b * self.beats + i * step, step * gate, ch, p, vel + accent)

    def drums(self, bars, grid, step=0.25, vel=100):
        """grid: {drum note: 'x.x.' string per bar, x loud, o soft, . rest}."""
        for b in bars:
            for drum, line in grid.items():
                for i, c in enumerate(line):
                    if c in "xo":
                        self.note(b * self.beats + i * step, step * 0.9, DRUM_CH, drum,
                                  vel if c == "x" else vel * 0.6)

    # -- output
    def midi(self, repeats):
        """The piece played `repeats` times in a row, as a format-0 Standard MIDI File."""
        events = []
        tempo = round(self.beat_seconds * 1_000_000)
        events.append((0, 0, bytes([0xFF, 0x51, 0x03]) + tempo.to_bytes(3, "big")))
        num = self.beats
        events.append((0, 0, bytes([0xFF, 0x58, 0x04, num, 2, 24, 8])))
        for ch, (prog, vol, pan, rev) in sorted(self.programs.items()):
            if ch != DRUM_CH:
                events.append((0, 1, bytes([0xC0 | ch, prog])))
            events.append((0, 1, bytes([0xB0 | ch, 7, vol])))
            events.append((0, 1, bytes([0xB0 | ch, 10, pan])))
            events.append((0, 1, bytes([0xB0 | ch, 91, rev])))
            events.append((0, 1, bytes([0xB0 | ch, 93, 0])))  # no chorus: its sweep would not repeat per loop
        for r in range(repeats):
            off = r * self.length_beats
            for start, length, ch, p, vel in self.notes:
                on = round((start + off) * PPQ)
                end = max(on + 1, round((start + off + length) * PPQ))
                events.append((on, 3, bytes([0x90 | ch, p, vel])))
                events.append((end, 2, bytes([0x80 | ch, p, 0])))
        total = round(repeats * self.length_beats * PPQ) + 8 * PPQ
        events.append((total, 9, bytes([0xFF, 0x2F, 0x00])))
        events.sort(key=lambda e: (e[0], e[1]))
        data = bytearray()
        last = 0
        for t, _, ev in events:
            data += _varlen(t - last) + ev
            last = t
        return b"MThd" + struct.pack(">IHHH", 6, 0, 1, PPQ) + b"MTrk" + struct.pack(">I", len(data)) + bytes(data)


def _varlen(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append((n & 0x7F) | 0x80)
        n >>= 7
    return bytes(reversed(out))
