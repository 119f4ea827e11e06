// The host's screen on the phone: the cells the host sends (a whole screen, then the runs that
// changed) kept as the host's own bytes, and drawn cell for cell with the VGA's glyphs in the
// host's code page, blinking text and the cursor as the host's window draws them.
import { vgaPalette } from './vga-palette.js';

const textMode = 3;
const graphicsMode = 0x13;
const textColumns = 80;
const graphicsColumns = 40;
const rows = 25;
const textBytes = textColumns * rows * 2;
const graphicsBytes = graphicsColumns * rows * 2;
const cursorPhaseMs = 114;
const blinkPhaseMs = 2 * cursorPhaseMs;
const frame = { full: 1, diff: 2 };
const header = 6;

// The glyphs of bravik-fonts' file: "BRVF", then the text font and the graphics font, each
// its height, 32 bytes of present flags and 256 glyphs of `height` row bytes.
export function unpackFonts(buffer) {
  const bytes = new Uint8Array(buffer);
  if (bytes.length < 4 || String.fromCharCode(...bytes.subarray(0, 4)) !== 'BRVF') return null;
  let at = 4;
  const one = () => {
    if (at >= bytes.length) return null;
    const height = bytes[at];
    const size = 256 * height;
    if (height < 1 || height > 32 || at + 33 + size > bytes.length) return null;
    const font = { height, rows: bytes.slice(at + 33, at + 33 + size) };
    at += 33 + size;
    return font;
  };
  const text = one();
  const graphics = text && one();
  return graphics ? { text, graphics } : null;
}

// The BIOS cursor shape's scan lines in the 16-line cell, or null when the shape hides it; a
// shape for the CGA's 8-line cell is stretched as the VGA BIOS does.
export function cursorLines(shape) {
  if ((shape & 0x6000) !== 0) return null;
  let first = (shape >> 8) & 0x1f;
  let last = shape & 0x1f;
  if (first > last) return null;
  if (last < 8) {
    first = first * 2 + 1;
    last *= 2;
  }
  return { first: Math.min(first, 15), last: Math.min(last, 15) };
}

// The host's screen as bytes: what the mirror shows and what the tests compare.
export class ScreenCells {
  mode = textMode;
  cells = new Uint8Array(textBytes);
  cursor = { column: 0, row: 0, shape: 0x2000 };
  complete = false;

  // One screen frame from the socket; false (and nothing changed) when it is not one.
  apply(buffer) {
    const bytes = new Uint8Array(buffer);
    if (bytes.length < header) return false;
    const kind = bytes[0];
    const mode = bytes[1] === graphicsMode ? graphicsMode : textMode;
    const size = mode === graphicsMode ? graphicsBytes : textBytes;
    if (kind === frame.full) {
      if (bytes.length !== header + size) return false;
      this.cells = bytes.slice(header);
    } else if (kind === frame.diff) {
      if (!this.complete || mode !== this.mode) return false;
      const next = this.cells.slice();
      for (let at = header; at < bytes.length;) {
        if (at + 3 > bytes.length) return false;
        const offset = bytes[at] | (bytes[at + 1] << 8);
        const length = bytes[at + 2];
        at += 3;
        if (at + length > bytes.length || offset + length > size) return false;
        next.set(bytes.subarray(at, at + length), offset);
        at += length;
      }
      this.cells = next;
    } else {
      return false;
    }
    this.mode = mode;
    this.cursor = { column: bytes[2], row: bytes[3], shape: bytes[4] | (bytes[5] << 8) };
    this.complete = true;
    return true;
  }

  get hex() {
    return Array.from(this.cells, (b) => b.toString(16).padStart(2, '0')).join('');
  }
}

// Draws ScreenCells into RGBA pixels (720x400 text, 320x200 graphics), only the cells whose
// look changed, and hands them to the page's Display.
export class MirrorRenderer {
  #fonts = null;
  #display;
  #mode = -1;
  #width = 0;
  #height = 0;
  #pixels = null;
  #looks = [];

