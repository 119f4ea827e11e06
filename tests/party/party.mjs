// A party in a real browser: the host program started for real in party mode, and three
// phones (separate browser contexts, phone size, touch) that play whole games by taps alone.
// At every wait of the game each phone must show what the game asks its player (or who is
// asked), and each phone's mirrored screen must equal the host's screen cells. Also: a phone
// reloads mid-game and keeps its seat; a seat whose phone has gone is played from the host's
// keyboard and its phone comes back to it; refused: no code, a wrong code and many in a row,
// an out-of-turn key, oversized, malformed and flooding messages, with the game and the other
// phones going on; a second game in the same room with the same phones; a name with ø typed on
// a phone under code page 865.
//
//   node party.mjs --bravik EXE --data DIR
//
// Chromium: see ../web/browser.mjs.
import { launchBrowser } from '../web/browser.mjs';
import { startHost, terminalKeys } from './host.mjs';
import { openPhone } from './phones.mjs';

const args = Object.fromEntries(process.argv.slice(2).reduce((pairs, a, i, all) => {
  if (a.startsWith('--')) pairs.push([a.slice(2), all[i + 1]]);
  return pairs;
}, []));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
let failures = 0;
function check(ok, what) {
  if (!ok) {
    ++failures;
    console.error(`FAIL: ${what}`);
  }
  return ok;
}

// The host's next wait after the one numbered `after`.
async function hostWait(host, after, timeoutMs = 10000) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    const screen = host.screen();
    if (screen && screen.ask !== after) return screen;
    if (host.exited) throw new Error(`the host ended: ${JSON.stringify(host.exited)}`);
    await sleep(20);
  }
  throw new Error(`the host asked nothing new after wait ${after} within ${timeoutMs} ms`);
}

// Bytes of the screen as text, a cell's character only: for finding names on it.
function screenText(wait) {
  const bytes = Buffer.from(wait.cells, 'hex');
  let out = '';
  for (let i = 0; i < bytes.length; i += 2) out += String.fromCharCode(bytes[i]);
  return out;
}

function sameScreen(mirror, wait) {
  return mirror !== null && mirror.mode === wait.mode && mirror.cells === wait.cells &&
    mirror.cursor.column === wait.cursor[0] && mirror.cursor.row === wait.cursor[1] &&
    mirror.cursor.shape === wait.cursor[2];
}

class Party {
  host;
  phones = [];
  away = new Set();
  wait = null;
  waits = 0;

  constructor(host) { this.host = host; }

  get here() { return this.phones.filter((p) => !this.away.has(p)); }
  url() { return `${this.host.base}/${this.host.code()}/`; }

  // The next wait of the game: every phone here shows its question, and its mirror the
  // host's screen.
  async next() {
    this.wait = await hostWait(this.host, this.wait?.ask);
    ++this.waits;
    const id = this.wait.ask;
    const states = new Map();
    for (const phone of this.here) {
      states.set(phone, await phone.until((s) => s.ask !== null && s.ask.id === id, `the question of wait ${id}`));
      const shown = await phone.until((s) => sameScreen(s.mirror, this.wait) || s.ask?.id !== id, `the mirror of wait ${id}`)
        .catch(() => null);
      check(shown !== null && (shown.ask?.id !== id || sameScreen(shown.mirror, this.wait)),
        `${phone.name}'s mirror equals the host's screen at wait ${id} (${this.wait.what})`);
    }
    this.states = states;
    return this.wait;
  }

  asked() { return this.here.filter((p) => this.states.get(p)?.ask?.you === true); }
  seatOf(phone) { return this.states.get(phone)?.welcome?.seat ?? 0; }
  phoneOfSlot(slot) {
    return this.here.find((p) => this.seatOf(p) === slot) ?? null;
  }

  // Nothing happens on the host for a while: what a refused key must leave.
  async nothingFor(ms) {
    const before = this.host.screen()?.ask;
    await sleep(ms);
    return this.host.screen()?.ask === before;
  }
}

