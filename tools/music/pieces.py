"""The six music tracks, written as scores. Every piece is one loop: its last bar leads back into its first."""
from score import Piece, DRUM_CH

KICK, SNARE, HAT, OPEN_HAT, CRASH, RIDE = 36, 38, 42, 46, 49, 51
TOM_LO, TOM_MID, TOM_HI, FLOOR = 45, 47, 50, 41


def anthem():
    """A stirring anthem: trumpets over full strings, horns, tuba, timpani and a march snare."""
    p = Piece("anthem", 0.62, 4,
              "C G Am F C F G G  C G Am F F G C C  F G Em Am F G C G")
    p.instrument(0, 56, 110, 64, 60)   # trumpet: the tune
    p.instrument(1, 48, 92, 40, 70)    # strings: held chords
    p.instrument(2, 60, 86, 88, 70)    # horns: the inner voices
    p.instrument(3, 58, 96, 64, 40)    # tuba: the bass
    p.instrument(4, 47, 96, 70, 50)    # timpani
    p.instrument(5, 48, 78, 90, 70)    # strings again, doubling the tune an octave down
    p.instrument(DRUM_CH, 0, 84, 64, 40)
    tune = """
        G4:1 C5:1.5 D5:.5 E5:1 | D5:2 B4:1 G4:1 | C5:1 E5:1.5 D5:.5 C5:1 | A4:2 C5:1 F5:1 |
        G5:1.5 F5:.5 E5:1 C5:1 | F5:1 A5:1 G5:1 F5:1 | E5:1 D5:1.5 C5:.5 D5:1 | D5:3 r:1 |
        G4:1 C5:1.5 D5:.5 E5:1 | D5:2 G5:2 | E5:1.5 D5:.5 C5:1 E5:1 | F5:3 E5:.5 D5:.5 |
        C5:1 A4:1 C5:1 F5:1 | D5:1.5 E5:.5 D5:1 B4:1 | C5:4 | r:2 G4:1 G4:1 |
        A4:1.5 C5:.5 F5:2 | G5:1.5 F5:.5 D5:2 | E5:1 G5:1 B5:1.5 A5:.5 | A5:3 E5:1 |
        F5:1 E5:1 D5:1 C5:1 | D5:2 B4:1 D5:1 | C5:1 E5:1 G5:1 C6:1 | B5:2 G5:1 D5:1
    """
    p.melody(tune, 0, 100)
    p.melody(tune, 5, 70, transpose=-12)
    p.pad(1, 55, 62)
    p.pattern(2, 60, [0, None, 1, None, 2, None, 1, None], 58, step=0.5, gate=0.8)
    p.pattern(3, 36, ["R", None, None, None, "F", None, None, None], 90, step=0.5, gate=0.95)
    p.pattern(4, 40, ["R", None, None, None, "F", None, None, None], 86, step=0.5, gate=0.5)
    march = {SNARE: "x..o..o.x.o.x..o", KICK: "x.......x.......", HAT: "..o...o...o...o."}
    p.drums(range(p.bars), march, vel=84)
    p.drums([0, 8, 16], {CRASH: "x..............."}, vel=96)
    p.drums([23], {SNARE: "x.x.x.x.xxxxxxxx"}, vel=80)
    return p


