// A phone for the party tests: a page in a browser context of its own (its own storage, so
// its own seat token), at a phone's size with touch, and what its page shows as data.
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export const phoneSize = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

export async function openPhone(browser, name, url, { joinPage = false } = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(phoneSize);
  const problems = [];
  page.on('pageerror', (e) => problems.push(`${name}: ${e.message}`));
  page.on('console', (m) => {
    // A file that is missing shows as a response below, with its address.
    if (m.type() === 'error' && !m.text().startsWith('Failed to load resource')) problems.push(`${name}: console: ${m.text()}`);
  });
  const fetched = [];
  page.on('response', (r) => {
    // Far phones' music needs the web build's chip, missing where `make web` was not run.
    const url = new URL(r.url());
    fetched.push(url.pathname);
    const file = url.pathname.split('/').at(-1);
    if (r.status() >= 400 && !['music.js', 'chip-worklet.js', 'bravik-chip.wasm'].includes(file)) {
      problems.push(`${name}: ${r.status()} for ${url.pathname}`);
    }
  });
  const phone = {
    name, context, page, problems, fetched,
    async open(to) {
      await page.goto(to, { waitUntil: 'load' });
      await page.waitForFunction(() => window.bravikParty !== undefined, { timeout: 5000 });
    },
    state: () => page.evaluate(() => window.bravikParty?.state() ?? null),
    send: (message) => page.evaluate((m) => window.bravikParty.send(m), message),
    // Waits until `test(state)` holds; the state it held at.
    async until(test, what, timeoutMs = 8000) {
      const end = Date.now() + timeoutMs;
      let state = null;
      while (Date.now() < end) {
        state = await phone.state().catch(() => null);
        if (state && test(state)) return state;
        await sleep(25);
      }
      throw new Error(`${name}: ${what}: not within ${timeoutMs} ms; it showed ${JSON.stringify(state && {
        prompt: state.prompt, me: state.me, buttons: state.buttons, ask: state.ask, open: state.open })}`);
    },
    // A tap on the button of `key`, which must be on show and at least 44x44 CSS pixels.
    async tap(key) {
      const box = await page.evaluate((k) => {
        const b = document.querySelector(`#buttons button[data-key="${k}"]`);
        if (!b) return null;
        const r = b.getBoundingClientRect();
        return { x: r.x, y: r.y, width: r.width, height: r.height };
      }, key);
      if (!box) throw new Error(`${name}: no button for ${key}`);
      if (box.width < 44 || box.height < 44) throw new Error(`${name}: the ${key} button is ${box.width}x${box.height}`);
      await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    },
    // The name typed with the phone's own keyboard into the name field, then Done tapped.
    async typeName(text) {
      await page.waitForSelector('#name-form:not([hidden])', { timeout: 5000 });
      const field = await page.$('#name');
      const box = await field.boundingBox();
      await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
      await page.keyboard.type(text);
      const done = await (await page.$('#name-done')).boundingBox();
      if (done.width < 44 || done.height < 44) throw new Error(`${name}: the Done button is ${done.width}x${done.height}`);
      await page.touchscreen.tap(done.x + done.width / 2, done.y + done.height / 2);
    },
    async turnMirrorOn() {
      const box = await (await page.$('#mirror')).boundingBox();
      await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
      await phone.until((s) => s.mirror !== null, 'the mirrored screen');
    },
  };
  if (joinPage) await page.goto(url, { waitUntil: 'load' });
  else await phone.open(url);
  return phone;
}
