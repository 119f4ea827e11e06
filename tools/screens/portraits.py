"""The ten gallery portraits: a cartoon head and shoulders on a scene that fits the name."""
import random

from screenlib import *
from gallery import *


# ---- shared features -----------------------------------------------------------------------

def face(s, cx, cy, rx, ry, skin, shade, ears=True, shade_from=0.55):
    if ears:
        ellipse(s, cx - rx, cy + 1, 1.6, 2.2, shade)
        ellipse(s, cx + rx, cy + 1, 1.6, 2.2, shade)
    ellipse(s, cx, cy, rx, ry, skin)
    # Shade the right edge of the face.
    for y in range(int(cy - ry), int(cy + ry) + 1):
        for x in range(int(cx + rx * shade_from), int(cx + rx) + 1):
            if ((x - cx) / (rx + 0.01)) ** 2 + ((y - cy) / (ry + 0.01)) ** 2 <= 1.0:
                s.plot(x, y, shade)


def eyes(s, cx, y, gap=4, white=WHITE, pupil=BLACK, look=0):
    for ex in (cx - gap, cx + gap - 1):
        rect(s, ex - 1, y, ex + 1, y + 1, white)
        s.plot(ex + look, y + 1, pupil)
        s.plot(ex + look, y, pupil)


def brows(s, cx, y, gap=4, colour=BLACK, angry=False):
    for side in (-1, 1):
        ex = cx + side * gap - (1 if side > 0 else 0)
        if angry:
            line(s, ex - 2 * side, y - 1, ex + 1 * side, y, colour)
        else:
            line(s, ex - 1, y, ex + 1, y, colour)


def smile(s, cx, y, w=4, colour=RED, depth=1.5):
    for dx in range(-w, w + 1):
        s.plot(cx + dx, y + (1 - (dx / w) ** 2) * depth, colour)


def open_smile(s, cx, y, w=4, teeth=True):
    for dx in range(-w, w + 1):
        depth = (1 - (dx / w) ** 2) * 3
        for dy in range(0, int(round(depth)) + 1):
            s.plot(cx + dx, y + dy, BLACK)
        if teeth and abs(dx) < w:
            s.plot(cx + dx, y, WHITE)
    rect(s, cx - 1, y + 2, cx + 1, y + 2, LRED)


def nose(s, cx, y, colour):
    s.plot(cx, y, colour)
    s.plot(cx, y + 1, colour)
    s.plot(cx + 1, y + 1, colour)


def torso(s, top, colour, width=20, neck=None, neck_width=3):
    if neck is not None:
        rect(s, CX - neck_width, top - 3, CX + neck_width, top + 1, neck)
    polygon(s, [(CX - width + 7, top), (CX + width - 7, top), (CX + width, PY1 + 1),
                (CX - width, PY1 + 1)], colour)


def scatter(s, rows, chars, colours, density, seed, bg=0):
    rnd = random.Random(seed)
    for row in rows:
        for col in range(30, 80):
            if rnd.random() < density:
                s.put(col, row, rnd.choice(chars), rnd.choice(colours), bg)


# ---- P1: the party animal with a beer ---------------------------------------------------------

def p1_background(s):
    s.fill(30, 2, 79, 21, ' ', 7, BLUE)
    scatter(s, range(2, 22), '\u2219\u00b7*', [YELLOW, LMAGENTA, LCYAN, WHITE, LGREEN], 0.10, 1,
            BLUE)
    # A disco ball on its string.
    for r in range(2, 4):
        s.put(40, r, '\u2502', GREY, BLUE)