def battle1():
    """A driving battle theme: galloping strings, brass calls, war drums."""
    p = Piece("battle1", 0.40, 4,
              "Am F G E  Am F G E  Dm Am F E  Dm Am F E  Am F G E  Am F G E  F G Am Am  F G E E")
    p.instrument(0, 61, 112, 64, 50)   # brass section: the calls
    p.instrument(1, 48, 96, 50, 50)    # strings: the gallop
    p.instrument(2, 48, 80, 80, 60)    # high strings: held chords
    p.instrument(3, 43, 100, 64, 40)   # contrabass
    p.instrument(4, 47, 100, 64, 40)   # timpani
    p.instrument(DRUM_CH, 0, 96, 64, 30)
    a = """
        A4:1.5 C5:.5 E5:1 A5:1 | G5:.5 F5:.5 E5:.5 F5:.5 C5:2 | D5:1.5 G5:.5 B4:1 D5:1 | E5:1 G#5:1 B5:1 G#5:1 |
        A5:1.5 G5:.5 E5:1 C5:1 | F5:1 A5:1 C6:1 A5:1 | B5:1.5 A5:.5 G5:1 D5:1 | E5:3 r:1 |
    """
    b = """
        D5:2 F5:1 A5:1 | E5:2 C5:1 A4:1 | F5:1 E5:.5 D5:.5 C5:1 A4:1 | B4:2 G#4:2 |
        D5:1 E5:.5 F5:.5 A5:1 D6:1 | C6:1.5 B5:.5 A5:2 | A5:1 G5:.5 F5:.5 E5:1 C5:1 | B4:1 D5:1 E5:1 G#5:1 |
    """
    c = """
        C6:2 A5:2 | B5:2 D6:2 | C6:1 B5:1 A5:1 E5:1 | A5:4 |
        F5:1 A5:1 C6:1 F6:1 | D6:1.5 C6:.5 B5:1 G5:1 | G#5:2 B5:2 | E5:2 r:2
    """
    p.melody(a + b + a + c, 0, 100, transpose=-12)
    p.melody(a, 0, 80, start_bar=16)  # the return of the call, doubled an octave up
    gallop = ["R", "R", "O", "R"] * 4
    p.pattern(1, 45, gallop, 70, step=0.25, gate=0.6)
    p.pad(2, 64, 56)
    p.pattern(3, 33, ["R", None, "R", None, "R", None, "R", "R"], 96, step=0.5, gate=0.7)
    p.pattern(4, 40, ["R", None, None, None, None, None, "R", "R"], 90, step=0.5, gate=0.4)
    war = {KICK: "x...x...x...x.x.", SNARE: "....x.......x...", TOM_LO: "..o.......o...o.", HAT: "o.o.o.o.o.o.o.o."}
    p.drums(range(p.bars), war, vel=96)
    p.drums([0, 8, 16, 24], {CRASH: "x..............."}, vel=110)
    p.drums([7, 15, 23, 31], {TOM_HI: "........x.x.....", TOM_MID: "............x.x.", FLOOR: "..............xx"},
            vel=100)
    return p


def battle2():
    """The second battle: electric and relentless, with a saw lead, power chords and a rock kit."""
    p = Piece("battle2", 0.43, 4,
              "Dm Dm Bb C  Dm Dm Bb C  Gm Bb F A  Gm Bb F A  Dm Dm Bb C  Dm Dm Bb C  Bb C Dm Dm  Bb C A A")
    p.instrument(0, 81, 96, 64, 40)    # saw lead
    p.instrument(1, 29, 92, 40, 30)    # overdriven guitar: power chords
    p.instrument(2, 38, 108, 64, 20)   # synth bass
    p.instrument(3, 50, 72, 90, 60)    # synth strings
    p.instrument(DRUM_CH, 0, 100, 64, 30)
    a = """
        D5:.5 D5:.5 F5:.5 D5:.5 A5:1 G5:.5 F5:.5 | E5:1 D5:1 A4:2 | Bb4:.5 D5:.5 F5:1 Bb5:1 A5:1 | G5:1 E5:1 C5:1 E5:1 |
        D5:.5 D5:.5 F5:.5 D5:.5 A5:1 C6:1 | A5:.5 G5:.5 F5:.5 E5:.5 D5:2 | F5:1 D5:1 Bb5:1.5 A5:.5 | G5:2 E5:1 C5:1 |
    """
    b = """
        G5:1.5 Bb5:.5 D6:2 | D6:1 C6:1 Bb5:1 F5:1 | A5:1.5 G5:.5 F5:1 C5:1 | E5:1 C#5:1 A4:1 C#5:1 |
        D5:1 G5:1 Bb5:1 D6:1 | F6:2 D6:1 Bb5:1 | C6:1 A5:1 F5:1 A5:1 | C#6:2 E6:2 |
    """
    c = """
        F5:2 Bb5:2 | G5:2 C6:2 | A5:1 F5:1 D5:1 F5:1 | A5:2 D6:2 |
        D6:1.5 C6:.5 Bb5:1 F5:1 | E5:1.5 G5:.5 C6:2 | C#6:1 A5:1 E5:1 C#5:1 | A4:2 r:2
    """
    p.melody(a + b + a + c, 0, 92, transpose=-12, legato=0.85)
    chug = ["R", "R", "R", "R", "R", "R", "R", "R"]
    for bar in range(p.bars):
        for i, s in enumerate(chug):
            r = p.root(bar, 38)
            v = 90 if i in (0, 3, 6) else 66
            for q in (r, r + 7, r + 12):
                p.note(bar * 4 + i * 0.5, 0.4, 1, q, v)
    p.pattern(2, 26, ["R", "R", "O", "R", "R", "O", "R", "F"], 100, step=0.5, gate=0.8)
    p.pad(3, 62, 50)
    rock = {KICK: "x.....x.x.......", SNARE: "....x.......x...", HAT: "x.x.x.x.x.x.x.x."}
    p.drums(range(p.bars), rock, vel=100)
    p.drums([0, 8, 16, 24], {CRASH: "x..............."}, vel=112)
    p.drums([15, 31], {SNARE: "........x.x.xxxx", TOM_HI: "........o.o....."}, vel=104)
    return p


