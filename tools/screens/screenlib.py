"""Drawing helpers for the shipped pictures: an 80x25 cell screen, a half-block pixel layer
(80x50 pixels, two per cell) and an encoder that writes the result as an ANSI.SYS-safe .ans file.

Colours are the sixteen PC text colours (0 black .. 15 white). Backgrounds can only be 0-7, so
where two bright pixels share a cell the lower one is drawn in its dark partner.
"""

BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, GREY = range(8)
DGREY, LBLUE, LGREEN, LCYAN, LRED, LMAGENTA, YELLOW, WHITE = range(8, 16)

FULL, UPPER, LOWER, LEFT, RIGHT = 0xDB, 0xDF, 0xDC, 0xDD, 0xDE
LIGHT, MEDIUM, DARK = 0xB0, 0xB1, 0xB2

# Bytes that DOS or ANSI.SYS act on instead of drawing; pictures never contain them as glyphs.
CONTROL = {0x00, 0x07, 0x08, 0x09, 0x0A, 0x0D, 0x1A, 0x1B}


# The IBM PC pictures of the bytes below 20h, for the few used as glyphs.
PICTURES = {'\u263a': 0x01, '\u263b': 0x02, '\u2665': 0x03, '\u2666': 0x04, '\u2663': 0x05,
            '\u2660': 0x06, '\u2642': 0x0B, '\u2640': 0x0C, '\u266b': 0x0E, '\u263c': 0x0F,
            '\u25ba': 0x10, '\u25c4': 0x11, '\u2195': 0x12, '\u203c': 0x13, '\u2191': 0x18,
            '\u2193': 0x19, '\u25b2': 0x1E, '\u25bc': 0x1F}


def cp437(text):
    return bytes(PICTURES[c] if c in PICTURES else c.encode('cp437')[0] for c in text)


def attr(fg, bg=0):
    return (bg & 7) << 4 | (fg & 15)