def p1_portrait(s):
    for y in range(5, 14):
        for x in range(35, 46):
            if ((x - 40) / 4.6) ** 2 + ((y - 9) / 4.6) ** 2 <= 1:
                s.plot(x, y, [WHITE, GREY, LCYAN, DGREY][(x + 2 * y) % 4] if x < 42 else
                       [GREY, DGREY][(x + y) % 2])
    for dx, dy in ((-7, -3), (7, 3), (-7, 4), (6, -4)):
        s.plot(40 + dx, 9 + dy, WHITE)
    torso(s, 31, GREEN, neck=LRED)
    rect(s, CX - 4, 31, CX + 4, 32, LGREEN)
    face(s, CX, 20, 9, 10.5, LRED, RED)
    # Cap worn backwards, hair peeking out.
    ellipse(s, CX, 12, 9.5, 4.5, RED)
    rect(s, CX - 10, 14, CX + 10, 14, LRED)
    rect(s, CX + 6, 13, CX + 13, 15, RED)
    rect(s, CX - 9, 15, CX - 7, 17, BROWN)
    brows(s, CX, 17, colour=BROWN)
    eyes(s, CX, 19)
    nose(s, CX, 22, RED)
    open_smile(s, CX, 25, w=5)
    # The raised beer mug.
    rect(s, CX + 14, 22, CX + 21, 33, YELLOW)
    rect(s, CX + 14, 20, CX + 21, 22, WHITE)
    ellipse(s, CX + 15, 20, 1.5, 1.2, WHITE)
    ring(s, CX + 23, 27, 2.5, 3.5, GREY, 0.6)
    rect(s, CX + 16, 24, CX + 16, 31, WHITE)
    ellipse(s, CX + 17, 35, 3, 2.5, LRED)  # the hand holding it


def p1():
    return gallery('PARTY PETE', 'life of the party', YELLOW, YELLOW,
                   [('Thirst', 11, YELLOW), ('Luck', 7, LGREEN), ('Style', 5, LCYAN)],
                   ['"Cheers, mates!"', 'first round is on me'], p1_background, p1_portrait)


# ---- P2: the dancer with a cocktail ----------------------------------------------------------

def p2_background(s):
    s.fill(30, 2, 79, 21, ' ', 7, MAGENTA)
    scatter(s, range(2, 22), '\u25a0\u2219,\'', [YELLOW, LCYAN, WHITE, LGREEN, LRED], 0.14, 2,
            MAGENTA)


def p2_portrait(s):
    # Long hair behind the head and over the shoulders.
    ellipse(s, CX, 22, 13, 15, YELLOW)
    rect(s, CX - 13, 22, CX + 13, 36, YELLOW)
    torso(s, 32, LMAGENTA, width=19, neck=LRED, neck_width=2)
    polygon(s, [(CX - 4, 32), (CX + 4, 32), (CX, 36)], LRED)  # the neckline
    rect(s, CX - 3, 30, CX + 3, 31, RED)  # the shadow under her chin
    face(s, CX, 21, 8.5, 10, LRED, RED, ears=False, shade_from=0.75)
    # A fringe.
    ellipse(s, CX - 2, 13, 8, 3.5, YELLOW)
    rect(s, CX - 9, 12, CX - 7, 22, YELLOW)
    rect(s, CX + 7, 12, CX + 9, 22, YELLOW)
    # A party hat with a pom-pom.
    polygon(s, [(CX - 5, 11), (CX + 5, 11), (CX + 1, 1), (CX, 1)], LCYAN)
    for y, dx in ((9, -2), (6, 1), (4, -1)):
        s.plot(CX + dx, y, WHITE)
    ellipse(s, CX + 0.5, 2, 1.8, 1.5, WHITE)
    eyes(s, CX, 19, look=1)
    s.plot(CX - 6, 18, BLACK)  # lashes
    s.plot(CX + 5, 18, BLACK)
    line(s, CX - 5, 17, CX - 3, 17, BROWN)
    line(s, CX + 2, 17, CX + 4, 17, BROWN)
    rect(s, CX - 6, 22, CX - 5, 22, LMAGENTA)  # rosy cheeks
    rect(s, CX + 5, 22, CX + 6, 22, LMAGENTA)
    nose(s, CX, 22, RED)
    smile(s, CX, 25, w=3, colour=LMAGENTA, depth=1.5)
    s.plot(CX - 9, 25, YELLOW)
    s.plot(CX - 9, 26, WHITE)  # earring
    # The cocktail, raised.
    polygon(s, [(CX - 22, 20), (CX - 13, 20), (CX - 17.5, 26)], LCYAN)
    rect(s, CX - 18, 26, CX - 17, 31, WHITE)
    rect(s, CX - 20, 31, CX - 15, 31, WHITE)
    ellipse(s, CX - 15, 19, 1.3, 1.3, LRED)
    line(s, CX - 20, 21, CX - 23, 15, YELLOW)
    ellipse(s, CX - 17, 33, 2.5, 2, LRED)


