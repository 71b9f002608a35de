"""The eighteen head portraits. Each is an original cartoon character, the one its slogan names (a king, a baker, a
count of the night, a ship's captain, a DJ, a grandpa, a strongman, a wizard, an acrobat, a grand lady, a robot, a
clown, an astronaut, a knight, a detective, a cowboy, a rocker and a mad inventor), told apart by headwear, hair
and costume, with one saturated colour of its own (HUE, in degrees) that the game samples for the juice of its
cut."""
import math

from draw import Canvas, INK, hsv, shade, bezier, star
from faces import (SKINS, backdrop, sparkles, shoulders, neck, ears, face, blush, eyes, brows, nose, mouth,
                   moustache, freckles, stubble)

# Intended dominant hue of every head, spread around the colour wheel in steps of 20 degrees.
HUE = {
    "ruvo": 280, "demla": 20, "hobrun": 60, "corvath": 0, "ostravin": 200, "fonwi": 320,
    "murto": 80, "gurno": 160, "ufrid": 240, "kesh": 120, "fasquel": 300, "abrix": 180,
    "palik": 340, "jelko": 260, "wardu": 220, "tazmerel": 140, "bilzo": 40, "nebrosk": 100,
}

WHITE = (255, 255, 255, 255)
GOLD = (250, 196, 48, 255)
STEEL = (176, 184, 196, 255)
CHARCOAL = (26, 26, 30, 255)


def base(c, skin, costume, *, ears_on=True, jaw=0.0):
    shoulders(c, costume)
    neck(c, skin)
    if ears_on:
        ears(c, skin)
    face(c, skin, jaw=jaw)


def ruvo():
    h = HUE["ruvo"]
    c = Canvas(512, 512)
    backdrop(c, h, "rays")
    # a golden glow behind the king sets the rare head apart at a glance
    c.soft(lambda d: d.ellipse(c.box(256, 230, 220, 220), fill=(255, 226, 120, 150)), 30)
    sparkles(c, [(70, 90, 20), (450, 120, 16), (60, 400, 14), (460, 380, 22), (120, 40, 10), (400, 40, 12)])
    skin = SKINS["light"]
    robe = hsv(h, 0.85, 0.62)
    shoulders(c, robe)
    # ermine collar: white fur with black tails
    c.polygon(bezier((120, 520), (150, 420), (256, 430), n=16) + bezier((256, 430), (362, 420), (392, 520), n=16),
              WHITE, INK, 4)
    for x, y in ((170, 470), (220, 455), (292, 455), (342, 470), (256, 490)):
        c.polygon([(x, y - 10), (x + 6, y + 8), (x - 6, y + 8)], INK, None)
    neck(c, skin)
    c.line(bezier((196, 440), (256, 500), (316, 440), n=16), GOLD, 7)  # chain of office
    c.ellipse(256, 482, 20, 20, GOLD, INK, 4)
    c.polygon(star(256, 482, 12, 5, 5), shade(GOLD, 0.8), None)
    hair = (118, 78, 52, 255)
    for sx in (-1, 1):  # curls at the sides
        for k, (dx, dy) in enumerate(((122, 250), (128, 300), (118, 200))):
            c.ellipse(256 + sx * dx, dy, 30, 30, hair, INK, 4)
    ears(c, skin)
    face(c, skin)
    blush(c)
    eyes(c, "wink", iris=(80, 60, 150, 255))
    brows(c, "arch", hair, y=218)
    nose(c, skin, "big")
    mouth(c, "grin", y=352, w=44)
    moustache(c, hair, y=334, style="curl")
    # the crown, gold with three gems
    band_y = 150
    pts = [(150, band_y + 20), (150, 70), (190, 118), (220, 40), (256, 100), (292, 40), (322, 118), (362, 70),
           (362, band_y + 20)]
    c.polygon(pts, GOLD, INK, 5)
    c.polygon([(150, 112), (362, 112), (362, 124), (150, 124)], shade(GOLD, 1.35), None)
    c.rect(142, band_y - 6, 370, band_y + 28, shade(GOLD, 0.88), INK, 5, radius=8)
    for x, col in ((196, (220, 40, 60, 255)), (256, (40, 120, 230, 255)), (316, (30, 170, 90, 255))):
        c.ellipse(x, band_y + 11, 11, 11, col, INK, 3)
        c.ellipse(x - 3, band_y + 7, 3.5, 3.5, WHITE, None)
    for x, y in ((150, 70), (220, 40), (292, 40), (362, 70)):
        c.ellipse(x, y, 10, 10, shade(GOLD, 1.2), INK, 3.5)
    return c