// Each phone registers itself in turn: the gallery, then its name; then "start the game".
async function register(party, names) {
  for (let slot = 1; slot <= names.length; ++slot) {
    let wait = await party.next();
    while (wait.what !== 'gallery' || wait.slot !== slot) {
      if (wait.what === 'anyKey') await party.asked()[0]?.tap('go');
      wait = await party.next();
    }
    const [phone, ...others] = party.asked();
    check(phone === party.phones[slot - 1] && others.length === 0,
      `the gallery of player ${slot} is asked of phone ${slot} only (${party.asked().map((p) => p.name)})`);
    for (const other of party.here.filter((p) => p !== phone)) {
      const s = party.states.get(other);
      check(s.buttons.length === 0 && s.prompt.startsWith('Waiting for'), `${other.name} waits while player ${slot} picks`);
    }
    if (slot === 1) {
      await phone.tap('down');
      wait = await party.next();
      check(wait.what === 'gallery' && wait.slot === 1, 'Next moves the gallery');
    }
    // A key from a phone that is not asked is dropped.
    await party.phones[slot % names.length].send({ type: 'key', ask: wait.ask, key: 'enter' });
    check(await party.nothingFor(400), `an Enter from a phone not asked leaves the gallery of player ${slot}`);
    await phone.tap('enter');
    wait = await party.next();
    check(wait.what === 'name' && wait.slot === slot, `Take asks player ${slot}'s name`);
    await phone.typeName(names[slot - 1]);
  }
  const wait = await party.next();
  check(wait.what === 'gallery' && wait.slot === names.length + 1, 'the next player\'s gallery after the names');
  const starter = party.phones[0];
  const state = party.states.get(starter);
  check(state.ask.canStart === true && state.buttons.some((b) => b.key === 'start'),
    'a seated phone offers "start the game" once two are in');
  await starter.tap('start');
}

// Raw sockets from a phone's page (its origin), each of which the host must close.
async function refusedMessages(phone) {
  return phone.page.evaluate(async (path) => {
    const trial = (send) => new Promise((resolve) => {
      const ws = new WebSocket(`ws://${location.host}${path}socket`);
      const timer = setTimeout(() => { ws.close(); resolve('still open'); }, 4000);
      ws.onopen = () => send(ws);
      ws.onclose = () => { clearTimeout(timer); resolve('closed'); };
    });
    return {
      malformed: await trial((ws) => { ws.send('{"type": "hello", "v": 1'); }),
      unknown: await trial((ws) => { ws.send(JSON.stringify({ type: 'hello', v: 1 })); ws.send(JSON.stringify({ type: 'teleport' })); }),
      version: await trial((ws) => { ws.send(JSON.stringify({ type: 'hello', v: 999 })); }),
      oversized: await trial((ws) => {
        ws.send(JSON.stringify({ type: 'hello', v: 1 }));
        ws.send(JSON.stringify({ type: 'name', ask: 1, text: 'x'.repeat(4000) }));
      }),
      flooding: await trial((ws) => {
        ws.send(JSON.stringify({ type: 'hello', v: 1 }));
        for (let i = 0; i < 500; ++i) ws.send(JSON.stringify({ type: 'mirror', on: i % 2 === 0 }));
      }),
    };
  }, new URL(phone.page.url()).pathname);
}