def p2():
    return gallery('DISCO DIANA', 'queen of the dance floor', LMAGENTA, LMAGENTA,
                   [('Thirst', 6, LMAGENTA), ('Luck', 9, LGREEN), ('Style', 12, LCYAN)],
                   ['"Dance first,"', 'drink later!'], p2_background, p2_portrait)


# ---- P3: cool in sunglasses at sunset --------------------------------------------------------

def p3_background(s):
    bands = [(MEDIUM, RED, MAGENTA)] * 3 + [(LIGHT, LRED, RED)] * 3 + \
            [(MEDIUM, LRED, RED)] * 2 + [(LIGHT, YELLOW, RED)] * 2 + \
            [(MEDIUM, YELLOW, BROWN)] * 2 + [(DARK, YELLOW, BROWN)] * 1 + \
            [(LIGHT, LCYAN, CYAN)] * 2 + [(MEDIUM, LBLUE, CYAN)] * 2 + [(LIGHT, CYAN, BLUE)] * 3
    sky(s, bands)


def p3_portrait(s):
    # The setting sun behind him and a palm on the left.
    ellipse(s, CX + 14, 26, 7, 6, YELLOW)
    rect(s, CX + 6, 29, CX + 22, 29, None)
    rect(s, 33, 12, 34, 41, BLACK)
    for dx, dy in ((-4, 1), (-2, -1), (2, -1), (4, 1), (5, 3), (-5, 3)):
        line(s, 33.5, 11, 33.5 + dx, 11 + dy, BLACK)
        line(s, 33.5, 12, 33.5 + dx, 12 + dy, BLACK)
    torso(s, 31, RED, width=20, neck=BROWN)
    polygon(s, [(CX - 5, 31), (CX, 36), (CX + 5, 31)], BROWN)  # open collar
    line(s, CX - 6, 31, CX - 2, 35, WHITE)
    line(s, CX + 6, 31, CX + 2, 35, WHITE)
    for fx, fy in ((CX - 12, 36), (CX + 10, 37), (CX - 7, 40), (CX + 15, 33)):
        ellipse(s, fx, fy, 1.4, 1.2, YELLOW)
        s.plot(fx, fy, WHITE)
    face(s, CX, 20, 9, 10.5, BROWN, RED)
    # Black hair with a quiff.
    ellipse(s, CX, 12, 9.5, 4, BLACK)
    ellipse(s, CX - 2, 9.5, 6, 3, BLACK)
    rect(s, CX - 9, 12, CX - 8, 17, BLACK)
    s.plot(CX - 3, 8, DGREY)
    s.plot(CX - 2, 8, DGREY)
    # Sunglasses.
    rect(s, CX - 8, 18, CX + 8, 18, BLACK)
    rect(s, CX - 7, 19, CX - 2, 21, BLACK)
    rect(s, CX + 2, 19, CX + 7, 21, BLACK)
    s.plot(CX - 6, 19, WHITE)
    s.plot(CX + 3, 19, WHITE)
    nose(s, CX, 23, RED)
    # A half smile and stubble.
    line(s, CX - 3, 26, CX + 3, 26, RED)
    s.plot(CX + 4, 25, RED)
    for x in range(CX - 5, CX + 6, 2):
        s.plot(x, 28, RED)
    # Ice cubes in his glass.
    rect(s, CX - 20, 27, CX - 14, 35, LCYAN)
    rect(s, CX - 19, 29, CX - 18, 30, WHITE)
    rect(s, CX - 16, 31, CX - 15, 32, WHITE)
    ellipse(s, CX - 17, 36, 2.5, 2, BROWN)