def demla():
    h = HUE["demla"]
    c = Canvas(512, 512)
    backdrop(c, h, "burst", s_in=0.45)
    c.polygon(star(256, 250, 250, 180, 14, rot=-90), hsv(h, 0.35, 1.0), None)
    skin = SKINS["pale"]
    hair = hsv(h, 0.88, 0.92)
    # spiky hair behind the head
    spikes = []
    for i in range(11):
        a = math.radians(-200 + i * 22)
        r = 150 if i % 2 == 0 else 120
        spikes.append((256 + r * 1.15 * math.cos(a), 250 + r * math.sin(a)))
    c.polygon(star(256, 200, 170, 110, 9, rot=-90), hair, INK, 5)
    base(c, skin, WHITE)
    c.polygon([(236, 440), (276, 440), (266, 520), (246, 520)], hsv(h, 0.9, 0.75), INK, 3)  # tie
    # front fringe of spikes
    fringe = [(140, 230), (160, 150), (190, 200), (215, 130), (240, 195), (268, 125), (292, 195), (320, 135),
              (338, 200), (366, 150), (374, 232), (330, 190), (256, 176), (182, 190)]
    c.polygon(fringe, hair, INK, 5)
    # goggles pushed up on the forehead
    c.rect(150, 178, 362, 196, (70, 60, 60, 255), INK, 3, radius=6)
    for x in (212, 300):
        c.ellipse(x, 186, 30, 24, (150, 130, 110, 255), INK, 4)
        c.ellipse(x, 186, 21, 16, (190, 230, 240, 255), INK, 3)
        c.ellipse(x - 7, 180, 6, 4, WHITE, None)
    eyes(c, "round", iris=(60, 110, 60, 255), size=1.15)
    brows(c, "raised", hair, y=226)
    nose(c, skin, "button")
    mouth(c, "grin", y=348, w=52)
    # soot smudges from the last experiment
    for x, y, rx, ry in ((186, 330, 16, 9), (330, 318, 12, 7), (300, 208, 10, 5)):
        c.ellipse(x, y, rx, ry, (90, 80, 80, 150), None)
    return c


def fonwi():
    h = HUE["fonwi"]
    c = Canvas(512, 512)
    backdrop(c, h, "dots")
    skin = SKINS["light"]
    hair = hsv(h + 6, 0.45, 1.0)  # candy pink, lighter than the backdrop so the pigtails stand out
    for sx in (-1, 1):  # pigtails behind the head
        c.ellipse(256 + sx * 166, 290, 54, 80, hair, INK, 5)
        c.ellipse(256 + sx * 150, 210, 26, 22, (255, 214, 60, 255), INK, 4)
    base(c, skin, (52, 52, 68, 255))
    note = hsv(h, 0.5, 1.0)  # a music note on the T-shirt
    c.ellipse(236, 492, 14, 10, note, None)
    c.ellipse(286, 482, 14, 10, note, None)
    c.polygon([(246, 492), (251, 492), (251, 452), (246, 452)], note, None)
    c.polygon([(296, 482), (301, 482), (301, 442), (296, 442)], note, None)
    c.polygon([(246, 452), (301, 442), (301, 454), (246, 464)], note, None)
    # fringe
    c.polygon(bezier((134, 270), (110, 120), (256, 116), n=20) + bezier((256, 116), (402, 120), (378, 270), n=20) +
              [(350, 200), (320, 220), (300, 188), (256, 214), (212, 188), (190, 222), (162, 200)],
              hair, INK, 5)
    for sx in (-1, 1):  # bows
        x = 256 + sx * 150
        c.polygon([(x, 210), (x - 30, 190), (x - 30, 232)], (255, 214, 60, 255), INK, 3.5)
        c.polygon([(x, 210), (x + 30, 190), (x + 30, 232)], (255, 214, 60, 255), INK, 3.5)
        c.ellipse(x, 210, 9, 9, (255, 190, 40, 255), INK, 3)
    # DJ headphones over the hair
    c.line(bezier((134, 270), (120, 80), (256, 84), n=16) + bezier((256, 84), (392, 80), (378, 270), n=16)[1:],
           INK, 22)
    c.line(bezier((134, 270), (120, 80), (256, 84), n=16) + bezier((256, 84), (392, 80), (378, 270), n=16)[1:],
           (70, 70, 84, 255), 13)
    for x in (136, 376):
        c.ellipse(x, 284, 34, 46, (60, 60, 72, 255), INK, 5)
        c.ellipse(x, 284, 22, 32, hsv(h, 0.6, 1.0), INK, 3.5)
    eyes(c, "lashes", iris=(70, 140, 200, 255), size=1.2, y=268)
    brows(c, "arch", (120, 60, 80, 255), y=222, thick=6)
    freckles(c, skin, y=306)
    blush(c, y=318, alpha=120)
    nose(c, skin, "button", y=308)
    mouth(c, "grin", y=346, w=44)
    return c


def wardu():
    h = HUE["wardu"]
    c = Canvas(512, 512)
    backdrop(c, h, "rays")
    skin = SKINS["tan"]
    shoulders(c, hsv(h, 0.85, 0.75))
    for sx in (-1, 1):
        c.ellipse(256 + sx * 170, 470, 70, 46, STEEL, INK, 4.5)
    c.polygon(star(256, 490, 26, 11, 4, rot=-90), GOLD, INK, 3)
    # plume, behind the helmet
    plume = hsv(h, 0.85, 0.95)
    c.polygon(bezier((256, 60), (330, -30), (420, 40), n=16) + bezier((420, 40), (340, 30), (280, 90), n=16), plume,
              INK, 4.5)
    # helmet shell around the face
    c.polygon(bezier((118, 420), (90, 60), (256, 56), n=24) + bezier((256, 56), (422, 60), (394, 420), n=24), STEEL,
              INK, 5.5)
    c.ellipse(190, 130, 30, 16, (255, 255, 255, 110), None)
    neck(c, skin)
    face(c, skin, rx=100, ry=120, cy=282, jaw=0.7)
    c.line([(256, 392), (256, 400)], shade(skin, 0.6), 3)  # chin cleft
    # raised visor across the forehead
    c.polygon(bezier((140, 196), (150, 130), (256, 124), n=16) + bezier((256, 124), (362, 130), (372, 196), n=16) +
              bezier((372, 196), (256, 170), (140, 196), n=12), shade(STEEL, 0.9), INK, 5)
    for x in range(190, 330, 22):
        c.line([(x, 152), (x + 10, 152)], INK, 4)
    eyes(c, "round", iris=(50, 70, 150, 255), y=262, dx=40)
    brows(c, "angry", INK, y=228, dx=40, thick=9)
    nose(c, skin, "button", y=304)
    mouth(c, "grin", y=346, w=38)
    return c


