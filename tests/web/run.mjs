// The page in a real browser: headless Chromium plays the games of game.keys with real key
// presses and taps, and after every step the screens the game waited on (its 4000 bytes of
// text memory, read from the page) must be the ones the scripted machine shows for the same
// keys (web_reference). Also: the high scores survive a reload, a setting saved in the
// settings panel counts, the phone game is played with the on-screen buttons, and the audio
// thread renders the opening song at the device's rate; where the browser's language is
// Norwegian the page types and draws in code page 865.
//
//   node run.mjs --page DIR --reference EXE --data DIR --fonts DIR [--keys FILE]
//
// --fonts is the native build's web folder, with the fonts the page was built with.
//
// Chromium: see browser.mjs.
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchBrowser } from './browser.mjs';
import { checkFailures } from './failures.mjs';
import { checkPageLife } from './page_life.mjs';
import { readScript } from './script.mjs';
import { servePage } from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const args = Object.fromEntries(process.argv.slice(2).reduce((pairs, a, i, all) => {
  if (a.startsWith('--')) pairs.push([a.slice(2), all[i + 1]]);
  return pairs;
}, []));
const keysFile = args.keys || join(here, 'game.keys');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
let failures = 0;
function check(ok, what) {
  if (!ok) {
    ++failures;
    console.error(`FAIL: ${what}`);
  }
  return ok;
}

// The rows of a screen as text, for a failure's report: each byte's glyph from the game's
// own CP437 table.
let glyphs = null;
function cp437(b) {
  glyphs ??= [...JSON.parse(execFileSync(args.reference, ['--cp437']).toString())];
  return glyphs[b];
}
function rows(screen) {
  const bytes = Buffer.from(screen.mode === 19 ? screen.graphics : screen.text, 'hex');
  const columns = screen.mode === 19 ? 40 : 80;
  const out = [];
  for (let y = 0; y < 25; ++y) {
    let row = '';
    for (let x = 0; x < columns; ++x) row += cp437(bytes[(y * columns + x) * 2]);
    out.push(row);
  }
  return out;
}
function same(a, b) {
  return a.mode === b.mode && (a.mode === 19 ? a.graphics === b.graphics : a.text === b.text);
}
function describeDifference(got, expected) {
  const lines = [];
  for (let i = 0; i < Math.max(got.length, expected.length); ++i) {
    if (got[i] && expected[i] && same(got[i], expected[i])) continue;
    lines.push(`  screen ${i + 1} of ${expected.length} (page has ${got.length}):`);
    const g = got[i] ? rows(got[i]) : [];
    const e = expected[i] ? rows(expected[i]) : [];
    for (let y = 0; y < 25; ++y) {
      if (g[y] === e[y]) continue;
      lines.push(`    row ${y + 1} page:      ${g[y] ?? '(none)'}`);
      lines.push(`    row ${y + 1} reference: ${e[y] ?? '(none)'}`);
    }
    if (got[i] && expected[i] && got[i].mode === expected[i].mode && got[i].text !== expected[i].text && screenTextSame(got[i], expected[i]))
      lines.push('    (the colours differ)');
    break;
  }
  return lines.join('\n');
}
const screenTextSame = (a, b) => rows(a).join('') === rows(b).join('');

// The screens the page's game waited on with every input of the steps so far read, each
// distinct screen once in a row: what the reference lists for the step.
async function settledScreens(page, taken) {
  const captures = await page.evaluate((n) => window.bravik.captures(n), taken);
  const screens = [];
  for (const c of captures) {
    if (c.taken !== taken || !c.settled) continue;
    const screen = { mode: c.mode, text: c.text, graphics: c.graphics };
    if (screens.length === 0 || !same(screens[screens.length - 1], screen)) screens.push(screen);
  }
  return screens;
}

async function waitFor(page, test, what, timeoutMs = 15000, ...values) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await page.evaluate(test, ...values);
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

async function waitForGame(page) {
  await waitFor(page, () => window.bravik && !document.getElementById('settings-button').disabled, 'the game to start');
}