def p3():
    return gallery('COOL CARL', 'too cool for school', LCYAN, LCYAN,
                   [('Thirst', 7, LCYAN), ('Luck', 6, LGREEN), ('Style', 11, YELLOW)],
                   ['"Stay cool."', 'ice in every glass'], p3_background, p3_portrait)


# ---- P4: the DJ with headphones --------------------------------------------------------------

def p4_background(s):
    rnd = random.Random(4)
    for col in range(30, 80):
        height = rnd.randint(3, 14) if col % 2 == 0 else 0
        for k in range(height):
            row = 21 - k
            colour = LGREEN if k < 6 else (YELLOW if k < 10 else LRED)
            s.put(col, row, LOWER if k == height - 1 else FULL, colour, 0)


def p4_portrait(s):
    torso(s, 31, CYAN, width=20, neck=BROWN)
    rect(s, CX - 1, 32, CX + 1, 41, LCYAN)  # zip
    # A big round afro.
    ellipse(s, CX, 15, 15, 12, DGREY)
    for x, y in ((CX - 10, 8), (CX + 9, 9), (CX - 4, 5), (CX + 4, 5), (CX - 13, 15),
                 (CX + 13, 16)):
        s.plot(x, y, BLACK)
    face(s, CX, 21, 8.5, 10, BROWN, RED)
    ellipse(s, CX, 13, 8.5, 3, DGREY)
    # Headphones.
    ring(s, CX, 16, 13, 11, RED, 0.18, ymax=17)
    ellipse(s, CX - 11, 22, 2.5, 3.5, LRED)
    ellipse(s, CX + 11, 22, 2.5, 3.5, LRED)
    s.plot(CX - 11, 21, WHITE)
    s.plot(CX + 11, 21, WHITE)
    brows(s, CX, 17)
    eyes(s, CX, 19, look=-1)
    nose(s, CX, 22, RED)
    open_smile(s, CX, 25, w=4)


def p4():
    return gallery('DJ DEE', 'spins records and rounds', LBLUE, LBLUE,
                   [('Thirst', 9, LBLUE), ('Luck', 8, LGREEN), ('Style', 10, LMAGENTA)],
                   ['"Turn it up!"', 'drinks to the beat'], p4_background, p4_portrait)


# ---- HACKER: a hood, glowing glasses and green rain ------------------------------------------

def hacker_background(s):
    rnd = random.Random(7)
    for col in range(30, 80):
        head = rnd.randint(-6, 28)
        length = rnd.randint(4, 14)
        for row in range(2, 22):
            d = head - row
            if 0 <= d < length:
                fg = WHITE if d == 0 else (LGREEN if d < 3 else (GREEN if d < length - 3 else DGREY))
                s.put(col, row, rnd.choice('01'), fg, 0)


def hacker_portrait(s):
    torso(s, 30, DGREY, width=23)
    ellipse(s, CX, 19, 14.5, 16, DGREY)
    ring(s, CX, 19, 14.5, 16, GREY, 0.12)
    ellipse(s, CX, 21, 10.5, 12.5, BLACK)
    face(s, CX, 23.5, 8, 9.5, BROWN, RED, ears=False)
    ellipse(s, CX, 14.5, 9, 3.5, BLACK)  # the hood's shadow over the brow
    # Glasses glowing with code.
    rect(s, CX - 8, 20, CX - 2, 23, BLACK)
    rect(s, CX + 2, 20, CX + 8, 23, BLACK)
    rect(s, CX - 7, 21, CX - 3, 22, LGREEN)
    rect(s, CX + 3, 21, CX + 7, 22, LGREEN)
    line(s, CX - 1, 21, CX + 1, 21, BLACK)
    s.plot(CX - 6, 21, WHITE)
    s.plot(CX + 4, 21, WHITE)
    rect(s, CX - 7, 24, CX - 3, 24, GREEN)  # their glow on his cheeks
    rect(s, CX + 3, 24, CX + 7, 24, GREEN)
    nose(s, CX, 25, RED)
    line(s, CX - 3, 29, CX + 2, 29, RED)
    s.plot(CX + 3, 28, RED)
    # Hoodie strings and the laptop lid.
    line(s, CX - 5, 33, CX - 5, 37, GREY)
    line(s, CX + 5, 33, CX + 5, 37, GREY)
    rect(s, CX - 15, 36, CX + 15, 41, GREY)
    rect(s, CX - 15, 36, CX + 15, 36, WHITE)