def ufrid():
    h = HUE["ufrid"]
    c = Canvas(512, 512)
    backdrop(c, h, "plain", s_in=0.55)
    sparkles(c, [(80, 300, 14), (440, 330, 18), (70, 430, 10), (450, 460, 12)])
    skin = SKINS["pale"]
    robe = hsv(h, 0.85, 0.60)
    base(c, skin, robe)
    beard = (244, 244, 240, 255)
    c.polygon(bezier((146, 290), (150, 520), (256, 520), n=20) + bezier((256, 520), (362, 520), (366, 290), n=20) +
              bezier((366, 290), (330, 336), (256, 336), n=12) + bezier((256, 336), (182, 336), (146, 290), n=12),
              beard, INK, 4.5)
    for x in (210, 256, 302):
        c.line(bezier((x, 380), (x - 10, 430), (x + 4, 480), n=10), (200, 200, 196, 255), 3)
    mouth(c, "smile", y=344, w=26)
    moustache(c, beard, y=330, style="walrus")
    # round spectacles
    for x in (212, 300):
        c.ellipse(x, 264, 30, 30, (220, 240, 255, 90), INK, 4.5)
    c.line([(242, 262), (270, 262)], INK, 4.5)
    eyes(c, "happy", size=0.9)
    brows(c, "bushy", beard, y=222)
    nose(c, skin, "long")
    # the tall pointed hat with a wide brim and stars
    hat = hsv(h, 0.9, 0.78)
    c.polygon([(160, 170), (300, -10), (330, 20), (352, 170)], hat, INK, 5)
    c.ellipse(256, 176, 170, 30, shade(hat, 0.85), INK, 5)
    c.polygon([(170, 150), (346, 150), (350, 172), (166, 172)], GOLD, INK, 3)
    for x, y, r in ((230, 110, 14), (290, 70, 10), (274, 130, 8)):
        c.polygon(star(x, y, r, r * 0.45), (255, 240, 120, 255), INK, 2.5)
    return c


def hobrun():
    h = HUE["hobrun"]
    c = Canvas(512, 512)
    backdrop(c, h, "checks")
    skin = SKINS["dark"]
    shoulders(c, WHITE)
    for y in (470, 500):
        for x in (226, 286):
            c.ellipse(x, y, 7, 7, (210, 210, 210, 255), INK, 2.5)
    c.polygon([(186, 430), (326, 430), (286, 470), (256, 478), (226, 470)], hsv(h, 0.9, 0.75), INK, 4)
    neck(c, skin)
    ears(c, skin)
    face(c, skin)
    eyes(c, "round", iris=(60, 40, 30, 255), size=1.05)
    brows(c, "arch", INK, y=222, thick=8)
    nose(c, skin, "big", y=304)
    mouth(c, "grin", y=350, w=46)
    moustache(c, (50, 36, 32, 255), y=334, style="walrus")
    blush(c, (220, 90, 90, 255), y=320, alpha=70)
    for x, y, rx, ry in ((196, 300, 18, 10), (330, 224, 14, 8), (262, 300, 8, 5)):  # flour dust
        c.ellipse(x, y, rx, ry, (255, 255, 250, 190), None)
    # a fresh loaf over the shoulder
    loaf = [(60, 500), (190, 400)]
    c.line(loaf, INK, 46)
    c.line(loaf, (214, 150, 70, 255), 38)
    for k in range(4):
        x, y = 80 + k * 30, 470 - k * 24
        c.line([(x - 6, y - 12), (x + 10, y + 8)], (170, 100, 40, 255), 5)
    # puffy chef's toque
    for x, y, r in ((176, 110, 56), (256, 80, 66), (336, 110, 56), (216, 60, 44), (296, 60, 44)):
        c.ellipse(x, y, r, r, WHITE, INK, 4.5)
    c.rect(150, 120, 362, 200, WHITE, INK, 5, radius=10)
    for x in (200, 256, 312):
        c.line([(x, 130), (x, 192)], (214, 214, 222, 255), 4)
    return c