// The game played by taps until its end is confirmed: a status screen, a reload, a seat played
// from the host's keyboard, refused messages, and the hand-ons the game asks for.
async function playGame(party, { guesses, extras }) {
  let guessed = 0;
  let ending = false;
  let statusSeen = false;
  let reloaded = !extras;
  let hostPlayed = !extras;
  let refusedDone = !extras;
  for (;;) {
    const wait = await party.next();
    const asked = party.asked();
    if (wait.what === 'anyKey') {
      if (ending || wait.mode === 19) return wait;  // the end sequence: the high scores
      // A shared wait: any seated phone may go on; the one not holding the turn does.
      const seated = asked.filter((p) => party.seatOf(p) > 0);
      check(seated.length >= 2, `a shared wait is offered to every seated phone (${seated.map((p) => p.name)})`);
      await seated.at(-1).tap('go');
      continue;
    }
    if (wait.what === 'yesNo') {
      check(asked.length === 1, 'yes or no is asked of the turn holder\'s phone alone');
      await asked[0].tap(ending ? 'yes' : 'no');
      continue;
    }
    if (wait.what === 'player') {
      const offered = party.states.get(asked[0]).buttons.filter((b) => /^[1-4]$/.test(b.key));
      check(asked.length === 1 && offered.length > 0, 'the hand-on is asked of the holder\'s phone, with the players offered');
      await asked[0].tap(offered[0].key);
      continue;
    }
    check(wait.what === 'guess', `a guess is asked, not ${wait.what}`);
    const holder = party.phoneOfSlot(wait.slot);
    if (holder === null) {
      // The seat's phone has gone: the host's keyboard plays it.
      check(asked.length === 0, 'no phone is asked for a seat whose phone has gone');
      party.host.type(terminalKeys.up);
      hostPlayed = true;
      continue;
    }
    check(asked.length === 1 && asked[0] === holder, `only the turn holder's phone (${holder.name}) may guess`);
    const others = party.here.filter((p) => p !== holder);
    const holderName = party.states.get(holder).seats.find((s) => s.you)?.name ?? '';
    for (const other of others) {
      const s = party.states.get(other);
      check(s.buttons.length === 0 && s.prompt.includes('Waiting for') && (holderName === '' || s.prompt.includes(holderName)),
        `${other.name} says whose turn it is ("${s.prompt}")`);
    }
    if (!statusSeen) {
      statusSeen = true;
      await holder.tap('menu');
      continue;
    }
    if (!refusedDone) {
      refusedDone = true;
      const out = await others[0].send({ type: 'key', ask: wait.ask, key: 'up' });
      check(out === true && await party.nothingFor(400), 'a guess from a phone whose turn it is not is dropped');
      await holder.send({ type: 'key', ask: wait.ask, key: 'yes' });
      check(await party.nothingFor(300), 'a key that does not answer the guess is dropped');
      await holder.send({ type: 'key', ask: wait.ask - 1, key: 'up' });
      check(await party.nothingFor(300), 'a key for a question that has gone is dropped');
      const refused = await refusedMessages(others[0]);
      for (const [what, result] of Object.entries(refused)) check(result === 'closed', `a ${what} message closes its connection (${result})`);
      for (const phone of party.here) check((await phone.state()).open, `${phone.name} stays connected through the refusals`);
    }
    if (!reloaded && others.length > 0) {
      reloaded = true;
      const phone = others[0];
      const seat = party.seatOf(phone);
      await phone.page.reload({ waitUntil: 'load' });
      await phone.page.waitForFunction(() => window.bravikParty !== undefined);
      await phone.until((s) => s.welcome !== null && s.ask?.id === wait.ask, 'the question again after a reload');
      const state = await phone.state();
      check(state.welcome.seat === seat, `${phone.name} keeps seat ${seat} after a reload (${state.welcome.seat})`);
      await phone.turnMirrorOn();
    }
    if (!hostPlayed && guessed >= 2) {
      // One phone leaves; its seat is played from the host's keyboard until it comes back.
      const gone = others.at(-1);
      party.awaySeat = party.seatOf(gone);
      party.away.add(gone);
      await gone.page.goto('about:blank');
      party.awayUrl = party.url();
    }
    if (hostPlayed && party.away.size > 0) {
      for (const phone of party.away) {
        const seat = party.awaySeat;
        await phone.open(party.url());
        party.away.delete(phone);
        await phone.turnMirrorOn();
        const state = await phone.until((s) => s.welcome !== null, 'the welcome on coming back');
        check(state.welcome.seat === seat, `${phone.name} comes back to seat ${seat} (${state.welcome.seat})`);
      }
    }
    ++guessed;
    if (guessed >= guesses) {
      ending = true;
      await holder.tap('esc');
    } else {
      await holder.tap(guessed % 2 ? 'up' : 'down');
    }
  }
}