def hacker():
    s = gallery('THE HACKER', 'root access to the bar', LGREEN, LGREEN,
                [('Thirst', 8, LGREEN), ('Luck', 4, GREEN), ('Stamina', 12, LGREEN)],
                ['"I\'m in."', 'sudo make me a drink'], hacker_background, hacker_portrait)
    s.text(CX - 1 + 1, 20, '</>', GREEN, GREY)
    return s


# ---- MANIAC: wild hair, wild eyes, lightning -------------------------------------------------

def maniac_background(s):
    s.fill(30, 2, 79, 21, MEDIUM, RED, BLACK)
    scatter(s, range(2, 22), '!\u203c', [YELLOW, WHITE], 0.03, 6)


def bolt(s, x, y, colour):
    polygon(s, [(x, y), (x + 5, y), (x + 2, y + 5), (x + 5, y + 5), (x - 2, y + 14),
                (x + 0.5, y + 7), (x - 2.5, y + 7)], colour)


def maniac_portrait(s):
    bolt(s, 34, 4, YELLOW)
    bolt(s, 71, 12, YELLOW)
    torso(s, 32, MAGENTA, width=20, neck=LRED)
    polygon(s, [(CX - 3, 32), (CX + 3, 32), (CX + 1, 41), (CX - 1, 41)], YELLOW)  # a tie
    # Spiky hair in every direction.
    spikes = [(-14, 4), (-9, -1), (-3, -3), (3, -2), (9, 0), (14, 5), (16, 12), (-16, 12)]
    for dx, dy in spikes:
        polygon(s, [(CX - 6, 13), (CX + 6, 13), (CX + dx, dy + 2)], YELLOW)
    ellipse(s, CX, 13, 11, 6, YELLOW)
    face(s, CX, 21, 9, 10.5, LRED, RED)
    rect(s, CX - 9, 12, CX + 9, 13, YELLOW)
    # Huge eyes looking different ways.
    for ex, look in ((CX - 4, -1), (CX + 4, 1)):
        ellipse(s, ex, 19, 3.3, 3.3, WHITE)
        s.plot(ex + look, 19, BLACK)
        s.plot(ex + look, 20, BLACK)
        s.plot(ex - 2 * look, 17, LRED)
    line(s, CX - 8, 14, CX - 2, 15, BROWN)
    line(s, CX + 2, 16, CX + 8, 14, BROWN)
    # A huge toothy grin.
    for dx in range(-7, 8):
        depth = (1 - (dx / 7.5) ** 2) * 4
        for dy in range(0, int(round(depth)) + 1):
            s.plot(CX + dx, 25 + dy, WHITE if dy < 2 else BLACK)
        if dx % 2 == 0:
            s.plot(CX + dx, 26, GREY)


def maniac():
    return gallery('THE MANIAC', 'one drink from chaos', LRED, YELLOW,
                   [('Thirst', 12, LRED), ('Luck', 3, LGREEN), ('Stamina', 10, YELLOW)],
                   ['"MORE! MORE!"', 'never stops, never sleeps'], maniac_background,
                   maniac_portrait)


# ---- PIRATE: tricorn, eye patch, parrot, the sea ---------------------------------------------

def pirate_background(s):
    bands = [(' ', 7, BLUE)] * 12 + [(MEDIUM, LBLUE, BLUE)] * 2 + [(MEDIUM, LCYAN, BLUE)] * 2 + \
            [(LIGHT, LCYAN, CYAN)] * 2 + [(MEDIUM, BLUE, CYAN)] * 2
    sky(s, bands)
    scatter(s, range(2, 12), '\u00b7*', [WHITE, YELLOW], 0.05, 8, BLUE)
    for col in range(30, 80, 3):
        s.put(col, 14, '~', WHITE, BLUE)


