// The page as a game in a browser is expected to be: kept for offline play and installable,
// silent while hidden, asking before a game in progress is left, with its keys told on the
// page, a volume that acts at once, controls large enough for a finger, and a strict content
// policy; and robust against huge pastes into its fields.
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const policy = "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; connect-src 'self'; style-src 'self'; " +
  "img-src 'self' data:; manifest-src 'self'; worker-src 'self'; base-uri 'none'; form-action 'self'";
const ask = { anyKey: 0, gallery: 1, name: 2, guess: 3 };

// A context of its own, or the browser's own (not incognito) where `lasting`.
async function newPage(browser, viewport, lasting) {
  const context = lasting ? { newPage: () => browser.newPage(), close: async () => {} } : await browser.createBrowserContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  // Whatever the page's policy refuses, counted by the page itself.
  await page.evaluateOnNewDocument(() => {
    window.policyViolations = [];
    document.addEventListener('securitypolicyviolation', (e) => window.policyViolations.push(`${e.violatedDirective} ${e.blockedURI}`));
  });
  await page.setViewport(viewport || { width: 1280, height: 800 });
  return { context, page, errors };
}

// Waits until the game has taken every input and asks `asked`.
async function settle(page, waitFor, asked, what) {
  await waitFor(page, (a) => {
    const i = window.bravik.inputs();
    return i.taken === i.delivered && window.bravik.prompt().ask === a;
  }, what, 15000, asked);
}

async function started(page, waitFor, url) {
  await page.goto(url);
  await waitFor(page, () => window.bravik && window.bravik.logoShownAt() !== null &&
                !document.getElementById('settings-button').disabled, 'the game to start');
}

// From the logo to the gallery, as the key scripts do.
async function toTheGallery(page, waitFor) {
  await page.keyboard.press('ArrowDown');
  await settle(page, waitFor, ask.gallery, 'the gallery');
}

// From the logo to the board with two players, from the keyboard.
async function toTheBoard(page, waitFor) {
  await toTheGallery(page, waitFor);
  await page.keyboard.press('Enter');
  await settle(page, waitFor, ask.name, 'the first name');
  await page.keyboard.type('ann');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');
  await settle(page, waitFor, ask.name, 'the second name');
  await page.keyboard.type('bob');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');
  await settle(page, waitFor, ask.guess, 'the board');
}

async function checkPolicyAndBounds(browser, url, { check, waitFor }) {
  const { context, page, errors } = await newPage(browser);
  try {
    await started(page, waitFor, `${url}?seed=7`);
    const meta = await page.$eval('meta[http-equiv="Content-Security-Policy"]', (m) => m.content);
    check(meta === policy, `the page's content policy is the strict one (${meta})`);
    // A huge value in the song field is refused by the game's own check, and the game goes on.
    await page.click('#settings-button');
    await waitFor(page, () => document.getElementById('settings-text').textContent !== '', 'the settings panel');
    const maxLengths = await page.$$eval('#settings-form input:not([type="checkbox"]):not([type="number"])', (inputs) => inputs.map((i) => i.maxLength));
    check(maxLengths.every((n) => n > 0 && n <= 255), `every text field of the panel has a maxlength (${maxLengths})`);
    await page.$eval('#settings-form [name="songFile"]', (input) => { input.value = 'x'.repeat(1315000); });
    await page.click('#settings-save');
    await waitFor(page, () => /nothing changed/.test(document.getElementById('settings-message').textContent), 'the refused song');
    const message = await page.$eval('#settings-message', (m) => m.textContent);
    check(/255/.test(message), `a huge song name is refused by its length (${message})`);
    await page.click('#settings-form button[value="close"]');
    await toTheGallery(page, waitFor);
    // A huge paste at the name prompt: only what the key buffer can hold reaches the game.
    await page.keyboard.press('Enter');
    await settle(page, waitFor, ask.name, 'the name prompt');
    const before = await page.evaluate(() => window.bravik.inputs().delivered);
    await page.$eval('#typing', (field) => {
      field.value = `  ${'y'.repeat(1000000)}`;
      field.dispatchEvent(new Event('input'));
    });
    const after = await page.evaluate(() => window.bravik.inputs().delivered);
    check(after - before === 15, `a paste of a million characters gives the game 15 (${after - before})`);
    await waitFor(page, () => { const i = window.bravik.inputs(); return i.taken === i.delivered; }, 'the paste taken');
    // Ctrl+C ends the game, in words.
    await page.keyboard.down('Control');
    await page.keyboard.press('c');
    await page.keyboard.up('Control');
    await waitFor(page, () => window.bravik.ended, 'the end after Ctrl+C');
    const ended = await page.$eval('#ended-text', (t) => t.textContent);
    check(!/status/.test(ended) && /Ctrl\+C/.test(ended), `Ctrl+C's end is told in words (${ended})`);
    const violations = await page.evaluate(() => window.policyViolations);
    check(violations.length === 0, `the page plays within its content policy (${violations.join('; ')})`);
    check(errors.length === 0, `no error escapes the page (${errors.join('; ')})`);
  } finally {
    await context.close();
  }
}