class Screen:
    def __init__(self):
        self.ch = [[0x20] * 80 for _ in range(25)]
        self.at = [[0x07] * 80 for _ in range(25)]
        self.px = [[None] * 80 for _ in range(50)]

    # Cells, counted from 1 as the game counts them.
    def put(self, col, row, ch, fg, bg=0):
        if 1 <= col <= 80 and 1 <= row <= 25:
            if isinstance(ch, str):
                ch = cp437(ch)[0]
            assert ch not in CONTROL, hex(ch)
            self.ch[row - 1][col - 1] = ch
            self.at[row - 1][col - 1] = attr(fg, bg)

    def text(self, col, row, s, fg, bg=0):
        for i, c in enumerate(cp437(s) if isinstance(s, str) else s):
            self.put(col + i, row, c, fg, bg)

    def centre(self, col0, col1, row, s, fg, bg=0):
        self.text(col0 + (col1 - col0 + 1 - len(cp437(s))) // 2, row, s, fg, bg)

    def fill(self, col0, row0, col1, row1, ch, fg, bg=0):
        for r in range(row0, row1 + 1):
            for c in range(col0, col1 + 1):
                self.put(c, r, ch, fg, bg)

    def box(self, col0, row0, col1, row1, fg, bg=0, double=False):
        h, v, tl, tr, bl, br = ('\u2550\u2551\u2554\u2557\u255a\u255d' if double
                                else '\u2500\u2502\u250c\u2510\u2514\u2518')
        for c in range(col0 + 1, col1):
            self.put(c, row0, h, fg, bg)
            self.put(c, row1, h, fg, bg)
        for r in range(row0 + 1, row1):
            self.put(col0, r, v, fg, bg)
            self.put(col1, r, v, fg, bg)
        self.put(col0, row0, tl, fg, bg)
        self.put(col1, row0, tr, fg, bg)
        self.put(col0, row1, bl, fg, bg)
        self.put(col1, row1, br, fg, bg)

    # Pixels: x 0-79, y 0-49.
    def plot(self, x, y, colour):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < 80 and 0 <= y < 50:
            self.px[y][x] = colour

    def flatten(self, col0=1, row0=1, col1=80, row1=25):
        """Draws the pixels of the area into its cells and clears them."""
        for row in range(row0, row1 + 1):
            for col in range(col0, col1 + 1):
                top, bottom = self.px[2 * row - 2][col - 1], self.px[2 * row - 1][col - 1]
                if top is None and bottom is None:
                    continue
                under = self.cell_colour(col, row)
                top = under if top is None else top
                bottom = under if bottom is None else bottom
                if top == bottom:
                    if top < 8:
                        self.put(col, row, 0x20, 7, top)
                    else:
                        self.put(col, row, FULL, top, 0)
                elif bottom < 8:
                    self.put(col, row, UPPER, top, bottom)
                elif top < 8:
                    self.put(col, row, LOWER, bottom, top)
                else:
                    self.put(col, row, UPPER, top, bottom - 8)
                self.px[2 * row - 2][col - 1] = self.px[2 * row - 1][col - 1] = None

    def cell_colour(self, col, row):
        """The colour a cell shows most of, for a half-covered cell."""
        ch, a = self.ch[row - 1][col - 1], self.at[row - 1][col - 1]
        if ch in (FULL, DARK):
            return a & 15
        return (a >> 4) & 7

    def encode(self):
        out = bytearray(b'\x1b[0m\x1b[2J')
        cur = 0x07
        ansi = [0, 4, 2, 6, 1, 5, 3, 7]

        def sgr(new):
            nonlocal cur
            params = []
            if (cur & 8 and not new & 8) or (cur & 0x80 and not new & 0x80):
                params.append(0)
                cur = 0x07
            if new & 8 and not cur & 8:
                params.append(1)
            if new & 0x80 and not cur & 0x80:
                params.append(5)
            if (new & 7) != (cur & 7):
                params.append(30 + ansi[new & 7])
            if (new >> 4 & 7) != (cur >> 4 & 7):
                params.append(40 + ansi[new >> 4 & 7])
            if params:
                out.extend(b'\x1b[' + ';'.join(map(str, params)).encode() + b'm')
            cur = new

        def blank(r, c):
            return self.ch[r][c] in (0x20, 0xFF) and (self.at[r][c] >> 4 & 7) == 0

        pos = None  # (row, col) 0-based of the cursor, when known
        for r in range(25):
            cols = [c for c in range(80) if not blank(r, c)]
            if not cols:
                continue
            assert not (r == 24 and 79 in cols), 'the last cell would scroll the screen'
            c = cols[0]
            last = cols[-1]
            while c <= last:
                if blank(r, c):
                    run = c
                    while run <= last and blank(r, run):
                        run += 1
                    if run - c >= 4:
                        if pos != (r, c):
                            out.extend(b'\x1b[%d;%dH' % (r + 1, run + 1))
                        else:
                            out.extend(b'\x1b[%dC' % (run - c))
                        pos = (r, run)
                        c = run
                        continue
                if pos != (r, c):
                    out.extend(b'\x1b[%d;%dH' % (r + 1, c + 1) if c else b'\x1b[%dH' % (r + 1))
                a = self.at[r][c]
                if blank(r, c) and (a >> 4 & 7) == (cur >> 4 & 7):
                    a = cur  # a blank keeps whatever foreground is current
                sgr(a)
                out.append(self.ch[r][c])
                c += 1
                pos = (r + 1, 0) if c == 80 else (r, c)
        # A length of 1000 or more ending in 0 cannot be stored: end with the shorter reset.
        out.extend(b'\x1b[m' if (len(out) + 4) % 10 == 0 else b'\x1b[0m')
        assert len(out) <= 9999, len(out)
        return bytes(out)


# Pixel shapes, on a screen's pixel layer.
def ellipse(s, cx, cy, rx, ry, colour):
    for y in range(int(cy - ry) - 1, int(cy + ry) + 2):
        for x in range(int(cx - rx) - 1, int(cx + rx) + 2):
            if ((x - cx) / (rx + 0.01)) ** 2 + ((y - cy) / (ry + 0.01)) ** 2 <= 1.0:
                s.plot(x, y, colour)


def ring(s, cx, cy, rx, ry, colour, width=0.25, ymax=None):
    for y in range(int(cy - ry) - 1, int(cy + ry) + 2 if ymax is None else int(ymax)):
        for x in range(int(cx - rx) - 1, int(cx + rx) + 2):
            d = ((x - cx) / (rx + 0.01)) ** 2 + ((y - cy) / (ry + 0.01)) ** 2
            if 1.0 - width <= d <= 1.0:
                s.plot(x, y, colour)


def rect(s, x0, y0, x1, y1, colour):
    for y in range(int(y0), int(y1) + 1):
        for x in range(int(x0), int(x1) + 1):
            s.plot(x, y, colour)


def line(s, x0, y0, x1, y1, colour):
    n = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
    for i in range(n + 1):
        t = i / n
        s.plot(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, colour)


def polygon(s, points, colour):
    ys = [p[1] for p in points]
    for y in range(int(min(ys)), int(max(ys)) + 1):
        yc = y + 0.5
        xs = []
        for i in range(len(points)):
            (xa, ya), (xb, yb) = points[i], points[(i + 1) % len(points)]
            if (ya <= yc < yb) or (yb <= yc < ya):
                xs.append(xa + (yc - ya) * (xb - xa) / (yb - ya))
        xs.sort()
        for a, b in zip(xs[::2], xs[1::2]):
            for x in range(int(round(a)), int(round(b))):
                s.plot(x, y, colour)


def bitmap(s, x0, y0, rows, colours):
    """Plots a small picture given as strings; each character is a key of colours."""
    for dy, row in enumerate(rows):
        for dx, key in enumerate(row):
            if key in colours:
                s.plot(x0 + dx, y0 + dy, colours[key])