def pirate_portrait(s):
    ellipse(s, 36, 7, 3, 3, YELLOW)  # the moon
    ellipse(s, 37.5, 6, 2.5, 2.5, None)
    torso(s, 31, WHITE, width=21, neck=BROWN)
    for y in range(33, 42, 3):
        rect(s, CX - 21, y, CX + 21, y, RED)
    polygon(s, [(CX - 21, 41), (CX - 14, 31), (CX - 8, 31), (CX - 11, 41)], BLACK)  # coat
    polygon(s, [(CX + 21, 41), (CX + 14, 31), (CX + 8, 31), (CX + 11, 41)], BLACK)
    face(s, CX, 20, 9, 10.5, BROWN, RED)
    # A black beard and moustache.
    polygon(s, [(CX - 9, 24), (CX + 9, 24), (CX + 5, 31), (CX, 33), (CX - 5, 31)], BLACK)
    ellipse(s, CX, 24, 4, 1.5, BLACK)
    smile(s, CX, 26, w=3, colour=LRED, depth=1)
    nose(s, CX, 21, RED)
    # Eye patch and its strap, and one bright eye.
    line(s, CX - 9, 15, CX + 9, 20, BLACK)
    ellipse(s, CX - 4, 19, 2.5, 2, BLACK)
    rect(s, CX + 3, 18, CX + 5, 19, WHITE)
    s.plot(CX + 4, 19, BLACK)
    s.plot(CX + 4, 18, BLACK)
    line(s, CX + 2, 16, CX + 6, 16, BLACK)
    s.plot(CX - 10, 24, YELLOW)  # gold earring
    s.plot(CX - 10, 25, YELLOW)
    # The tricorn with its skull.
    polygon(s, [(CX - 16, 13), (CX + 16, 13), (CX + 10, 4), (CX, 7), (CX - 10, 4)], BLACK)
    line(s, CX - 16, 13, CX + 16, 13, YELLOW)
    ellipse(s, CX, 8, 2.6, 2, WHITE)
    rect(s, CX - 1, 10, CX + 1, 10, WHITE)
    s.plot(CX - 1, 8, BLACK)
    s.plot(CX + 1, 8, BLACK)
    line(s, CX - 3, 11, CX + 3, 13, WHITE)
    line(s, CX + 3, 11, CX - 3, 13, WHITE)
    # A parrot on his shoulder.
    ellipse(s, CX + 17, 26, 3, 5, LRED)
    ellipse(s, CX + 17, 20.5, 2.5, 2.5, LRED)
    polygon(s, [(CX + 18, 25), (CX + 21, 25), (CX + 20, 33)], LBLUE)
    rect(s, CX + 18, 29, CX + 20, 30, YELLOW)
    s.plot(CX + 18, 20, BLACK)
    polygon(s, [(CX + 14, 20), (CX + 15, 22), (CX + 13, 23)], YELLOW)
    line(s, CX + 16, 31, CX + 17, 34, GREY)


def pirate():
    return gallery('THE PIRATE', 'terror of the seven seas', YELLOW, LRED,
                   [('Thirst', 10, LRED), ('Luck', 7, LGREEN), ('Stamina', 9, YELLOW)],
                   ['"Yo ho ho!"', 'and a bottle of rum'], pirate_background, pirate_portrait)


# ---- ORGAN: the organist in front of his pipes -----------------------------------------------

def organ_background(s):
    s.fill(30, 2, 79, 21, ' ', 7, RED)
    for k, col in enumerate(range(31, 79, 3)):
        top = 3 + abs(8 - k) // 2 * 2
        for row in range(top, 22):
            s.put(col, row, FULL, YELLOW if row > top else WHITE, RED)
            s.put(col + 1, row, DARK, BROWN, RED)
        s.put(col, top + 3, LOWER, BLACK, YELLOW)
        s.put(col + 1, top + 3, LOWER, BLACK, BROWN)