// A game under way asks before it is left; at the logo and after the end it does not.
async function checkLeaving(browser, url, { check, waitFor }) {
  const leave = async (page) => {
    let asked = false;
    page.on('dialog', (dialog) => {
      asked = dialog.type() === 'beforeunload';
      dialog.accept();
    });
    await page.close({ runBeforeUnload: true });
    await sleep(500);
    return asked;
  };
  for (const where of ['the logo', 'the board', 'the end']) {
    const { context, page } = await newPage(browser);
    try {
      await started(page, waitFor, `${url}?seed=4`);
      await page.click('#screen'); // the user's gesture a browser wants before it may ask
      if (where !== 'the logo') await toTheBoard(page, waitFor);
      if (where === 'the end') {
        await page.keyboard.down('Control');
        await page.keyboard.press('c');
        await page.keyboard.up('Control');
        await waitFor(page, () => window.bravik.ended, 'the end');
      }
      const asked = await leave(page);
      check(asked === (where === 'the board'), `leaving at ${where} ${where === 'the board' ? 'asks' : 'does not ask'} (asked: ${asked})`);
    } finally {
      await context.close();
    }
  }
}

// F1 and "?" show the keys, naming the menu key as the settings have it; the key left of 1
// opens the status screen whatever it types.
async function checkHelp(browser, url, { check, waitFor }) {
  const { context, page } = await newPage(browser);
  try {
    await started(page, waitFor, `${url}?seed=9`);
    await toTheBoard(page, waitFor);
    await page.keyboard.press('F1');
    const shown = await page.evaluate(() => ({
      open: document.getElementById('help').open,
      menuKey: [...document.querySelectorAll('#help .menu-key')].map((e) => e.textContent),
    }));
    check(shown.open && shown.menuKey.every((k) => k === '½'), `F1 shows the keys with the menu key ½ (${JSON.stringify(shown)})`);
    const delivered = await page.evaluate(() => window.bravik.inputs().delivered);
    await page.keyboard.press('ArrowUp');
    check(await page.evaluate((d) => window.bravik.inputs().delivered === d, delivered), 'no key reaches the game while the help is open');
    await page.keyboard.press('Escape');
    await waitFor(page, () => !document.getElementById('help').open, 'the help closed');
    await page.click('#help-button');
    check(await page.evaluate(() => document.getElementById('help').open), 'the ? button shows the keys');
    await page.keyboard.press('Escape');
    // On a US keyboard the key left of 1 types a backquote: the page opens the status screen.
    await page.keyboard.press('Backquote');
    await settle(page, waitFor, ask.anyKey, 'the status screen from the key left of 1');
    console.log('the keys\' help: F1 and ?, the menu key named; the key left of 1 opens the status screen');
  } finally {
    await context.close();
  }
}