def kesh():
    """The acrobat of the big top: swinging from a trapeze, hair tied up high, a sequinned band and a harlequin
    leotard."""
    h = HUE["kesh"]
    c = Canvas(512, 512)
    backdrop(c, h, "burst", s_in=0.45, v_out=0.75)
    # the trapeze he has just let go of: two ropes and the bar, high behind him
    rope = (214, 190, 150, 255)
    for x in (112, 400):
        c.line([(x, -10), (x, 70)], INK, 10)
        c.line([(x, -10), (x, 70)], rope, 5)
    c.rect(96, 62, 416, 80, GOLD, INK, 4, radius=8)
    sparkles(c, [(60, 150, 16), (452, 150, 20), (70, 420, 12), (446, 440, 16), (256, 30, 12)])
    skin = SKINS["olive"]
    hair = (48, 34, 30, 255)
    # the leotard: the head's green in harlequin diamonds, with a gold star on the chest
    suit = hsv(h, 0.8, 0.62)
    shoulders(c, suit)
    diamond = hsv(h, 0.55, 0.9)
    for i, x in enumerate(range(70, 470, 56)):
        y = 470 if i % 2 else 498
        c.polygon([(x, y - 26), (x + 22, y), (x, y + 26), (x - 22, y)], diamond, shade(suit, 0.7), 2.5)
    neck(c, skin)
    c.polygon(star(256, 472, 26, 11, 5), GOLD, INK, 3)
    ears(c, skin)
    # hair tied up in a high bun, the bun held by a ribbon
    c.ellipse(256, 88, 46, 40, hair, INK, 5)
    c.polygon([(226, 112), (206, 96), (214, 128)], hsv(h, 0.85, 0.8), INK, 3)
    c.polygon([(286, 112), (306, 96), (298, 128)], hsv(h, 0.85, 0.8), INK, 3)
    c.ellipse(256, 114, 14, 11, hsv(h, 0.85, 0.8), INK, 3)
    face(c, skin)
    c.polygon(bezier((138, 250), (130, 130), (256, 126), n=20) + bezier((256, 126), (382, 130), (374, 250), n=20) +
              bezier((374, 250), (330, 178), (256, 186), n=12) + bezier((256, 186), (182, 178), (138, 250), n=12),
              hair, INK, 5)
    # a sequinned band across the brow
    band = bezier((142, 214), (256, 188), (370, 214), n=16)
    c.line(band, INK, 16)
    c.line(band, GOLD, 10)
    for x, y in band[2:-2:3]:
        c.ellipse(x, y, 4, 4, WHITE, None)
    eyes(c, "round", iris=(80, 50, 30, 255), y=266, size=1.0, look=(0, -2))
    brows(c, "raised", INK, y=234, thick=8)
    nose(c, skin, "button", y=306)
    blush(c, y=318, alpha=100)
    mouth(c, "grin", y=346, w=48)
    return c


def nebrosk():
    h = HUE["nebrosk"]
    c = Canvas(512, 512)
    backdrop(c, h, "burst", s_in=0.5)
    for x, y, k in ((80, 120, 1.0), (430, 150, -0.8)):  # lightning bolts of the stage show
        c.polygon([(x + 10 * k, y - 60), (x - 26 * k, y + 6), (x - 2 * k, y + 6), (x - 14 * k, y + 60),
                   (x + 28 * k, y - 10), (x + 4 * k, y - 10), (x + 22 * k, y - 60)], (255, 236, 90, 255), INK, 4)
    skin = SKINS["pale"]
    jacket = (40, 38, 44, 255)
    shoulders(c, jacket)
    for x in (120, 160, 352, 392):
        c.polygon(star(x, 470, 9, 4, 4), STEEL, None)
    neck(c, skin)
    ears(c, skin)
    for sx in (-1, 1):
        for k in range(3):
            c.ellipse(256 + sx * 118, 300 + k * 8, 5, 5, (0, 0, 0, 0), STEEL, 3)
    face(c, skin)
    shaved = (214, 200, 196, 255)
    c.polygon(bezier((142, 230), (140, 130), (256, 128), n=16) + bezier((256, 128), (372, 130), (370, 230), n=16) +
              bezier((370, 230), (256, 200), (142, 230), n=12), shaved, INK, 4)
    mohawk = hsv(h, 0.95, 0.88)
    spikes = [(214, 196)]
    for k in range(5):  # five tall spikes on a solid crest, leaning out from the middle
        spikes += [(206 + k * 25 + (k - 2) * 6, 18 + abs(k - 2) * 26), (231 + k * 25 - 12, 118)]
    spikes[-1] = (300, 196)
    c.polygon(spikes, mohawk, INK, 5)
    eyes(c, "narrow", iris=(60, 160, 160, 255))
    brows(c, "angry", INK, y=226, thick=8)
    c.ellipse(320, 216, 4, 4, STEEL, INK, 1.5)  # brow piercing
    nose(c, skin, "long")
    mouth(c, "grin", y=346, w=40)
    return c


