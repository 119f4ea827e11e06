// The README's pictures of the page (make web-screenshots): the board of a two-player game in
// a desktop browser, and the same on a phone with its buttons, as headless Chromium shows
// them.
//
//   node screenshots.mjs PAGE_DIR OUT_DIR
import { join } from 'node:path';

import { launchBrowser } from './browser.mjs';
import { servePage } from './serve.mjs';

const [folder, out] = process.argv.slice(2);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function board(page, url, keys) {
  await page.goto(`${url}?seed=16&clock=21:30`);
  await page.waitForFunction(() => window.bravik && window.bravik.prompt().ask === 1, { timeout: 10000 });
  for (const step of keys) {
    await step();
    await sleep(150);
  }
  await sleep(400);
}

const server = await servePage(folder);
const { browser, close } = await launchBrowser();
try {
  const desktop = await (await browser.createBrowserContext()).newPage();
  await desktop.setViewport({ width: 1024, height: 840 });
  const k = desktop.keyboard;
  await board(desktop, server.url, [() => k.press('Enter'), () => k.type('ann'), () => k.press('Enter'),
    () => k.press('Enter'), () => k.type('bob'), () => k.press('Enter'), () => k.press('Enter'), () => k.press('Enter'),
    () => k.press('ArrowUp'), () => k.type('x')]);
  await desktop.screenshot({ path: join(out, 'web-desktop.png') });

  const phone = await (await browser.createBrowserContext()).newPage();
  await phone.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  const tap = (label) => async () => {
    const buttons = await phone.$$('#touch button');
    for (const b of buttons) if ((await b.evaluate((x) => x.textContent)).endsWith(label)) return b.tap();
    throw new Error(`no button ${label}`);
  };
  await board(phone, server.url, [tap('Take'), tap('Keyboard'), () => phone.keyboard.type('Tina'), tap('Done'),
    tap('Take'), tap('Keyboard'), () => phone.keyboard.type('Tom'), tap('Done'), tap('Take'), tap('Done')]);
  await phone.screenshot({ path: join(out, 'web-phone.png') });
} finally {
  await close();
  await server.close();
}