def court():
    """A stately court dance in three: harpsichord, flute and oboe over plucked strings."""
    p = Piece("court", 0.54, 3,
              "G D Em C G D G D  G D Em C Am D G G  D A D G Em A D D  G C G D C D G G")
    p.instrument(0, 73, 100, 56, 60)   # flute
    p.instrument(1, 68, 92, 72, 60)    # oboe
    p.instrument(2, 6, 96, 64, 50)     # harpsichord
    p.instrument(3, 45, 96, 50, 50)    # pizzicato bass
    p.instrument(4, 48, 60, 80, 70)    # soft strings
    p.instrument(DRUM_CH, 0, 60, 64, 40)
    a = """
        B4:1 D5:1 G5:1 | F#5:1.5 E5:.5 D5:1 | E5:1 G5:.5 F#5:.5 E5:1 | C5:2 E5:1 |
        D5:.5 C5:.5 B4:1 D5:1 | A4:1 D5:1 F#5:1 | G5:1 F#5:.5 E5:.5 D5:1 | A5:3 |
        B5:1 A5:.5 G5:.5 D5:1 | F#5:1 A5:1 D6:1 | B5:1.5 A5:.5 G5:1 | E5:2 G5:1 |
        C6:1 B5:.5 A5:.5 E5:1 | F#5:1 E5:.5 D5:.5 A5:1 | G5:1 D5:1 B4:1 | G4:3 |
    """
    b = """
        A4:1 D5:1 F#5:1 | E5:1.5 C#5:.5 A4:1 | F#5:1 A5:1 F#5:1 | G5:1 B5:1 G5:1 |
        E5:1 G5:.5 F#5:.5 E5:1 | C#5:1 E5:1 A5:1 | F#5:.5 E5:.5 D5:1 A4:1 | D5:2 C5:1 |
    """
    a2 = """
        B4:1 D5:1 G5:1 | E5:1.5 G5:.5 C6:1 | B5:1 G5:1 D5:1 | F#5:1.5 G5:.5 A5:1 |
        G5:1 E5:1 C5:1 | D5:1 F#5:1 A5:1 | G5:1.5 F#5:.5 G5:1 | D5:3
    """
    p.melody(a, 0, 92, legato=0.85)
    p.melody(b, 1, 92, start_bar=16, legato=0.85)
    p.melody(a2, 0, 92, start_bar=24, legato=0.85)
    p.melody(a2, 1, 64, start_bar=24, transpose=-12, legato=0.85)
    p.pattern(2, 55, [None, None, 0, 1, 2, None], 70, step=0.5, gate=0.8)
    p.pattern(2, 43, ["R", None, None, None, None, None], 76, step=0.5, gate=1.8)
    p.pattern(3, 31, ["R", None, "F", None, "O", None], 84, step=0.5, gate=0.9)
    p.pad(4, 55, 40)
    p.drums(range(p.bars), {75: "x...o...o..."}, vel=60)  # claves on the beat
    return p


