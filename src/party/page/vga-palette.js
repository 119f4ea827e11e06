// The VGA's default 256 colours as [r, g, b] with 8 bits each, built as the DAC's default
// table is: the sixteen text colours, a grey ramp, then nine blocks of 24 hues. The mirror
// draws the host's cells with the same colours the host's window shows.
const scale = (level) => Math.floor((level * 255 + 31) / 63);
const dac = (r, g, b) => [scale(r), scale(g), scale(b)];

const textLevels = [
  [0, 0, 0], [0, 0, 42], [0, 42, 0], [0, 42, 42], [42, 0, 0], [42, 0, 42], [42, 21, 0], [42, 42, 42],
  [21, 21, 21], [21, 21, 63], [21, 63, 21], [21, 63, 63], [63, 21, 21], [63, 21, 63], [63, 63, 21], [63, 63, 63],
];
const greyLevels = [0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63];
// Each block: its five levels from lowest to highest.
const hueLevels = [
  [0, 16, 31, 47, 63], [31, 39, 47, 55, 63], [45, 49, 54, 58, 63],
  [0, 7, 14, 21, 28], [14, 17, 21, 24, 28], [20, 22, 24, 26, 28],
  [0, 4, 8, 12, 16], [8, 10, 12, 14, 16], [11, 12, 13, 15, 16],
];

// Blue to magenta, to red, to yellow, to green, to cyan and back towards blue.
function hue(i, v) {
  const lo = v[0];
  const hi = v[4];
  const rising = v[i % 4];
  const falling = v[4 - (i % 4)];
  switch (Math.floor(i / 4)) {
    case 0: return dac(rising, lo, hi);
    case 1: return dac(hi, lo, falling);
    case 2: return dac(hi, rising, lo);
    case 3: return dac(falling, hi, lo);
    case 4: return dac(lo, hi, rising);
    default: return dac(lo, falling, hi);
  }
}

function makePalette() {
  const p = [];
  for (const [r, g, b] of textLevels) p.push(dac(r, g, b));
  for (const g of greyLevels) p.push(dac(g, g, g));
  for (const levels of hueLevels) for (let i = 0; i < 24; ++i) p.push(hue(i, levels));
  while (p.length < 256) p.push([0, 0, 0]);
  return p;
}

export const vgaPalette = Object.freeze(makePalette());