// The cells of a text screen that hold a letter from 80h up and do not blink, each drawn with
// the code page's font: glyphs:CP in a step. Where 437 and 865 differ (9Bh, 9Dh, AFh), the
// cell must not look like the other code page's glyph.
const fonts = {};
function font(codePage) {
  if (!fonts[codePage]) {
    const file = join(args.fonts, `vga-fonts-${codePage}.bin`);
    if (!existsSync(file)) throw new Error(`no ${file} (--fonts names the native build's web folder)`);
    const bytes = readFileSync(file);
    const height = bytes[4];
    fonts[codePage] = (c) => [...bytes.subarray(37 + c * height, 37 + (c + 1) * height)];
  }
  return fonts[codePage];
}

async function checkGlyphs(page, codePage, screen, where) {
  const text = Buffer.from(screen.text, 'hex');
  const other = codePage === '865' ? '437' : '865';
  let checked = 0;
  let distinct = 0;
  for (let cell = 0; cell < 2000; ++cell) {
    const [c, attribute] = [text[cell * 2], text[cell * 2 + 1]];
    if (c < 0x80 || (attribute & 0x80) !== 0 || (c >= 0xb0 && c <= 0xdf)) continue;
    const [x, y] = [(cell % 80) * 9, Math.floor(cell / 80) * 16];
    const rgba = await page.evaluate((...r) => window.bravik.framePixels(...r), x, y, 9, 16);
    const colour = (i) => (rgba[i * 4] << 16) | (rgba[i * 4 + 1] << 8) | rgba[i * 4 + 2];
    const counts = new Map();
    for (let i = 0; i < 144; ++i) counts.set(colour(i), (counts.get(colour(i)) || 0) + 1);
    const background = [...counts.entries()].sort((a, b) => b[1] - a[1])[0][0];
    const drawn = [];
    for (let row = 0; row < 16; ++row) {
      let bits = 0;
      for (let column = 0; column < 8; ++column) if (colour(row * 9 + column) !== background) bits |= 0x80 >> column;
      drawn.push(bits);
    }
    const same = (glyph) => glyph.every((bits, row) => bits === drawn[row]);
    const hex = `${c.toString(16)}h at column ${(cell % 80) + 1}, row ${Math.floor(cell / 80) + 1}`;
    check(same(font(codePage)(c)), `${where}: ${hex} is drawn with the ${codePage} font`);
    if (!same(font(other)(c))) ++distinct;
    else if ([0x9b, 0x9d, 0xaf].includes(c)) check(false, `${where}: ${hex} is not drawn as in ${other}`);
    ++checked;
  }
  check(checked > 0, `${where}: a letter from 80h up to check the glyphs of`);
  return { checked, distinct };
}

// One token of a step: returns how many inputs it gives the game.
async function send(page, token) {
  if (token.startsWith('glyphs:')) return 0;
  if (token.startsWith('text:')) {
    const text = token.slice(5);
    await page.keyboard.type(text);
    return [...text].length;
  }
  if (token.startsWith('tap:')) {
    const label = token.slice(4).replace('_', ' ');
    const box = await waitFor(page, (l) => {
      const b = [...document.querySelectorAll('#touch button')].find((x) => x.textContent.endsWith(l));
      if (!b) return null;
      const r = b.getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
    }, `the button ${label}`, 5000, label).catch(async (error) => {
      const shown = await page.evaluate(() => window.bravik.prompt().buttons);
      throw new Error(`${error.message}; the buttons are ${JSON.stringify(shown)}`);
    });
    await page.touchscreen.tap(box.x, box.y);
    return label === 'Keyboard' ? 0 : 1;
  }
  if ([...token].length === 1) await page.keyboard.type(token);
  else await page.keyboard.press(token);
  return 1;
}