def palik():
    h = HUE["palik"]
    c = Canvas(512, 512)
    backdrop(c, h, "stripes", s_in=0.6)
    skin = SKINS["pale"]
    shoulders(c, hsv(h, 0.8, 0.8))
    for k in range(7):  # ruffled collar
        x = 120 + k * 45
        c.ellipse(x, 442, 34, 26, WHITE if k % 2 == 0 else (255, 220, 90, 255), INK, 4)
    neck(c, skin)
    tuft = hsv(h, 0.92, 0.9)
    for sx in (-1, 1):  # curly tufts at the sides of a bald head
        for dx, dy in ((126, 200), (150, 160), (140, 250), (110, 240)):
            c.ellipse(256 + sx * dx, dy, 36, 34, tuft, INK, 4.5)
    ears(c, skin)
    face(c, skin)
    c.ellipse(200, 170, 30, 14, (255, 255, 255, 150), None)  # shine on the bald top
    # face paint: white patches round the eyes and mouth
    for x in (212, 300):
        c.polygon(star(x, 262, 44, 30, 4, rot=-90), WHITE, None)
    c.ellipse(256, 360, 70, 44, WHITE, None)
    eyes(c, "round", iris=(60, 120, 220, 255), size=1.05)
    for x in (212, 300):
        c.line([(x, 296), (x, 306)], INK, 5)
    brows(c, "worried", INK, y=214, thick=8)
    mouth(c, "grin", y=350, w=56, colour=(210, 30, 60, 255))
    nose(c, skin, "red")
    # a tiny hat perched on top
    c.rect(236, 88, 288, 136, (50, 40, 60, 255), INK, 4, radius=4)
    c.ellipse(262, 138, 46, 10, (50, 40, 60, 255), INK, 4)
    c.polygon(star(274, 100, 10, 4, 5), (255, 220, 90, 255), None)
    return c


def corvath():
    h = HUE["corvath"]
    c = Canvas(512, 512)
    backdrop(c, h, "rays", s_in=0.7, v_in=0.85, v_out=0.55)
    c.ellipse(420, 90, 54, 54, (250, 236, 200, 255), None)  # the moon
    for x, y, s in ((90, 110, 1.0), (150, 60, 0.7), (440, 200, 0.8)):  # bats
        c.polygon([(x - 30 * s, y), (x - 14 * s, y - 12 * s), (x - 6 * s, y - 2 * s), (x, y - 10 * s),
                   (x + 6 * s, y - 2 * s), (x + 14 * s, y - 12 * s), (x + 30 * s, y), (x + 12 * s, y + 2 * s),
                   (x, y + 10 * s), (x - 12 * s, y + 2 * s)], CHARCOAL, None)
    skin = (226, 228, 216, 255)
    lining = hsv(h, 0.9, 0.72)
    # the high collar of the cape stands up behind the head, red inside
    for sx in (-1, 1):
        c.polygon([(256 + sx * 40, 420), (256 + sx * 230, 300), (256 + sx * 200, 460), (256 + sx * 60, 470)],
                  lining, INK, 5)
    shoulders(c, CHARCOAL)
    c.polygon([(206, 430), (256, 520), (306, 430)], WHITE, INK, 4)
    c.ellipse(256, 448, 14, 14, hsv(h, 0.9, 0.8), INK, 3.5)
    neck(c, skin)
    for sx in (-1, 1):  # pointed ears
        x = 256 + sx * 116
        c.polygon([(x, 250), (x + sx * 40, 220), (x + sx * 10, 320)], skin, INK, 4)
    face(c, skin, jaw=0.3)
    # slicked black hair with a widow's peak
    c.polygon(bezier((136, 250), (120, 110), (256, 110), n=20) + bezier((256, 110), (392, 110), (376, 250), n=20) +
              [(360, 200), (300, 176), (256, 214), (212, 176), (152, 200)], CHARCOAL, INK, 4)
    c.line(bezier((300, 130), (330, 150), (350, 190), n=10), (80, 80, 96, 255), 4)
    eyes(c, "narrow", iris=(200, 20, 30, 255))
    brows(c, "angry", INK, y=226, thick=8)
    nose(c, skin, "long")
    mouth(c, "smirk", y=350, w=40)
    for x in (236, 268):  # fangs
        c.polygon([(x - 7, 356), (x + 7, 357), (x, 376)], WHITE, INK, 2.5)
    return c


def ostravin():
    h = HUE["ostravin"]
    c = Canvas(512, 512)
    backdrop(c, h, "waves")
    skin = SKINS["tan"]
    coat = (34, 44, 78, 255)
    shoulders(c, coat)
    for sx in (-1, 1):  # epaulettes
        c.ellipse(256 + sx * 168, 452, 44, 18, GOLD, INK, 4)
    for y in (470, 500):
        c.ellipse(226, y, 7, 7, GOLD, INK, 2.5)
        c.ellipse(286, y, 7, 7, GOLD, INK, 2.5)
    neck(c, skin)
    ears(c, skin)
    face(c, skin)
    beard = (238, 238, 236, 255)
    c.polygon(bezier((140, 270), (126, 450), (256, 456), n=20) + bezier((256, 456), (386, 450), (372, 270), n=20) +
              bezier((372, 270), (340, 330), (256, 330), n=12) + bezier((256, 330), (172, 330), (140, 270), n=12),
              beard, INK, 4.5)
    mouth(c, "open", y=346, w=40)
    moustache(c, shade(beard, 0.92), y=330, style="walrus")
    eyes(c, "narrow", iris=(40, 110, 160, 255))
    brows(c, "bushy", beard, y=226)
    nose(c, skin, "big", y=300)
    blush(c, y=300, dx=72)
    # a pipe in the corner of the mouth
    c.line([(290, 356), (344, 380)], (96, 60, 40, 255), 9)
    c.rect(336, 352, 364, 392, (120, 76, 48, 255), INK, 3.5, radius=6)
    for k, (x, y) in enumerate(((356, 334), (370, 306), (358, 280))):
        c.ellipse(x, y, 9 + 3 * k, 7 + 2 * k, (245, 245, 245, 200), None)
    # captain's cap: white crown, dark band with a gold anchor, black peak
    c.ellipse(256, 118, 150, 56, WHITE, INK, 5)
    c.rect(142, 120, 370, 182, coat, INK, 5, radius=10)
    c.polygon(bezier((140, 176), (256, 160), (372, 176), n=14) + bezier((372, 176), (360, 222), (256, 218), n=12) +
              bezier((256, 218), (152, 222), (140, 176), n=12), CHARCOAL, INK, 4.5)
    c.line([(256, 130), (256, 170)], GOLD, 6)
    c.line([(242, 140), (270, 140)], GOLD, 5)
    c.line(bezier((236, 156), (256, 178), (276, 156), n=10), GOLD, 5)
    return c