  constructor(display) { this.#display = display; }

  setFonts(fonts) {
    this.#fonts = fonts;
    this.#mode = -1;
  }

  get ready() { return this.#fonts !== null; }

  // Whether anything on the screen changes with the time (blinking text, a visible cursor).
  static moving(screen) {
    if (screen.mode !== textMode) return false;
    if (cursorLines(screen.cursor.shape)) return true;
    for (let i = 1; i < screen.cells.length; i += 2) if (screen.cells[i] & 0x80) return true;
    return false;
  }

  render(screen, nowMs) {
    if (!this.#fonts || !screen.complete) return 0;
    const text = screen.mode === textMode;
    if (screen.mode !== this.#mode) this.#setMode(screen.mode);
    const columns = text ? textColumns : graphicsColumns;
    const blinkVisible = Math.floor(nowMs / blinkPhaseMs) % 2 === 0;
    const cursorOn = Math.floor(nowMs / cursorPhaseMs) % 2 === 0;
    let left = columns, top = rows, right = -1, bottom = -1, drawn = 0;
    for (let i = 0; i < columns * rows; ++i) {
      const look = text ? this.#textLook(screen, i, blinkVisible, cursorOn)
        : (screen.cells[i * 2] | (screen.cells[i * 2 + 1] << 8));
      if (this.#looks[i] === look) continue;
      this.#looks[i] = look;
      if (text) this.#drawText(i, look);
      else this.#drawGraphics(i, look & 0xff, look >> 8);
      ++drawn;
      left = Math.min(left, i % columns);
      right = Math.max(right, i % columns);
      top = Math.min(top, Math.floor(i / columns));
      bottom = Math.max(bottom, Math.floor(i / columns));
    }
    if (drawn > 0) {
      const w = text ? 9 : 8;
      const h = text ? 16 : 8;
      this.#display.present(this.#pixels, this.#width, this.#height, left * w, top * h, (right - left + 1) * w,
        (bottom - top + 1) * h);
    }
    return drawn;
  }

  #setMode(mode) {
    this.#mode = mode;
    this.#width = mode === textMode ? 720 : 320;
    this.#height = mode === textMode ? 400 : 200;
    this.#pixels = new Uint8Array(this.#width * this.#height * 4);
    this.#looks = [];
  }

  // A text cell's look as one number: glyph, colours and the cursor's lines over it.
  #textLook(screen, i, blinkVisible, cursorOn) {
    const glyphByte = screen.cells[i * 2];
    const attribute = screen.cells[i * 2 + 1];
    let glyph = glyphByte;
    let fg = attribute & 0x0f;
    const bg = (attribute >> 4) & 0x07;
    const blinking = (attribute & 0x80) !== 0 && !blinkVisible;
    if (blinking) fg = bg;
    let cursor = 0;
    const c = screen.cursor;
    if (cursorOn && i === c.row * textColumns + c.column) {
      const lines = cursorLines(c.shape);
      if (lines) {
        cursor = 0x100 | (lines.first << 4) | lines.last;
        fg = attribute & 0x0f;
        if (blinking) glyph = 0x20;
      }
    }
    return glyph | (fg << 8) | (bg << 12) | (cursor << 16);
  }

  #drawText(i, look) {
    const glyph = look & 0xff;
    const fg = vgaPalette[(look >> 8) & 0x0f];
    const bg = vgaPalette[(look >> 12) & 0x0f];
    const cursor = (look >> 16) & 0x1ff;
    const first = cursor ? (cursor >> 4) & 0x0f : 99;
    const last = cursor ? cursor & 0x0f : -1;
    const font = this.#fonts.text;
    const x0 = (i % textColumns) * 9;
    const y0 = Math.floor(i / textColumns) * 16;
    // The line-drawing characters carry their eighth column into the ninth, as the VGA does.
    const ninth = glyph >= 0xc0 && glyph <= 0xdf;
    for (let y = 0; y < 16; ++y) {
      let bits = (y < font.height ? font.rows[glyph * font.height + y] : 0) << 1;
      if (ninth) bits |= (bits >> 1) & 1;
      if (y >= first && y <= last) bits = 0x1ff;
      let at = ((y0 + y) * this.#width + x0) * 4;
      for (let x = 0; x < 9; ++x, at += 4) this.#put(at, (bits & (0x100 >> x)) !== 0 ? fg : bg);
    }
  }

  // Mode 13h: the glyph's clear pixels in colour 0, as the BIOS draws them.
  #drawGraphics(i, glyph, colour) {
    const fg = vgaPalette[colour];
    const bg = vgaPalette[0];
    const font = this.#fonts.graphics;
    const x0 = (i % graphicsColumns) * 8;
    const y0 = Math.floor(i / graphicsColumns) * 8;
    for (let y = 0; y < 8; ++y) {
      const bits = y < font.height ? font.rows[glyph * font.height + y] : 0;
      let at = ((y0 + y) * this.#width + x0) * 4;
      for (let x = 0; x < 8; ++x, at += 4) this.#put(at, (bits & (0x80 >> x)) !== 0 ? fg : bg);
    }
  }

  #put(at, [r, g, b]) {
    const p = this.#pixels;
    p[at] = r;
    p[at + 1] = g;
    p[at + 2] = b;
    p[at + 3] = 255;
  }
}
