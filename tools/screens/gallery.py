"""The frame shared by the ten gallery pictures: a character card on the left with the name bar
the game writes into, the portrait on the right."""
from screenlib import *

# Where the game writes over a gallery picture (columns and rows from 1).
LABEL_ROW, DIGIT_COL = 9, 22
NAME_ROW, NAME_COL, NAME_CELLS = 10, 8, 16
COUNTER_ROW, COUNTER_COL, COUNTER_CELLS = 22, 60, 7

# The portrait's pixel area: columns 30-79 and rows 2-21 of the screen.
PX0, PY0, PX1, PY1 = 29, 2, 78, 41
CX = (PX0 + PX1) // 2  # the portrait's centre column in pixels


def gallery(title, tagline, frame, accent, stats, quote, background, portrait):
    """background(s) fills the portrait cells; portrait(s) plots its pixels."""
    s = Screen()
    background(s)
    portrait(s)
    s.flatten(30, 2, 79, 21)
    card(s, title, tagline, frame, accent, stats, quote)
    return s


def card(s, title, tagline, frame, accent, stats, quote):
    s.box(1, 1, 80, 23, frame, 0, double=True)
    for r in range(2, 23):
        s.put(29, r, '\u2502', frame)
    s.put(29, 1, '\u2564', frame)
    s.put(29, 23, '\u2567', frame)
    s.fill(2, 2, 28, 22, ' ', 7, 0)
    s.text(3, 1, '\u2561 BRaVIK 4.2 \u255e', frame)
    s.centre(2, 28, 3, title, accent)
    s.centre(2, 28, 4, tagline, GREY)
    s.centre(2, 28, 6, '\u2500' * 9 + ' \u263c ' + '\u2500' * 9, DGREY)
    # The name card: a blue panel with a black slot for the digit and a black name bar.
    s.fill(4, 8, 26, 12, ' ', 7, BLUE)
    s.box(4, 8, 26, 12, LCYAN, BLUE)
    s.text(7, LABEL_ROW, 'Name of player', WHITE, BLUE)
    s.put(DIGIT_COL, LABEL_ROW, ' ', 7, BLACK)
    s.fill(NAME_COL, NAME_ROW, NAME_COL + NAME_CELLS - 1, NAME_ROW, ' ', 7, BLACK)
    s.put(NAME_COL - 1, NAME_ROW, '\u25ba', YELLOW, BLUE)
    s.text(8, 11, 'up to 8 letters', LCYAN, BLUE)
    for i, (label, value, colour) in enumerate(stats):
        r = 14 + i * 2
        s.text(4, r, label, GREY)
        for k in range(12):
            if k < value:
                s.put(13 + k, r, FULL if k < value - 1 else DARK, colour)
            else:
                s.put(13 + k, r, LIGHT, DGREY)
    for i, q in enumerate(quote):
        s.centre(2, 28, 20 + i, q, accent if i == 0 else GREY)
    # Row 22 under the portrait stays black: the game writes [n/10] at column 60.
    s.fill(30, 22, 79, 22, ' ', 7, 0)
    s.centre(30, 79, 23, '\u2561 ' + title + ' \u255e', frame)


def sky(s, rows, ch=None):
    """Fills the portrait cells row by row: rows is a list of (ch, fg, bg) per screen row 2-21."""
    for i, (c, fg, bg) in enumerate(rows):
        s.fill(30, 2 + i, 79, 2 + i, c, fg, bg)


def shoulders(s, top, colour, width=22, neck=None, neck_colour=None):
    """A torso from pixel row `top` to the bottom of the portrait."""
    polygon(s, [(CX - width + 6, top), (CX + width - 6, top), (CX + width, PY1 + 1),
                (CX - width, PY1 + 1)], colour)
