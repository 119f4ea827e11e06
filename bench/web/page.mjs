// The page's figures (make bench-web): what it transfers (gzip -9 of each file, summed), how
// soon headless Chromium shows the logo, and what the page costs while the game waits for a
// key: the main thread's busy time, the whole browser's CPU time (the audio thread's chip
// included) and the frames drawn, over five seconds at the gallery and at the board, and at
// the gallery with the music off.
//
//   node page.mjs PAGE_DIR
//
// It uses the browser tests' puppeteer-core (tests/web, npm ci) and their static server.
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

const here = dirname(fileURLToPath(import.meta.url));
const tests = join(here, '..', '..', 'tests', 'web');
const { launchBrowser } = await import(join(tests, 'browser.mjs'));
const { servePage } = await import(join(tests, 'serve.mjs'));

const folder = process.argv[2];
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function transfer() {
  let raw = 0;
  let packed = 0;
  for (const name of readdirSync(folder)) {
    const bytes = readFileSync(join(folder, name));
    raw += bytes.length;
    packed += gzipSync(bytes, { level: 9 }).length;
  }
  console.log(`page: ${readdirSync(folder).length} files, ${(raw / 1024).toFixed(0)} KiB, ${(packed / 1024).toFixed(0)} KiB with gzip -9`);
}

// User and system time of every process of the browser, in seconds (Linux).
function browserCpu(pid) {
  const ticks = 100; // USER_HZ
  let total = 0;
  const children = (p) => {
    try {
      return readFileSync(`/proc/${p}/task/${p}/children`, 'utf8').split(' ').filter(Boolean).map(Number);
    } catch {
      return [];
    }
  };
  const walk = (p) => {
    try {
      const fields = readFileSync(`/proc/${p}/stat`, 'utf8').split(') ')[1].split(' ');
      total += (Number(fields[11]) + Number(fields[12])) / ticks;
    } catch {
      return;
    }
    for (const c of children(p)) walk(c);
  };
  walk(pid);
  return total;
}

async function idle(page, session, pid, what) {
  const metric = async () => Object.fromEntries((await session.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  await sleep(1000);
  const before = await metric();
  const cpuBefore = browserCpu(pid);
  const framesBefore = await page.evaluate(() => window.bravik.framesPresented());
  await sleep(5000);
  const after = await metric();
  const cpu = (browserCpu(pid) - cpuBefore) / 5;
  const frames = (await page.evaluate(() => window.bravik.framesPresented())) - framesBefore;
  const busy = (after.TaskDuration - before.TaskDuration) / 5;
  console.log(`waiting at ${what}: main thread busy ${(busy * 1000).toFixed(1)} ms a second, whole browser ${(cpu * 100).toFixed(1)}% of one core, ${frames / 5} frames drawn a second`);
}

const server = await servePage(folder);
const { browser, close } = await launchBrowser();
try {
  transfer();
  const logo = [];
  for (let i = 0; i < 5; ++i) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(server.url);
    for (let t = 0; t < 100 && !(await page.evaluate(() => window.bravik && window.bravik.logoShownAt())); ++t) await sleep(20);
    logo.push(await page.evaluate(() => window.bravik.logoShownAt()));
    await context.close();
  }
  logo.sort((a, b) => a - b);
  console.log(`logo shown ${logo[2].toFixed(0)} ms after the page began to load (median of 5; ${logo.map((t) => t.toFixed(0)).join(', ')})`);

  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  await page.goto(`${server.url}?seed=16&clock=21:30`);
  await sleep(3000);
  await idle(page, session, browser.process().pid, 'the gallery, the opening song playing');
  for (const key of ['Enter', 'a', 'Enter', 'Enter', 'b', 'Enter', 'Enter', 'Enter']) await page.keyboard.press(key);
  await idle(page, session, browser.process().pid, 'the board, the name blinking, the song playing');
  const sound = await page.evaluate(() => window.bravik.sound());
  console.log(`sound: ${sound.rate} Hz, ${sound.lateWrites} register writes reached the audio thread after their sample`);
  // Without music nothing wakes the game but the blink.
  await page.click('#settings-button');
  await page.$eval('#settings-form [name="musicOn"]', (box) => { box.checked = false; });
  await Promise.all([page.waitForNavigation(), page.click('#settings-restart')]);
  await sleep(3000);
  await idle(page, session, browser.process().pid, 'the gallery, music off');
} finally {
  await close();
  await server.close();
}
