// The phones' page's own pieces under Node, without a browser: the screen frames the mirror
// takes (and the ones it must refuse whole), the cursor's lines, the glyph file, the colours,
// the buttons' labels and the name's length.
//
//   node page_units.mjs --fonts DIR   (DIR: the build's party/ folder, with vga-fonts-437.bin)
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import { firstCharacters, keyLabel } from '../../src/party/page/controls.js';
import { Checks, options } from './checks.mjs';
import { ScreenCells, cursorLines, unpackFonts } from '../../src/party/page/mirror.js';
import { vgaPalette } from '../../src/party/page/vga-palette.js';

const args = options();
const checks = new Checks();
const check = (ok, what) => checks.check(ok, what);
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

// A frame: kind, mode, cursor column, row, shape, then the body.
function frame(kind, mode, body, cursor = [0, 0, 0x0607]) {
  return Uint8Array.from([kind, mode, cursor[0], cursor[1], cursor[2] & 0xff, cursor[2] >> 8, ...body]).buffer;
}
const text = (fill) => new Array(4000).fill(fill);
const run = (offset, bytes) => [offset & 0xff, offset >> 8, bytes.length, ...bytes];

{
  const s = new ScreenCells();
  check(!s.apply(frame(2, 3, run(0, [65]))), 'a change before any whole screen is refused');
  check(s.apply(frame(1, 3, text(7), [79, 24, 0x0d0e])) && s.complete && s.cells[3999] === 7, 'a whole text screen is taken');
  check(same(s.cursor, { column: 79, row: 24, shape: 0x0d0e }), 'the cursor comes with the screen');
  check(s.apply(frame(2, 3, [...run(0, [65, 0x1e]), ...run(3998, [66, 0x4f])])) && s.cells[0] === 65 &&
    s.cells[1] === 0x1e && s.cells[3998] === 66 && s.cells[2] === 7, 'the runs of a change land where they say');
  const before = s.hex;
  const refused = [
    ['a run past the screen\'s end', frame(2, 3, run(3999, [1, 2]))],
    ['a run longer than the frame', frame(2, 3, [...run(10, [1, 2, 3]).slice(0, 4)])],
    ['a run\'s header cut short', frame(2, 3, [...run(0, [9]), 5, 0])],
    ['a change in the other mode', frame(2, 0x13, run(0, [1]))],
    ['a whole screen of the wrong size', frame(1, 3, text(0).slice(1))],
    ['an unknown kind', frame(9, 3, [])],
    ['a frame shorter than its header', Uint8Array.from([1, 3, 0]).buffer],
  ];
  for (const [what, f] of refused) check(!s.apply(f) && s.hex === before, `${what} is refused and changes nothing`);
  check(s.apply(frame(1, 0x13, new Array(2000).fill(3))) && s.mode === 0x13 && s.cells.length === 2000,
    'a whole graphics screen switches the mode');
}

for (const [shape, lines] of [[0x0607, { first: 13, last: 14 }], [0x0d0e, { first: 13, last: 14 }], [0x000f, { first: 0, last: 15 }],
  [0x2000, null], [0x0e0d, null], [0x001f, { first: 0, last: 15 }]]) {
  check(same(cursorLines(shape), lines), `the cursor shape ${shape.toString(16)} covers ${JSON.stringify(lines)}`);
}

if (args.fonts) {
  const bytes = readFileSync(join(args.fonts, 'vga-fonts-437.bin'));
  const fonts = unpackFonts(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length));
  check(fonts !== null && fonts.text.height === 16 && fonts.graphics.height === 8, 'the glyph file holds 8x16 and 8x8 glyphs');
  check(fonts !== null && fonts.text.rows.length === 256 * 16, 'every text glyph has its rows');
  check(unpackFonts(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + 100)) === null, 'a cut glyph file is refused');
  check(unpackFonts(Uint8Array.from([66, 82, 86, 70, 0]).buffer) === null, 'a glyph height of 0 is refused');
  check(unpackFonts(new TextEncoder().encode('PNG!and more').buffer) === null, 'another file is refused');
}

check(vgaPalette.length === 256, 'the palette has 256 colours');
for (const [i, rgb] of [[0, [0, 0, 0]], [6, [170, 85, 0]], [14, [255, 255, 85]], [15, [255, 255, 255]], [16, [0, 0, 0]],
  [31, [255, 255, 255]], [32, [0, 0, 255]], [36, [255, 0, 255]], [40, [255, 0, 0]], [248, [0, 0, 0]]]) {
  check(same(vgaPalette[i], rgb), `colour ${i} is ${rgb}`);
}

const players = [{ slot: 2, name: 'Bjørn' }, { slot: 4, name: '' }];
for (const [what, key, label] of [['gallery', 'up', '▲ Previous'], ['guess', 'up', '▲ Higher'], ['guess', 'menu', 'Status'],
  ['player', '2', '2  Bjørn'], ['player', '4', 'Player 4'], ['anyKey', 'go', 'Go on'], ['name', 'start', 'Start the game']]) {
  check(keyLabel(what, key, players) === label, `${what}'s ${key} is labelled ${label}`);
}
check(firstCharacters('Bjørnstjerne', 8) === 'Bjørnstj', 'a name keeps its first eight characters');
check(firstCharacters('😀abcdefghij', 8) === '😀abcdefg', 'a character outside the BMP counts as one');

checks.finish('page units');