// Mute and volume act at once and are kept; the sound stands still while the page is hidden
// and goes on from where it was.
async function checkSound(browser, url, { check, waitFor }) {
  const { context, page } = await newPage(browser);
  try {
    await started(page, waitFor, `${url}?seed=2`);
    await page.keyboard.press('ArrowDown'); // a key starts the sound; the logo's song plays
    await waitFor(page, () => window.bravik.sound().state === 'running' && window.bravik.sound().reports > 2, 'the sound');
    await page.click('#mute');
    await waitFor(page, () => window.bravik.sound().gain < 0.001, 'the muted sound', 2000).catch(() => {});
    check(await page.evaluate(() => window.bravik.sound().gain) < 0.001, 'mute silences the sound at once');
    page.on('dialog', (dialog) => dialog.accept());
    await page.reload();
    await waitFor(page, () => window.bravik && window.bravik.sound().gain !== null, 'the sound after a reload');
    const kept = await page.evaluate(() => ({ pressed: document.getElementById('mute').getAttribute('aria-pressed'), gain: window.bravik.sound().gain }));
    check(kept.pressed === 'true' && kept.gain === 0, `mute is kept over a reload (${JSON.stringify(kept)})`);
    await page.$eval('#volume', (slider) => { slider.value = '50'; slider.dispatchEvent(new Event('input')); });
    await page.keyboard.press('ArrowDown');
    await waitFor(page, () => Math.abs(window.bravik.sound().gain - 0.25) < 0.01, 'the volume at half', 2000).catch(() => {});
    const gain = await page.evaluate(() => window.bravik.sound().gain);
    check(Math.abs(gain - 0.25) < 0.01, `the slider at half unmutes and sets the volume (gain ${gain})`);
    await waitFor(page, () => window.bravik.sound().state === 'running', 'the sound again');

    // Hidden: another tab in front.
    await sleep(300);
    const other = await context.newPage();
    await other.bringToFront();
    await waitFor(page, () => document.visibilityState === 'hidden', 'the page hidden');
    await sleep(300);
    const a = await page.evaluate(() => window.bravik.sound());
    await sleep(800);
    const b = await page.evaluate(() => window.bravik.sound());
    check(a.state !== 'running' && b.frames === a.frames && b.position === a.position,
          `while hidden the audio thread renders nothing (${a.state}, ${a.frames} then ${b.frames} frames)`);
    await page.bringToFront();
    await waitFor(page, () => window.bravik.sound().state === 'running', 'the sound when shown again');
    await sleep(600);
    const c = await page.evaluate(() => window.bravik.sound());
    const secondsOn = (c.position - b.position) / 49716;
    check(c.frames > b.frames && secondsOn > 0.2 && secondsOn < 1.0,
          `shown again, the song goes on from where it stood (${secondsOn.toFixed(2)} s of song in 0.6 s, ${c.lateWrites} late writes)`);
    console.log(`the sound: mute and volume at once and kept; still while hidden, on from where it was (${secondsOn.toFixed(2)} s)`);
    await other.close();
  } finally {
    await context.close();
  }
}

// Every control at least 44x44 CSS pixels, within the page's width.
async function controls(page) {
  return page.evaluate(() => [...document.querySelectorAll('button, input, select, label.check')].filter((e) => {
    if (e.id === 'typing' || (e.type === 'checkbox')) return false;
    const r = e.getBoundingClientRect();
    return r.width > 0 && r.height > 0;
  }).map((e) => {
    const r = e.getBoundingClientRect();
    return { name: e.id || e.name || e.textContent.trim(), width: r.width, height: r.height, right: r.right };
  }));
}