def organ_portrait(s):
    torso(s, 31, BLACK, width=21, neck=LRED)
    polygon(s, [(CX - 4, 31), (CX + 4, 31), (CX + 3, 38), (CX, 40), (CX - 3, 38)], WHITE)
    line(s, CX, 32, CX, 38, GREY)
    # A curly white wig.
    for x, y in ((-12, 14), (-13, 19), (-13, 24), (-12, 29), (12, 14), (13, 19), (13, 24),
                 (12, 29), (-8, 9), (0, 8), (8, 9)):
        ellipse(s, CX + x, y, 3.5, 3, WHITE)
        s.plot(CX + x, y + 1, GREY)
    face(s, CX, 20, 8.5, 10, LRED, RED, ears=False)
    ellipse(s, CX, 11, 8, 3, WHITE)
    # Eyes closed in bliss.
    for ex in (CX - 4, CX + 3):
        line(s, ex - 1, 19, ex + 1, 19, BLACK)
        s.plot(ex - 2, 18, BLACK)
        s.plot(ex + 2, 18, BLACK)
    rect(s, CX - 7, 22, CX - 6, 22, LMAGENTA)
    rect(s, CX + 6, 22, CX + 7, 22, LMAGENTA)
    nose(s, CX, 21, RED)
    ellipse(s, CX, 26, 2, 1.5, BLACK)  # singing
    s.plot(CX, 27, LRED)


def organ():
    s = gallery('THE ORGANIST', 'master of the pipes', BROWN, YELLOW,
                [('Thirst', 7, YELLOW), ('Luck', 8, LGREEN), ('Style', 11, BROWN)],
                ['"All the stops out!"', 'plays the whole keyboard'], organ_background,
                organ_portrait)
    for col, row in ((34, 14), (39, 8), (70, 11), (75, 17), (66, 5)):
        s.put(col, row, '\u266b', WHITE, RED)
    return s


# ---- SNORP: a creature from the swamp --------------------------------------------------------

def snorp_background(s):
    bands = [(LIGHT, GREEN, BLACK)] * 4 + [(MEDIUM, GREEN, BLACK)] * 4 + \
            [(LIGHT, LGREEN, GREEN)] * 4 + [(MEDIUM, CYAN, GREEN)] * 4 + [(LIGHT, LCYAN, CYAN)] * 4
    sky(s, bands)
    scatter(s, range(12, 22), 'oO\u00b0', [LCYAN, WHITE], 0.05, 9, CYAN)