async function refusedWithoutCode(host, code) {
  const get = async (path) => (await fetch(`${host.base}${path}`, { redirect: 'manual' })).status;
  const join = await fetch(`${host.base}/`);
  const joinText = await join.text();
  check(join.status === 200 && joinText.includes('name="code"'), 'the join page is served at /');
  for (const path of ['/index.html', '/party.js', '/protocol.json', '/vga-fonts-437.bin', '/socket', '/join.html/x',
    '/HighScore.Lst', '/screens.jsonl']) {
    check(await get(path) !== 200, `${path} is not served without the code`);
  }
  check(await get(`/${code}/`) === 200 && await get(`/${code}/party.js`) === 200, 'the page is served with the code');
  for (const path of [`/${code}/HighScore.Lst`, `/${code}/../party.js`, `/${code}/screens.jsonl`, `/${code}/x/party.js`]) {
    check(await get(path) !== 200, `${path}: only the page's own files are served`);
  }
  const wrong = code === 'AAAAA' ? 'CCCCC' : 'AAAAA';
  check(await get(`/${wrong}/`) !== 200 && await get(`/${wrong}/party.js`) !== 200, 'a wrong code is refused');
  const viaForm = await fetch(`${host.base}/?code=${code.toLowerCase()}`, { redirect: 'manual' });
  check(viaForm.status === 303 && viaForm.headers.get('location')?.endsWith(`/${code}/`),
    `the join form's code leads to the room (${viaForm.status} ${viaForm.headers.get('location')})`);
}

async function main() {
  const { browser, close } = await launchBrowser();
  const host = await startHost({ bravik: args.bravik, data: args.data, codePage: '865' });
  const party = new Party(host);
  try {
    for (let i = 0; i < 50 && !host.code(); ++i) await sleep(100);
    const code = host.code();
    if (!check(typeof code === 'string', 'the host names its room code')) return;
    await refusedWithoutCode(host, code);

    // The first phone joins through the join page's form, the others through the link.
    const first = await openPhone(browser, 'phone 1', `${host.base}/`);
    await first.page.type('input[name=code]', code.toLowerCase());
    await Promise.all([first.page.waitForNavigation(), first.page.keyboard.press('Enter')]);
    await first.page.waitForFunction(() => window.bravikParty !== undefined);
    check(new URL(first.page.url()).pathname === `/${code}/`, 'the join form opens the room');
    party.phones.push(first);
    for (const n of [2, 3]) party.phones.push(await openPhone(browser, `phone ${n}`, party.url()));
    for (const phone of party.phones) {
      await phone.until((s) => s.welcome !== null, 'the welcome');
      await phone.turnMirrorOn();
    }

    await register(party, ['Knut', 'Bjørn', 'Siv']);
    const nameWait = party.host.screens().filter((s) => s.what === 'name' && s.slot === 2).at(-1);
    const end = await playGame(party, { guesses: 10, extras: true });
    const text = screenText(end);
    check(/BJ[\x9b\x9d]RN/.test(text), 'the name typed with ø on a phone is the host\'s ø (865) on the high scores');
    check(nameWait !== undefined, 'the second player was asked a name');

    // The end: the high scores, the credits; then a new game in the same room, a new code.
    let wait = end;
    while (wait.mode !== 19) {
      await party.asked()[0]?.tap('go');
      wait = await party.next();
    }
    const codeBefore = host.code();
    await party.asked()[0].tap('go');
    for (let i = 0; i < 100 && host.code() === codeBefore; ++i) await sleep(50);
    const newCode = host.code();
    check(newCode !== codeBefore, 'a new game draws a new room code');
    for (const phone of party.phones) {
      const s = await phone.until((st) => st.code === newCode, 'the new code followed');
      check(new URL(phone.page.url()).pathname === `/${newCode}/` && s.open, `${phone.name} follows the room to its new code`);
    }

    await register(party, ['Knut', 'Bjørn']);
    // Many wrong codes in a row: refused and then slowed down, while the game goes on.
    const statuses = [];
    for (let i = 0; i < 40; ++i) statuses.push((await fetch(`${host.base}/ZZZZ${'ACDEF'[i % 5]}/`)).status);
    check(statuses.every((s) => s !== 200), 'every wrong code is refused');
    check(statuses.includes(429), `many wrong codes in a row are slowed down (${[...new Set(statuses)]})`);
    await playGame(party, { guesses: 2, extras: false });
    for (const phone of party.phones) check((await phone.state()).open, `${phone.name} played on through the wrong codes`);
    for (const phone of party.phones) for (const p of phone.problems) check(false, p);
    console.log(`party: ${party.waits} waits checked on ${party.phones.length} phones`);
  } finally {
    await host.stop();
    await close();
  }
}

main().then(() => {
  if (failures > 0) {
    console.error(`party: ${failures} failure(s)`);
    process.exit(1);
  }
  console.log('party: all passed');
}).catch((error) => {
  console.error(error);
  process.exit(1);
});