def sky():
    """An airy sky theme: slow pads, a harp that ripples, a flute that floats, celesta sparkles."""
    p = Piece("sky", 0.83, 4,
              "Fmaj7 C Dm7 Bbmaj7 F C Bb Bb Gm7 Am7 Bbmaj7 C Dm Bb Gm7 C")
    p.instrument(0, 73, 96, 64, 100)   # flute
    p.instrument(1, 89, 84, 64, 100)   # warm pad
    p.instrument(2, 46, 92, 44, 90)    # harp
    p.instrument(3, 8, 76, 84, 110)    # celesta
    p.instrument(4, 49, 70, 64, 100)   # slow strings
    p.instrument(5, 32, 80, 64, 60)    # acoustic bass, soft
    tune = """
        C5:1 F5:1 A5:2 | G5:3 E5:1 | F5:2 A5:1 C6:1 | D6:3 r:1 |
        C6:1.5 A5:.5 F5:2 | E5:1 G5:1 C6:2 | D6:1 C6:1 Bb5:1 F5:1 | D5:4 |
        Bb5:2 A5:1 G5:1 | C6:2 E5:2 | F5:1 A5:1 D6:2 | E6:2 C6:1 G5:1 |
        F5:2 A5:2 | D6:3 C6:1 | Bb5:2 G5:2 | E5:2 G5:2
    """
    p.melody(tune, 0, 80, legato=0.97, accent=False)
    p.pad(1, 53, 60, count=4)
    p.pad(4, 65, 44)
    p.pattern(2, 53, [0, 1, 2, 3, 4, 3, 2, 1], 62, step=0.5, gate=1.6)
    p.pattern(3, 77, [2, None, None, None, None, None, 1, None], 54, step=0.5, gate=1.2,
              bars=range(8, 16))
    p.pattern(5, 29, ["R", None, None, None, "F", None, None, None], 70, step=0.5, gate=1.9)
    return p


def triumph():
    """A triumphant finale: fanfare brass, soaring strings, timpani and cymbals."""
    p = Piece("triumph", 0.48, 4,
              "D G A D Bm G A A  D G D G Em A D D  G A F#m Bm G A D D  Bb C D D")
    p.instrument(0, 61, 110, 64, 60)   # brass section: the tune
    p.instrument(1, 48, 96, 44, 70)    # strings: the tune an octave up
    p.instrument(2, 60, 90, 84, 70)    # horns: chords
    p.instrument(3, 58, 96, 64, 40)    # tuba
    p.instrument(4, 47, 104, 64, 50)   # timpani
    p.instrument(5, 48, 74, 64, 70)    # strings: running eighths
    p.instrument(DRUM_CH, 0, 88, 64, 50)
    tune = """
        D5:1 F#5:.5 A5:.5 D6:2 | B5:1 G5:1 D5:1 G5:1 | A5:1.5 G5:.5 F#5:1 E5:1 | F#5:2 D5:2 |
        F#5:1 B5:1 D6:1.5 C#6:.5 | B5:1 G5:1 B5:1 D6:1 | C#6:1.5 B5:.5 A5:1 E5:1 | A5:2 C#6:1 E6:1 |
        F#6:2 D6:1 A5:1 | B5:1.5 A5:.5 G5:1 B5:1 | A5:1 F#5:1 D5:1 F#5:1 | G5:1 B5:1 D6:2 |
        E6:1.5 D6:.5 B5:1 G5:1 | A5:1 C#6:1 E6:1 C#6:1 | D6:4 | r:1 A5:1 B5:1 C#6:1 |
        D6:2 B5:2 | C#6:2 A5:2 | A5:1 F#5:1 C#6:2 | B5:1 D6:1 F#6:2 |
        G6:1.5 F#6:.5 E6:1 D6:1 | E6:1 C#6:1 A5:1 C#6:1 | D6:2 A5:2 | F#5:1 A5:1 D6:1 F#6:1 |
        F6:2 D6:1 Bb5:1 | G6:2 E6:1 C6:1 | F#6:4 | D6:2 r:2
    """
    p.melody(tune, 0, 100, transpose=-12)
    p.melody(tune, 1, 76)
    p.pattern(2, 57, [0, None, 1, 2, 0, None, 1, 2], 62, step=0.5, gate=0.9)
    p.pattern(3, 38, ["R", None, "O", None, "F", None, "O", None], 90, step=0.5, gate=0.8)
    p.pattern(4, 38, ["R", None, None, None, "F", None, "R", "R"], 92, step=0.5, gate=0.4)
    p.pattern(5, 62, [0, 1, 2, 3, 4, 3, 2, 1], 50, step=0.5, gate=0.9)
    beat = {KICK: "x.......x.......", SNARE: "....x.......x...", RIDE: "x.x.x.x.x.x.x.x."}
    p.drums(range(p.bars), beat, vel=86)
    p.drums([0, 4, 8, 12, 16, 20, 24, 26], {CRASH: "x..............."}, vel=104)
    p.drums([27], {SNARE: "x.x.x.x.xxxxxxxx", TOM_HI: "............x.x."}, vel=96)
    return p


PIECES = [anthem, battle1, battle2, court, sky, triumph]