def murto():
    h = HUE["murto"]
    c = Canvas(512, 512)
    backdrop(c, h, "dots", s_in=0.5)
    skin = SKINS["light"]
    cardigan = hsv(h, 0.75, 0.62)
    shoulders(c, cardigan)
    c.polygon([(206, 430), (256, 500), (306, 430)], WHITE, INK, 4)
    c.polygon([(256, 444), (230, 430), (230, 458)], (180, 40, 50, 255), INK, 3)  # bow tie
    c.polygon([(256, 444), (282, 430), (282, 458)], (180, 40, 50, 255), INK, 3)
    for y in (478, 506):
        c.ellipse(256, y, 7, 7, shade(cardigan, 0.7), INK, 2.5)
    neck(c, skin)
    hair = (236, 236, 240, 255)
    for sx in (-1, 1):  # white tufts above the ears
        for dx, dy, r in ((122, 210, 26), (132, 246, 24), (110, 236, 22)):
            c.ellipse(256 + sx * dx, dy, r, r, hair, INK, 4)
    ears(c, skin)
    face(c, skin)
    c.ellipse(214, 170, 36, 16, (255, 255, 255, 140), None)  # shine on the bald head
    for k in range(3):  # wrinkles on the brow
        c.arc(256, 206 + k * 10, 46 - k * 6, 10, 200, 340, shade(skin, 0.7), 3)
    eyes(c, "happy", size=0.9)
    for x in (212, 300):  # big round glasses
        c.ellipse(x, 266, 34, 32, (220, 240, 255, 80), INK, 5)
    c.line([(246, 262), (266, 262)], INK, 5)
    brows(c, "bushy", hair, y=222)
    nose(c, skin, "big", y=308)
    moustache(c, hair, y=336, style="walrus")
    mouth(c, "smile", y=362, w=28)
    blush(c, y=318, dx=80, alpha=70)
    return c


def gurno():
    h = HUE["gurno"]
    c = Canvas(512, 512)
    backdrop(c, h, "checks")
    skin = SKINS["brown"]
    # huge shoulders and a singlet
    c.polygon(bezier((-10, 520), (0, 380), (200, 380), n=20) + bezier((312, 380), (512, 380), (522, 520), n=20),
              skin, INK, 5)
    singlet = hsv(h, 0.9, 0.7)
    c.polygon([(160, 520), (170, 420), (196, 400), (226, 470), (286, 470), (316, 400), (342, 420), (352, 520)],
              singlet, INK, 4.5)
    c.polygon(star(256, 496, 18, 8, 5), WHITE, None)
    c.rect(196, 350, 316, 450, shade(skin, 0.86), INK, 4, radius=16)  # a thick neck
    ears(c, skin)
    face(c, skin, jaw=1.0)
    # flat-top haircut
    c.polygon([(146, 220), (140, 120), (372, 120), (366, 220), (340, 180), (172, 180)], CHARCOAL, INK, 4.5)
    stubble(c, skin, y0=340)
    eyes(c, "narrow", iris=(60, 40, 30, 255))
    brows(c, "angry", INK, y=226, thick=11)
    nose(c, skin, "big", y=304)
    mouth(c, "toothy", y=350, w=50)
    moustache(c, CHARCOAL, y=334, style="curl")
    return c


def fasquel():
    h = HUE["fasquel"]
    c = Canvas(512, 512)
    backdrop(c, h, "burst", s_in=0.45)
    sparkles(c, [(70, 80, 16), (450, 100, 14), (60, 380, 12), (450, 400, 18)])
    skin = SKINS["pale"]
    hair = hsv(h, 0.8, 0.78)
    # a grand bouffant behind and above the face
    for x, y, r in ((256, 120, 130), (150, 180, 80), (362, 180, 80), (130, 290, 62), (382, 290, 62)):
        c.ellipse(x, y, r, r * 0.9, hair, INK, 5)
    shoulders(c, hsv(h, 0.85, 0.5))
    neck(c, skin)
    for k in range(9):  # pearls
        a = math.radians(20 + k * 17.5)
        c.ellipse(256 - 64 * math.cos(a), 410 + 34 * math.sin(a), 9, 9, (250, 248, 240, 255), INK, 2.5)
    ears(c, skin)
    for x in (138, 374):
        c.ellipse(x, 318, 9, 9, (250, 248, 240, 255), INK, 2.5)
    face(c, skin)
    c.polygon(bezier((150, 210), (200, 130), (300, 150), n=14) + bezier((300, 150), (260, 190), (150, 210), n=10),
              hair, INK, 4)  # a swept fringe
    for x in (212, 300):  # eyeshadow
        c.ellipse(x, 252, 28, 20, (170, 120, 220, 150), None)
    eyes(c, "lashes", iris=(50, 140, 90, 255), size=1.05)
    brows(c, "arch", INK, y=220, thick=6)
    nose(c, skin, "button", y=306)
    # red lips
    c.polygon(bezier((220, 350), (238, 334), (256, 344), n=8) + bezier((256, 344), (274, 334), (292, 350), n=8) +
              bezier((292, 350), (256, 382), (220, 350), n=12), (200, 30, 60, 255), INK, 3.5)
    c.line([(224, 351), (288, 351)], INK, 2.5)
    c.ellipse(316, 330, 4, 4, INK, None)  # beauty mark
    blush(c, alpha=110)
    return c


