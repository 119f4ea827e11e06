// What the player sees when part of the page fails: a sound chip that does not load or that
// fails in the audio thread (the game goes on, silent, and the page says why), a game that
// does not load, and a game that stops after it has started, by an abort or a trap in its
// run (the page says so and offers the next game instead of a screen that no longer answers).
// Missing and damaged files come from the browser's request interception.

// The game's faults are stand-ins: the module's own abort, through the page's test hook, and
// a WebAssembly.RuntimeError (what a trap throws) from the first frame the game presents once
// it has taken a key.
const abortAfterStart = async (page) => {
  await page.evaluate(() => window.bravik.abortGame('a fault for the test'));
};
// The page's own script tag, since Chromium tells the page of no rejection that code run from
// the test (page.evaluate) throws; an inline one, which the page's policy refuses unless the
// test sets the policy aside.
const trapInTheRun = async (page) => {
  await page.setBypassCSP(true);
  await page.reload();
  await page.waitForFunction(() => window.bravik && window.bravik.logoShownAt() !== null &&
                             !document.getElementById('settings-button').disabled);
  await page.addScriptTag({
    content: "window.ImageData = function trap() { throw new WebAssembly.RuntimeError('unreachable (a trap for the test)'); };",
  });
  await page.keyboard.press('Enter');
};

const cases = [
  { what: 'a sound chip that does not load', files: { 'bravik-chip.wasm': { status: 404, body: '' } },
    notice: /^No sound: the page could not load its sound chip\.$/ },
  { what: 'a sound chip that fails in the audio thread',
    files: { 'bravik-chip.wasm': { status: 200, contentType: 'application/wasm', body: 'not a program' } },
    notice: /^The sound stopped: the sound chip failed\.$/ },
  { what: 'a game that does not load', files: { 'bravik-game.wasm': { status: 404, body: '' } },
    ended: /^bravik: the game could not start: / },
  { what: 'an abort after the start', act: abortAfterStart, ended: /^The game stopped: something went wrong inside it/ },
  { what: 'a trap in the game\'s run', act: trapInTheRun, ended: /^The game stopped: something went wrong inside it/ },
];

const shown = (page) => page.evaluate(() => ({
  notice: document.getElementById('notice').textContent,
  ended: document.getElementById('ended').hidden ? null : document.getElementById('ended-text').textContent,
  touch: !document.getElementById('touch').hidden,
}));

async function tryCase(browser, url, c, { check, waitFor }) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.setRequestInterception(true);
    page.on('request', (request) => {
      const name = new URL(request.url()).pathname.split('/').pop();
      if (c.files && c.files[name]) request.respond(c.files[name]);
      else request.continue();
    });
    await page.goto(`${url}?seed=1`);
    if (c.notice) {
      // The game goes on without sound: it shows its logo and takes a key.
      await waitFor(page, (n) => new RegExp(n).test(document.getElementById('notice').textContent),
                    `${c.what}: the notice`, 15000, c.notice.source).catch(async (error) => {
        throw new Error(`${error.message}; the page shows ${JSON.stringify(await shown(page))}`);
      });
      await waitFor(page, () => window.bravik && window.bravik.logoShownAt() !== null, `${c.what}: the logo`);
      await page.keyboard.press('Enter');
      await waitFor(page, () => window.bravik.inputs().taken === 1, `${c.what}: the game taking a key`);
      const state = await shown(page);
      const sound = await page.evaluate(() => window.bravik.sound());
      check(state.ended === null && sound.failed, `${c.what}: the game goes on without sound (${JSON.stringify(state)})`);
      check(errors.length === 0, `${c.what}: no error escapes the page (${errors.join('; ')})`);
      console.log(`${c.what}: the game goes on, the page says why there is no sound`);
      return;
    }
    if (c.act) {
      await waitFor(page, () => window.bravik && window.bravik.logoShownAt() !== null &&
                    !document.getElementById('settings-button').disabled, `${c.what}: the started game`);
      await c.act(page);
    }
    await waitFor(page, () => !document.getElementById('ended').hidden, `${c.what}: the end panel`).catch(async (error) => {
      throw new Error(`${error.message}; the page shows ${JSON.stringify(await shown(page))}`);
    });
    const state = await shown(page);
    check(c.ended.test(state.ended), `${c.what}: the player is told (${JSON.stringify(state.ended)})`);
    check(state.notice === '' && !state.touch, `${c.what}: no notice and no buttons beside the end (${JSON.stringify(state)})`);
    const ended = await page.evaluate(() => window.bravik.ended);
    check(ended && ended.status === 1, `${c.what}: the game's end is a failure (${JSON.stringify(ended)})`);
    if (c.act) {
      // Nothing reaches the stopped game, and its music does not hang on.
      const before = await page.evaluate(() => window.bravik.inputs().delivered);
      await page.keyboard.press('ArrowUp');
      const after = await page.evaluate(() => window.bravik.inputs().delivered);
      check(after === before, `${c.what}: keys no longer go to the game (${before} inputs, then ${after})`);
      await waitFor(page, () => window.bravik.sound().state !== 'running', `${c.what}: the sound suspended`);
    }
    console.log(`${c.what}: the page says so and offers the next game`);
  } catch (error) {
    check(false, error.message);
  } finally {
    await context.close();
  }
}

export async function checkFailures(browser, url, helpers) {
  for (const c of cases) await tryCase(browser, url, c, helpers);
}