def snorp_portrait(s):
    # Stalked eyes.
    for ex, top in ((CX - 6, 5), (CX + 6, 4)):
        line(s, ex, top + 3, CX + (ex - CX) // 2, 14, LGREEN)
        line(s, ex + 1, top + 3, CX + (ex - CX) // 2 + 1, 14, LGREEN)
        ellipse(s, ex, top + 1, 3, 2.6, WHITE)
        rect(s, ex, top + 1, ex + 1, top + 2, BLACK)
    # Little horns.
    polygon(s, [(CX - 12, 12), (CX - 9, 12), (CX - 13, 7)], YELLOW)
    polygon(s, [(CX + 9, 12), (CX + 12, 12), (CX + 13, 7)], YELLOW)
    torso(s, 32, GREEN, width=19)
    ellipse(s, CX, 36, 8, 5, LGREEN)  # a pale belly
    ellipse(s, CX, 22, 13, 11, LGREEN)
    for y in range(12, 34):
        for x in range(CX + 8, CX + 14):
            if ((x - CX) / 13.01) ** 2 + ((y - 22) / 11.01) ** 2 <= 1:
                s.plot(x, y, GREEN)
    for x, y in ((CX - 9, 17), (CX + 5, 14), (CX - 4, 29), (CX + 10, 25)):
        s.plot(x, y, GREEN)  # spots
    # The big snout.
    ellipse(s, CX, 23, 7, 4.5, LMAGENTA)
    ellipse(s, CX - 3, 23, 1.3, 1.5, MAGENTA)
    ellipse(s, CX + 3, 23, 1.3, 1.5, MAGENTA)
    rect(s, CX - 4, 20, CX - 3, 20, WHITE)
    # A wide mouth with one tooth.
    for dx in range(-8, 9):
        s.plot(CX + dx, 29 + (1 - (dx / 8) ** 2) * 1.5, BLACK)
    rect(s, CX + 2, 30, CX + 3, 31, WHITE)
    # A drinking straw.
    line(s, CX + 8, 29, CX + 18, 20, LRED)
    rect(s, CX + 15, 30, CX + 21, 38, LCYAN)
    rect(s, CX + 15, 30, CX + 21, 31, WHITE)


def snorp():
    return gallery('THE SNORP', 'from the swamp of Snorp', LGREEN, LGREEN,
                   [('Thirst', 12, LGREEN), ('Luck', 10, LGREEN), ('Style', 2, LMAGENTA)],
                   ['"Snorp! Snorp!"', 'sniffs out every drink'], snorp_background,
                   snorp_portrait)


# ---- DRUG: the hippie on cloud nine ----------------------------------------------------------

def drug_background(s):
    s.fill(30, 2, 79, 21, ' ', 7, BLACK)


def drug_portrait(s):
    colours = [LMAGENTA, YELLOW, LCYAN, LGREEN, LRED, LBLUE]
    for y in range(PY0, PY1 + 1):
        for x in range(PX0 + 1, PX1 + 2):
            d = (((x - CX) / 1.3) ** 2 + (y - 20) ** 2) ** 0.5
            s.plot(x, y, colours[int(d / 3) % len(colours)])
    # Long hair.
    ellipse(s, CX, 21, 13, 14, BROWN)
    rect(s, CX - 13, 21, CX + 13, 37, BROWN)
    # A tie-dye shirt.
    torso(s, 32, MAGENTA, width=20, neck=YELLOW)
    for k, (x, y) in enumerate(((CX - 12, 36), (CX + 11, 37), (CX - 4, 39), (CX + 5, 34))):
        ring(s, x, y, 3, 2.5, [LCYAN, YELLOW, LGREEN, LRED][k], 0.5)
    # Peace pendant.
    ring(s, CX, 36, 2.5, 2.5, WHITE, 0.5)
    line(s, CX, 34, CX, 38, WHITE)
    face(s, CX, 21, 8.5, 10, YELLOW, BROWN, ears=False)
    # Headband with a flower.
    rect(s, CX - 9, 14, CX + 9, 14, LRED)
    for dx, dy in ((0, -1), (-1, 0), (1, 0), (0, 1)):
        s.plot(CX - 6 + dx, 14 + dy, WHITE)
    s.plot(CX - 6, 14, YELLOW)
    ellipse(s, CX, 11.5, 8, 2.5, BROWN)
    # Round glasses with spirals.
    for ex in (CX - 4, CX + 4):
        ellipse(s, ex, 19.5, 3, 2.5, MAGENTA)
        ring(s, ex, 19.5, 3, 2.5, BLACK, 0.3)
        s.plot(ex, 19, LMAGENTA)
        s.plot(ex + 1, 20, LMAGENTA)
    line(s, CX - 1, 19, CX + 1, 19, BLACK)
    nose(s, CX, 22, BROWN)
    smile(s, CX, 25, w=4, colour=RED, depth=2)
    # A thin beard.
    for x in range(CX - 4, CX + 5, 2):
        s.plot(x, 29, BROWN)
    s.plot(CX, 30, BROWN)


def drug():
    return gallery('THE HIPPIE', 'lives on cloud nine', LMAGENTA, LCYAN,
                   [('Thirst', 8, LMAGENTA), ('Luck', 12, LGREEN), ('Style', 9, YELLOW)],
                   ['"Far out, man."', 'peace, love and juice'], drug_background,
                   drug_portrait)


ALL = {'P1': p1, 'P2': p2, 'P3': p3, 'P4': p4, 'HACKER': hacker, 'MANIAC': maniac,
       'PIRATE': pirate, 'ORGAN': organ, 'SNORP': snorp, 'DRUG': drug}