def abrix():
    h = HUE["abrix"]
    c = Canvas(512, 512)
    backdrop(c, h, "plain", s_in=0.55)
    glow = hsv(h, 0.5, 1.0)
    for pts in (((0, 120), (90, 120), (120, 90), (200, 90)), ((512, 140), (430, 140), (400, 110)),
                ((0, 420), (70, 420), (100, 450), (160, 450)), ((512, 400), (440, 400), (410, 430))):
        c.line(list(pts), glow, 5)
        c.ellipse(pts[-1][0], pts[-1][1], 8, 8, glow, None)
    metal = (190, 198, 208, 255)
    shoulders(c, shade(metal, 0.8))
    for k in range(3):  # neck segments
        c.rect(222, 390 + k * 16, 290, 404 + k * 16, shade(metal, 0.7), INK, 3, radius=4)
    # antenna
    c.line([(256, 120), (256, 60)], INK, 6)
    c.ellipse(256, 52, 16, 16, (255, 60, 60, 255), INK, 4)
    for sx in (-1, 1):  # ear bolts
        c.rect(256 + sx * 130 - 16, 240, 256 + sx * 130 + 16, 320, shade(metal, 0.75), INK, 4, radius=6)
    c.rect(134, 116, 378, 400, metal, INK, 5.5, radius=46)
    c.rect(150, 130, 200, 150, (255, 255, 255, 120), None, 0, radius=8)
    for x, y in ((156, 140), (356, 140), (156, 380), (356, 380)):
        c.ellipse(x, y, 6, 6, shade(metal, 0.8), INK, 2)
    for x in (206, 306):  # glowing eyes
        c.ellipse(x, 240, 40, 40, (40, 44, 52, 255), INK, 5)
        c.ellipse(x, 240, 28, 28, hsv(h, 0.9, 0.95), None)
        c.ellipse(x, 240, 14, 14, (230, 255, 255, 255), None)
    c.ellipse(256, 300, 12, 12, shade(metal, 0.7), INK, 3)
    c.rect(186, 330, 326, 376, (40, 44, 52, 255), INK, 4.5, radius=10)  # grille mouth
    for x in range(202, 320, 18):
        c.line([(x, 338), (x, 368)], hsv(h, 0.9, 0.95), 5)
    return c


def jelko():
    h = HUE["jelko"]
    c = Canvas(512, 512)
    backdrop(c, h, "plain", s_in=0.7, v_in=0.7, v_out=0.42)
    sparkles(c, [(50, 60, 10), (120, 30, 6), (460, 40, 12), (420, 130, 6), (40, 300, 8), (480, 280, 8),
                 (60, 470, 6), (470, 470, 10)])
    c.ellipse(440, 110, 34, 34, (250, 170, 90, 255), INK, 4)  # a ringed planet
    c.arc(440, 110, 60, 14, -20, 200, INK, 8)
    c.arc(440, 110, 60, 14, -20, 200, (255, 230, 180, 255), 4)
    suit = (236, 238, 242, 255)
    shoulders(c, suit)
    c.ellipse(176, 470, 24, 24, hsv(h, 0.85, 0.9), INK, 4)  # mission patch
    c.polygon(star(176, 470, 14, 6), WHITE, None)
    # helmet, visor open, with the face inside
    c.ellipse(256, 260, 196, 196, suit, INK, 6)
    c.ellipse(256, 276, 152, 160, (30, 34, 60, 255), INK, 5)
    skin = SKINS["olive"]
    face(c, skin, rx=112, ry=128, cy=290)
    c.polygon(bezier((150, 250), (150, 160), (256, 160), n=16) + bezier((256, 160), (362, 160), (362, 250), n=16) +
              bezier((362, 250), (256, 200), (150, 250), n=12), (70, 50, 40, 255), INK, 4)  # short hair
    eyes(c, "round", iris=(60, 90, 160, 255), y=276, size=1.1)
    brows(c, "arch", (70, 50, 40, 255), y=238, thick=7)
    nose(c, skin, "button", y=318)
    mouth(c, "grin", y=352, w=42)
    blush(c, y=328)
    c.arc(256, 276, 138, 146, 200, 250, (255, 255, 255, 160), 8)  # glint on the rim of the glass
    for sx in (-1, 1):
        c.rect(256 + sx * 196 - 14, 230, 256 + sx * 196 + 14, 300, shade(suit, 0.8), INK, 4, radius=6)
    return c