async function checkSound(page) {
  const wall = Date.now();
  const a = await page.evaluate(() => window.bravik.sound());
  await sleep(1500);
  const b = await page.evaluate(() => window.bravik.sound());
  const seconds = (Date.now() - wall) / 1000;
  const frameRate = (b.frames - a.frames) / seconds;
  const chipRate = (b.position - a.position) / seconds;
  console.log(`sound: ${b.state}, device ${b.rate} Hz: ${frameRate.toFixed(0)} frames/s rendered, chip ${chipRate.toFixed(0)} samples/s, peak ${b.peak.toFixed(3)}, ${b.lateWrites} writes late`);
  check(b.state === 'running', 'the audio context runs');
  check(Math.abs(frameRate / b.rate - 1) < 0.2, `the audio thread renders at the device rate (${frameRate.toFixed(0)} of ${b.rate})`);
  check(Math.abs(chipRate / 49716 - 1) < 0.2, `the chip runs at 49716 samples a second (${chipRate.toFixed(0)})`);
  check(b.peak > 0.005, `the opening song is heard (peak ${b.peak})`);
}

// While music plays the audio thread reports as often at any device rate: well inside the
// game's 100 ms look-ahead, and not many times more often. Each rate's audio thread runs in
// an offline context, as fast as it can.
async function checkReportIntervals(page, url) {
  await page.goto(url);
  const gaps = await page.evaluate(async () => {
    const wasm = await (await fetch('bravik-chip.wasm')).arrayBuffer();
    const out = {};
    for (const rate of [8000, 16000, 44100, 192000]) {
      const context = new OfflineAudioContext(1, 3 * rate, rate);
      await context.audioWorklet.addModule('chip-worklet.js');
      const node = new AudioWorkletNode(context, 'bravik-chip', {
        numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1], processorOptions: { wasm: wasm.slice(0) },
      });
      const times = [];
      node.port.onmessage = (event) => times.push(event.data.time);
      node.connect(context.destination);
      // An offline audio thread takes messages only while its rendering is suspended.
      context.suspend(0.5).then(async () => {
        node.port.postMessage({ playing: true });
        await new Promise((resolve) => setTimeout(resolve, 100));
        context.resume();
      });
      await context.startRendering();
      await new Promise((resolve) => setTimeout(resolve, 300));
      // From the second second on, when the processor has long had the message.
      const late = times.filter((t) => t >= 1);
      out[rate] = late.slice(1).map((t, i) => t - late[i]);
    }
    return out;
  });
  for (const [rate, between] of Object.entries(gaps)) {
    const most = Math.max(...between);
    const least = Math.min(...between);
    console.log(`sound reports at ${rate} Hz: every ${(least * 1000).toFixed(1)} to ${(most * 1000).toFixed(1)} ms`);
    check(between.length > 0 && most <= 0.06, `at ${rate} Hz the audio thread reports at least every 60 ms while music plays`);
    check(between.length > 0 && least >= 0.03, `at ${rate} Hz the audio thread reports at most every 30 ms while music plays`);
  }
}

// A save the checks refuse changes nothing, the panel's code page included.
async function checkRefusedSave(page) {
  const before = await page.evaluate(() => localStorage.getItem('bravik/codepage'));
  const form = '#settings-form';
  await page.$eval(`${form} [name="codePage"]`, (select, was) => { select.value = was === '437' ? '865' : '437'; }, before);
  await page.$eval(`${form} [name="menuKey"]`, (input) => { input.value = '999'; });
  await page.click('#settings-save');
  await waitFor(page, () => /nothing changed/.test(document.getElementById('settings-message').textContent),
                'the refused save');
  const after = await page.evaluate(() => localStorage.getItem('bravik/codepage'));
  check(after === before, `a refused save keeps the code page (${before} before, ${after} after)`);
  // The panel opened again shows the stored settings, as a player who closes it would see them.
  await page.click(`${form} button[value="close"]`);
  await page.evaluate(() => { document.getElementById('settings-text').textContent = ''; });
  await page.click('#settings-button');
  await waitFor(page, () => document.getElementById('settings-text').textContent !== '', 'the settings panel again');
}

async function applySettings(page, settings) {
  await page.click('#settings-button');
  await waitFor(page, () => document.getElementById('settings-text').textContent !== '', 'the settings panel');
  await checkRefusedSave(page);
  for (const assignment of settings) {
    const [field, value] = [assignment.slice(0, assignment.indexOf('=')), assignment.slice(assignment.indexOf('=') + 1)];
    await page.$eval(`#settings-form [name="${field}"]`, (input, v) => { input.value = v; }, value);
  }
  await Promise.all([page.waitForNavigation(), page.click('#settings-restart')]);
  await waitForGame(page);
}

