"""The logo and the hall-of-fame backdrop."""
import random

from screenlib import *

# A 5x7 letter set for the titles, drawn for this project.
FONT = {
    'B': ['####.', '#...#', '#...#', '####.', '#...#', '#...#', '####.'],
    'R': ['####.', '#...#', '#...#', '####.', '#.#..', '#..#.', '#...#'],
    'a': ['.....', '.....', '.###.', '....#', '.####', '#...#', '.####'],
    'V': ['#...#', '#...#', '#...#', '#...#', '.#.#.', '.#.#.', '..#..'],
    'I': ['#####', '..#..', '..#..', '..#..', '..#..', '..#..', '#####'],
    'K': ['#...#', '#..#.', '#.#..', '##...', '#.#..', '#..#.', '#...#'],
    'H': ['#...#', '#...#', '#...#', '#####', '#...#', '#...#', '#...#'],
    'A': ['.###.', '#...#', '#...#', '#####', '#...#', '#...#', '#...#'],
    'L': ['#....', '#....', '#....', '#....', '#....', '#....', '#####'],
    'O': ['.###.', '#...#', '#...#', '#...#', '#...#', '#...#', '.###.'],
    'F': ['#####', '#....', '#....', '####.', '#....', '#....', '#....'],
    'M': ['#...#', '##.##', '#.#.#', '#.#.#', '#...#', '#...#', '#...#'],
    'E': ['#####', '#....', '#....', '####.', '#....', '#....', '#####'],
    ' ': ['.....'] * 7,
}


def big_text(s, x0, y0, text, colours, shadow, sx=2, sy=2, gap=2, shadow_dx=1):
    """Letters sx pixels wide and sy tall per font dot; colours per pixel row, top down."""
    for layer in (shadow, None):
        x = x0
        for letter in text:
            for fy, row in enumerate(FONT[letter]):
                for fx, dot in enumerate(row):
                    if dot != '#':
                        continue
                    for dy in range(sy):
                        y = y0 + fy * sy + dy
                        colour = colours[min(y - y0, len(colours) - 1)] if layer is None else layer
                        off = 1 if layer is not None else 0
                        for dx in range(sx):
                            s.plot(x + fx * sx + dx + off * shadow_dx, y + off, colour)
            x += 5 * sx + gap


def mug(s, x, y, flip=False):
    """A beer mug 12 pixels wide with its handle, foam spilling over."""
    rect(s, x, y + 3, x + 9, y + 16, YELLOW)
    rect(s, x + 7, y + 4, x + 8, y + 15, BROWN)
    rect(s, x + 1, y + 5, x + 1, y + 13, WHITE)
    for bx, by in ((x + 4, y + 12), (x + 5, y + 8), (x + 3, y + 6)):
        s.plot(bx, by, WHITE)
    ellipse(s, x + 2, y + 2, 2.5, 2, WHITE)
    ellipse(s, x + 6, y + 1.5, 3, 2, WHITE)
    ellipse(s, x + 9, y + 2.5, 2, 1.5, WHITE)
    rect(s, x + 1, y + 4, x + 1, y + 7, WHITE)  # a drip
    hx = x - 4 if flip else x + 10
    ring(s, hx + 1.5, y + 9, 2.5, 4, GREY, 0.6)
    rect(s, x, y + 17, x + 9, y + 17, GREY)


def stars(s, rows, cols, density, seed):
    rnd = random.Random(seed)
    for r in rows:
        for c in cols:
            if rnd.random() < density:
                s.put(c, r, rnd.choice('\u00b7\u2219*+'), rnd.choice([WHITE, YELLOW, GREY, LCYAN]))