def tazmerel():
    h = HUE["tazmerel"]
    c = Canvas(512, 512)
    backdrop(c, h, "plain", s_in=0.5, v_out=0.6)
    for x, y in ((60, 440), (110, 470), (420, 460), (470, 420)):  # footprints of the case
        c.ellipse(x, y, 12, 18, hsv(h, 0.9, 0.45), None)
    skin = SKINS["light"]
    coat = (190, 160, 110, 255)
    shoulders(c, coat)
    for sx in (-1, 1):  # the coat's collar
        c.polygon([(256 + sx * 30, 430), (256 + sx * 120, 420), (256 + sx * 80, 500)], shade(coat, 0.85), INK, 4)
    neck(c, skin)
    ears(c, skin)
    face(c, skin)
    eyes(c, "round", iris=(70, 60, 50, 255), size=0.95)
    brows(c, "raised", (110, 80, 60, 255), y=222, thick=8)
    nose(c, skin, "long")
    moustache(c, (110, 80, 60, 255), y=330, style="thin")
    mouth(c, "open", y=350, w=26)
    # deerstalker: a checked cap with a peak in front and flaps tied on top
    cap = hsv(h, 0.75, 0.62)
    dome = bezier((134, 208), (128, 66), (256, 64), n=20) + bezier((256, 64), (384, 66), (378, 208), n=20)
    c.polygon(dome, cap, INK, 5)
    m = c.mask_polygon(dome)
    for k in range(-6, 7):
        c.line([(256 + k * 30, 40), (256 + k * 30, 220)], shade(cap, 0.72), 5, mask=m)
        c.line([(100, 90 + (k + 6) * 12), (420, 90 + (k + 6) * 12)], shade(cap, 1.25), 2, mask=m)
    c.polygon(dome, (0, 0, 0, 0), INK, 5)
    c.polygon(bezier((150, 196), (256, 180), (362, 196), n=14) + bezier((362, 196), (330, 236), (256, 230), n=12) +
              bezier((256, 230), (182, 236), (150, 196), n=12), shade(cap, 0.8), INK, 4.5)
    c.ellipse(256, 70, 20, 12, shade(cap, 0.8), INK, 3.5)
    # a magnifying glass held to the right eye, which it makes look huge
    c.line([(344, 318), (420, 430)], INK, 20)
    c.line([(344, 318), (420, 430)], (130, 80, 40, 255), 12)
    c.ellipse(300, 262, 58, 58, (0, 0, 0, 0), INK, 14)
    c.ellipse(300, 262, 56, 56, (0, 0, 0, 0), GOLD, 9)
    lens = c.mask_ellipse(300, 262, 47, 47)
    c.ellipse(300, 262, 47, 47, (236, 246, 250, 255), None, mask=lens)
    c.ellipse(300, 266, 32, 34, (255, 255, 255, 255), INK, 4, mask=lens)
    c.ellipse(300, 270, 20, 22, (70, 60, 50, 255), None, mask=lens)
    c.ellipse(300, 270, 10, 11, (20, 14, 16, 255), None, mask=lens)
    c.ellipse(292, 260, 6, 6, WHITE, None, mask=lens)
    c.arc(300, 262, 38, 38, 200, 250, (255, 255, 255, 200), 5)
    return c


def bilzo():
    h = HUE["bilzo"]
    c = Canvas(512, 512)
    backdrop(c, h, "rays", s_in=0.6)
    c.ellipse(256, 470, 200, 60, hsv(h, 0.9, 0.7), None)  # the desert hill
    skin = SKINS["tan"]
    shoulders(c, (240, 236, 226, 255))
    for sx in (-1, 1):  # leather vest
        c.polygon(bezier((256 + sx * 210, 520), (256 + sx * 200, 430), (256 + sx * 80, 420), n=12) +
                  [(256 + sx * 50, 520)], (110, 70, 40, 255), INK, 4)
    c.polygon([(196, 420), (316, 420), (256, 486)], (40, 110, 200, 255), INK, 4)  # neckerchief
    neck(c, skin)
    ears(c, skin)
    face(c, skin, jaw=0.5)
    stubble(c, skin)
    eyes(c, "wink", iris=(60, 100, 60, 255))
    brows(c, "arch", (90, 60, 40, 255), y=222, thick=8)
    nose(c, skin, "big", y=306)
    mouth(c, "grin", y=350, w=48)
    # ten-gallon hat: tall dented crown, brim curled up at both sides
    hat = hsv(h - 6, 0.8, 0.62)
    c.polygon(bezier((60, 170), (80, 230), (256, 210), n=16) + bezier((256, 210), (432, 230), (452, 170), n=16) +
              bezier((452, 170), (420, 200), (256, 176), n=14) + bezier((256, 176), (92, 200), (60, 170), n=14),
              shade(hat, 0.85), INK, 5)
    c.polygon(bezier((160, 196), (140, 60), (220, 40), n=14) + [(256, 70)] +
              bezier((292, 40), (372, 60), (352, 196), n=14), hat, INK, 5)
    c.polygon([(162, 160), (350, 160), (352, 192), (160, 192)], (70, 44, 30, 255), INK, 4)
    c.polygon(star(256, 176, 13, 6), GOLD, INK, 2)
    return c


DRAW = {name: globals()[name] for name in HUE}