async function checkPhone(browser, url, { check, waitFor }) {
  const upright = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
  const sideways = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };
  const { context, page } = await newPage(browser, upright);
  try {
    await started(page, waitFor, `${url}?seed=3`);
    const viewport = await page.$eval('meta[name="viewport"]', (m) => m.content);
    check(!/user-scalable\s*=\s*no|maximum-scale/.test(viewport), `zoom is allowed (${viewport})`);
    // A tap on the picture goes on where any key does.
    const box = await page.$eval('#screen', (c) => { const r = c.getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2, height: r.height }; });
    check(box.height > 390 * 0.8, `upright the picture is taller than its 4:3 (${box.height.toFixed(0)} px high, 390 wide)`);
    await page.touchscreen.tap(box.x, box.y);
    await waitFor(page, () => window.bravik.inputs().taken === 1 && window.bravik.prompt().ask !== 0,
                  'the game going on from its logo after a tap on the picture');
    for (const [name, viewportOf] of [['upright', upright], ['sideways', sideways]]) {
      await page.setViewport(viewportOf);
      await sleep(300);
      const small = (await controls(page)).filter((c) => c.width < 44 || c.height < 44);
      check(small.length === 0, `${name}, every control is at least 44x44 (${JSON.stringify(small)})`);
      await page.click('#settings-button');
      await sleep(200);
      const inPanel = (await controls(page)).filter((c) => c.width < 44 || c.height < 44);
      check(inPanel.length === 0, `${name}, every control of the settings panel is at least 44x44 (${JSON.stringify(inPanel)})`);
      await page.click('#settings-form button[value="close"]');
    }
  } finally {
    await context.close();
  }
  // 200% zoom on a window 1280 pixels wide: 640 CSS pixels, nothing sideways.
  const zoomed = await newPage(browser, { width: 640, height: 400, deviceScaleFactor: 2 });
  try {
    await started(zoomed.page, waitFor, `${url}?seed=3`);
    const fit = await zoomed.page.evaluate(() => ({ scroll: document.documentElement.scrollWidth, width: window.innerWidth }));
    const outside = (await controls(zoomed.page)).filter((c) => c.right > 640);
    check(fit.scroll <= fit.width && outside.length === 0, `at 200% zoom the page reflows into 640 px (${JSON.stringify(fit)}, outside: ${JSON.stringify(outside)})`);
    console.log('the phone: controls of 44x44 upright and sideways, zoom allowed, a tap on the picture goes on; 200% zoom reflows');
  } finally {
    await zoomed.context.close();
  }
}

// The page kept by its service worker: installable, and after a game it plays again, to the
// board, with no network.
async function checkOffline(browser, url, { check, waitFor }) {
  const { page, errors } = await newPage(browser, undefined, true);
  try {
    await started(page, waitFor, `${url}?seed=6`);
    check(await page.evaluate(() => window.bravik.offline()), 'the page registers its service worker');
    await waitFor(page, () => navigator.serviceWorker.controller !== null, 'the service worker in control', 20000);
    const cdp = await page.createCDPSession();
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    check(installabilityErrors.length === 0, `the browser finds the page installable (${JSON.stringify(installabilityErrors)})`);
    const manifest = await cdp.send('Page.getAppManifest');
    check(manifest.errors.length === 0 && manifest.data !== '', `the manifest is valid (${JSON.stringify(manifest.errors)})`);
    await page.keyboard.down('Control');
    await page.keyboard.press('c');
    await page.keyboard.up('Control');
    await waitFor(page, () => window.bravik.ended, 'the end of the first game');
    await page.setOfflineMode(true);
    await Promise.all([page.waitForNavigation(), page.click('#again')]);
    await waitFor(page, () => window.bravik && window.bravik.logoShownAt() !== null &&
                  !document.getElementById('settings-button').disabled, 'the game again, offline');
    await toTheBoard(page, waitFor);
    const sound = await page.evaluate(() => window.bravik.sound());
    check(!sound.failed, 'offline, the sound chip loads too');
    check(errors.length === 0, `offline, no error escapes the page (${errors.join('; ')})`);
    console.log('offline: installable; after a game, Play again with no network plays to the board');
  } finally {
    await page.close();
  }
}

export async function checkPageLife(browser, url, helpers) {
  for (const part of [checkPolicyAndBounds, checkLeaving, checkHelp, checkSound, checkPhone, checkOffline]) {
    try {
      await part(browser, url, helpers);
    } catch (error) {
      helpers.check(false, `${part.name}: ${error.message}`);
    }
  }
}