def logo():
    s = Screen()
    stars(s, range(2, 23), range(2, 80), 0.04, 11)
    s.fill(2, 3, 79, 10, ' ', 7, 0)
    big_text(s, 6, 4, 'BRaVIK', [WHITE, WHITE, YELLOW, YELLOW, YELLOW, YELLOW, YELLOW, YELLOW,
                                 LRED, LRED, LRED, LRED, RED, RED], BLUE)
    s.flatten()
    # A rule under the letters, bright in the middle.
    for c in range(4, 78):
        d = abs(c - 40.5)
        s.put(c, 12, UPPER, YELLOW if d < 16 else (BROWN if d < 28 else RED))
    s.fill(14, 13, 67, 21, ' ', 7, 0)
    s.centre(1, 80, 13, 'v e r s i o n   4 . 2', LCYAN)
    s.centre(1, 80, 15, 'THE  HIGHER  OR  LOWER  DRINKING  GAME', WHITE)
    s.centre(1, 80, 17, 'guess the next number from 0 to 98', GREY)
    s.centre(1, 80, 18, 'right: the pot grows \u00b7 wrong: drink it', GREY)
    s.centre(1, 80, 20, 'for 2 to 4 thirsty players', YELLOW)
    s.centre(1, 80, 21, 'know your limit \u00b7 never drink and drive', BROWN)
    mug(s, 3, 26)
    mug(s, 67, 26, flip=True)
    s.flatten()
    s.box(1, 1, 80, 23, BROWN, 0, double=True)
    s.text(3, 1, '\u2561 \u266b \u255e', YELLOW)
    s.text(74, 1, '\u2561 \u266b \u255e', YELLOW)
    s.centre(1, 80, 23, '\u2561 Cheers! \u255e', YELLOW)
    return s


def high():
    s = Screen()
    stars(s, range(2, 23), range(2, 80), 0.035, 12)
    s.fill(2, 2, 79, 9, ' ', 7, 0)
    big_text(s, 5, 2, 'HALL OF FAME', [WHITE, WHITE, YELLOW, YELLOW, YELLOW, YELLOW, YELLOW,
                                       YELLOW, BROWN, BROWN, BROWN, BROWN, RED, RED], None,
             sx=1, sy=2, gap=1, shadow_dx=0)
    s.flatten()
    s.centre(1, 80, 9, '\u2500\u2500\u2500\u2500  the ten biggest single drinks ever  \u2500\u2500\u2500\u2500',
             GREY)
    # The table the game fills in: names at column 28 and sips at column 40, rows 12-21.
    s.fill(21, 10, 52, 22, ' ', 7, 0)
    s.box(21, 10, 52, 22, YELLOW, 0, double=True)
    s.centre(21, 52, 10, '\u2561 TOP TEN \u255e', YELLOW)
    s.text(24, 11, 'No.', LCYAN)
    s.text(28, 11, 'NAME', LCYAN)
    s.text(40, 11, 'SIPS', LCYAN)
    for i in range(10):
        colour = [YELLOW, WHITE, BROWN][i] if i < 3 else DGREY
        s.text(24 if i < 9 else 23, 12 + i, '%d.' % (i + 1), colour)
    for r in range(12, 22):
        s.put(47, r, '\u2502', DGREY)
    # A trophy on the left.
    t = 10
    ellipse(s, t, 24, 7, 6, YELLOW)
    rect(s, t - 7, 18, t + 7, 24, YELLOW)
    for y in range(18, 30):
        for x in range(t + 3, t + 8):
            if s.px[y][x] == YELLOW:
                s.plot(x, y, BROWN)
    rect(s, t - 7, 18, t + 7, 18, WHITE)
    ring(s, t - 8, 22, 2.5, 3.5, YELLOW, 0.5)
    ring(s, t + 8, 22, 2.5, 3.5, BROWN, 0.5)
    rect(s, t - 1, 30, t + 1, 35, BROWN)
    rect(s, t - 4, 36, t + 4, 37, YELLOW)
    rect(s, t - 6, 38, t + 6, 43, RED)
    rect(s, t - 6, 38, t + 6, 38, LRED)
    s.flatten()
    s.text(t - 1, 21, '#1', YELLOW, RED)
    # A podium on the right.
    for col0, col1, top, colour, label in ((55, 62, 17, GREY, '2'), (63, 70, 14, YELLOW, '1'),
                                           (71, 78, 19, BROWN, '3')):
        s.fill(col0, top, col1, 22, FULL, colour)
        s.fill(col0, top, col1, top, LOWER, colour)
        s.put((col0 + col1) // 2, top + 2, label, BLACK, {GREY: GREY, YELLOW: BROWN, BROWN: RED}[colour])
    s.text(66, 12, '\u263c', YELLOW)
    s.text(58, 15, '*', WHITE)
    s.text(74, 17, '*', BROWN)
    s.box(1, 1, 80, 23, YELLOW, 0, double=True)
    s.text(3, 1, '\u2561 BRaVIK 4.2 \u255e', YELLOW)
    return s


ALL = {'LOGO': logo, 'HIGH': high}
