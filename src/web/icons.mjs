// The page's icons, for its web app manifest: the game's title drawn with the VGA font the
// page itself draws with, in the game's title colours, as PNG files.
//
//   node icons.mjs FONTS OUT-FOLDER
//
// FONTS is the packed font file of the page ("BRVF": the text font's height, 32 bytes of
// present flags, then 256 glyphs of one byte a row).
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';

const [fontsFile, outFolder] = process.argv.slice(2);
const fonts = readFileSync(fontsFile);
if (fonts.toString('latin1', 0, 4) !== 'BRVF') throw new Error(`${fontsFile}: not a packed font file`);
const glyphHeight = fonts[4];
const glyphRow = (c, row) => fonts[37 + c * glyphHeight + row];

// The title as two rows of cells, yellow on the VGA's blue.
const lines = ['BRa', 'VIK'];
const ink = [0xff, 0xff, 0x55];
const paper = [0x00, 0x00, 0xaa];
const cellWidth = 9;

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

function icon(size) {
  const textWidth = lines[0].length * cellWidth;
  const textHeight = lines.length * glyphHeight;
  const scale = Math.floor((size * 0.9) / Math.max(textWidth, textHeight));
  const left = Math.floor((size - textWidth * scale) / 2);
  const top = Math.floor((size - textHeight * scale) / 2);
  const inked = (x, y) => {
    const [cx, cy] = [Math.floor((x - left) / scale), Math.floor((y - top) / scale)];
    if (x < left || y < top || cx >= textWidth || cy >= textHeight) return false;
    const column = cx % cellWidth;
    if (column === 8) return false;
    const c = lines[Math.floor(cy / glyphHeight)].charCodeAt(Math.floor(cx / cellWidth));
    return (glyphRow(c, cy % glyphHeight) & (0x80 >> column)) !== 0;
  };
  const raw = Buffer.alloc(size * (1 + size * 3));
  for (let y = 0; y < size; ++y) {
    const row = y * (1 + size * 3);
    for (let x = 0; x < size; ++x) Buffer.from(inked(x, y) ? ink : paper).copy(raw, row + 1 + x * 3);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8; // bits a channel
  header[9] = 2; // RGB
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header),
    chunk('IDAT', deflateSync(raw, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

for (const size of [192, 512]) writeFileSync(join(outFolder, `icon-${size}.png`), icon(size));