async function playRun(page, url, run, expected, name) {
  await page.goto(`${url}?seed=${run.seed}&clock=${run.clock}`);
  await waitForGame(page);
  if (run.settings.length > 0) await applySettings(page, run.settings);
  let taken = 0;
  for (let k = 0; k < run.steps.length; ++k) {
    for (const token of run.steps[k]) taken += await send(page, token);
    const want = expected[k];
    const where = `${name}, step ${k + 1} (${run.steps[k].join(' ') || 'the start'})`;
    if (want.length === 0) {
      await waitFor(page, () => window.bravik.ended, `${where}: the end of the game`);
      const ended = await page.evaluate(() => window.bravik.ended);
      check(ended.status === 0, `${where}: the game ends with status 0 (${ended.status} ${ended.report})`);
      continue;
    }
    let got = [];
    const end = Date.now() + 15000;
    while (Date.now() < end) {
      got = await settledScreens(page, taken);
      if (got.length >= want.length) break;
      await sleep(50);
    }
    const ok = got.length === want.length && got.every((s, i) => same(s, want[i]));
    if (!check(ok, `${where}: the page shows the reference's screens`)) {
      console.error(describeDifference(got, want));
      return false;
    }
    for (const token of run.steps[k].filter((t) => t.startsWith('glyphs:'))) {
      const codePage = token.slice(7);
      const { checked, distinct } = await checkGlyphs(page, codePage, got[got.length - 1], where);
      console.log(`${where}: ${checked} cells from 80h up drawn in code page ${codePage}, ${distinct} of them unlike the other's`);
    }
    if (name.endsWith('run 1') && k === 0) {
      await checkSound(page);
      const buttons = await page.evaluate(() => !document.getElementById('touch').hidden);
      check(buttons === Boolean(run.touch), `${name}: on-screen buttons ${run.touch ? 'shown on the touch screen' : 'hidden on the desktop'}`);
    }
  }
  return true;
}

async function main() {
  const games = readScript(readFileSync(keysFile, 'utf8'));
  const expected = JSON.parse(execFileSync(args.reference, [keysFile, args.data], { maxBuffer: 1 << 28 }).toString());
  const server = await servePage(args.page);
  const { browser, close } = await launchBrowser();
  const started = Date.now();
  try {
    for (let g = 0; g < games.length; ++g) {
      const game = games[g];
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      page.on('pageerror', (error) => check(false, `${game.name}: the page has no errors (${error.message})`));
      // navigator.language, from which the page takes its code page.
      if (game.language) {
        await page.evaluateOnNewDocument((language) => {
          Object.defineProperty(navigator, 'language', { get: () => language });
        }, game.language);
      }
      if (game.touch) await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
      else await page.setViewport({ width: 1280, height: 800 });
      for (let r = 0; r < game.runs.length; ++r) {
        const name = `${game.name} game, run ${r + 1}`;
        const run = { ...game.runs[r], touch: game.touch };
        if (!(await playRun(page, server.url, run, expected[g].runs[r], name))) break;
        console.log(`${name}: ${game.runs[r].steps.length} steps, every screen as the reference`);
      }
      if (game.touch) {
        const width = await page.evaluate(() => document.documentElement.scrollWidth);
        check(width <= 390, `the phone page fits its width (${width} px)`);
      }
      await context.close();
    }
    const context = await browser.createBrowserContext();
    await checkReportIntervals(await context.newPage(), server.url);
    await context.close();
    await checkFailures(browser, server.url, { check, waitFor });
    await checkPageLife(browser, server.url, { check, waitFor });
  } finally {
    await close();
    await server.close();
  }
  console.log(`browser tests: ${failures === 0 ? 'passed' : `${failures} failed`} in ${((Date.now() - started) / 1000).toFixed(1)} s`);
  process.exit(failures === 0 ? 0 : 1);
}

main().catch((error) => {
  console.error(`FAIL: ${error.stack || error}`);
  process.exit(1);
});
