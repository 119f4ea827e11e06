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
import { Checks, options } from './checks.mjs';
import { startHost, terminalKeys } from './host.mjs';
import { openPhone } from './phones.mjs';

const args = options();
const checks = new Checks();
const check = (ok, what) => checks.check(ok, what);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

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

const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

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
      // The host's screen as it stands in this wait (its latest line of the wait).
      const latest = () => this.host.screens().filter((l) => l.ask === id && typeof l.cells === 'string').at(-1);
      const shown = await phone.until((s) => s.ask?.id !== id || sameScreen(s.mirror, latest()), `the mirror of wait ${id}`)
        .catch(() => null);
      if (!check(shown !== null && (shown.ask?.id !== id || sameScreen(shown.mirror, latest())),
        `${phone.name}'s mirror equals the host's screen at wait ${id} (${states.get(phone).ask?.what})`)) {
        const m = (await phone.state()).mirror;
        const h = latest();
        const differ = m && m.cells.length === h.cells.length
          ? [...Array(m.cells.length / 2).keys()].filter((i) => m.cells.substr(i * 2, 2) !== h.cells.substr(i * 2, 2)) : null;
        console.error(`  the host: mode ${h.mode} cursor ${h.cursor}; the phone: ${m && `mode ${m.mode} cursor ` +
          `${m.cursor.column},${m.cursor.row},${m.cursor.shape}`}; bytes that differ: ${differ ? differ.slice(0, 12) : 'all'}`);
      }
    }
    this.states = states;
    for (const phone of this.here) {
      const markup = await phone.page.evaluate(() => document.querySelectorAll('#prompt *, #me *, #seats li *, #buttons button *').length);
      check(markup === 0, `${phone.name} shows the host's texts as text, never as markup (wait ${id})`);
    }
    // What is asked and of whom, as the phones are told it.
    const told = [...states.values()][0]?.ask;
    if (told && this.wait.what === undefined) Object.assign(this.wait, { what: told.what, slot: told.slot });
    if (process.env.PARTY_DEBUG) {
      console.log(`wait ${id} ${this.wait.what} slot ${this.wait.slot} mode ${this.wait.mode}`, [...states].map(([p, st]) =>
        `${p.name}: seat ${this.seatOf(p)} you ${st.ask?.you} keys ${st.ask?.keys} "${st.prompt}"`).join(' | '));
    }
    return this.wait;
  }

  asked() { return this.here.filter((p) => this.states.get(p)?.ask?.you === true); }
  seatOf(phone) {
    const s = this.states.get(phone);
    return s?.seats?.find((seat) => seat.you === true)?.seat ?? s?.welcome?.seat ?? 0;
  }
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
      // From the third player on, a seated phone may start the game instead.
      const may = slot >= 3 && party.seatOf(other) > 0 ? ['start'] : [];
      check(same(s.buttons.map((b) => b.key), may) && s.prompt.startsWith('Waiting for'),
        `${other.name} waits while player ${slot} picks (${s.buttons.map((b) => b.key)})`);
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
  if (check(state.ask.canStart === true && state.buttons.some((b) => b.key === 'start'),
    `a seated phone offers "start the game" at the next player's gallery (${JSON.stringify(state.ask)})`)) {
    await starter.tap('start');
    return;
  }
  // Else the host's Enter takes the gallery, and the phone starts the game at the name.
  party.host.type(terminalKeys.enter);
  const name = await party.next();
  check(name.what === 'name' && party.states.get(starter).buttons.some((b) => b.key === 'start'),
    `a seated phone offers "start the game" at the next player's name (${JSON.stringify(party.states.get(starter).ask)})`);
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

// The number on show (column 30 of the top row): the guess that is right more often.
function goodGuess(wait) {
  const digits = /\d+/.exec(screenText(wait).slice(29, 32));
  return digits && Number(digits[0]) >= 49 ? 'down' : 'up';
}

// The game played by taps until its end is confirmed: a status screen, refused keys and
// messages, a reload, a phone that goes away while the host's keyboard plays its seat, the
// hand-ons the game asks for.
async function playGame(party, { guesses, extras }) {
  let guessed = 0;
  let ending = false;
  const todo = extras ? { status: true, refused: true, reload: true, away: true } : {};
  let hostPlayed = !extras;
  for (let waits = 0; ; ++waits) {
    if (waits > 400) throw new Error('the game did not end within 400 waits');
    const wait = await party.next();
    const asked = party.asked();
    const awaySeat = party.away.size > 0 ? party.awaySeat : 0;
    if (wait.what === 'anyKey') {
      if (ending || wait.mode === 19) return wait;  // the end sequence: the high scores
      // A shared wait: any seated phone may go on; the last one does.
      const seated = party.here.filter((p) => party.seatOf(p) > 0);
      check(seated.length > 0 && seated.every((p) => asked.includes(p)),
        `a shared wait is offered to every seated phone (${asked.map((p) => p.name)})`);
      await seated.at(-1).tap('go');
      continue;
    }
    if (awaySeat !== 0 && wait.slot === awaySeat) {
      // The seat's phone has gone: nobody else is asked, and the host's keyboard plays it.
      check(asked.length === 0, `no phone is asked for seat ${awaySeat}, whose phone has gone`);
      if (wait.what === 'guess') party.host.type(terminalKeys[goodGuess(wait)]);
      else if (wait.what === 'yesNo') party.host.type('y');
      else party.host.type(String(party.seatOf(party.here[0])));
      hostPlayed = true;
      continue;
    }
    const holder = party.phoneOfSlot(wait.slot);
    check(holder !== null && asked.length === 1 && asked[0] === holder,
      `only the turn holder's phone may answer ${wait.what} (${asked.map((p) => p.name)})`);
    if (holder === null) throw new Error(`no phone holds seat ${wait.slot}`);
    if (wait.what === 'yesNo') {
      // The end's "Are you sure?", or the pass-on after three right guesses: yes to both.
      await holder.tap('yes');
      continue;
    }
    if (wait.what === 'player') {
      const offered = party.states.get(holder).buttons.filter((b) => /^[1-4]$/.test(b.key)).map((b) => b.key);
      check(offered.length > 0, 'the hand-on offers the players');
      const to = offered.includes(String(awaySeat)) ? String(awaySeat) : offered[0];
      await holder.tap(to);
      party.handOns = (party.handOns ?? 0) + 1;
      continue;
    }
    check(wait.what === 'guess', `a guess is asked, not ${wait.what}`);
    party.board = wait;
    const others = party.here.filter((p) => p !== holder);
    const holderName = party.states.get(holder).seats.find((s) => s.you)?.name ?? '';
    for (const other of others) {
      const s = party.states.get(other);
      check(s.buttons.length === 0 && s.prompt.includes('Waiting for') && (holderName === '' || s.prompt.includes(holderName)),
        `${other.name} says whose turn it is ("${s.prompt}")`);
    }
    if (todo.status) {
      delete todo.status;
      await holder.tap('menu');
      continue;
    }
    if (todo.refused) {
      delete todo.refused;
      const out = await others[0].send({ type: 'key', ask: wait.ask, key: 'up' });
      check(out === true && await party.nothingFor(400), 'a guess from a phone whose turn it is not is dropped');
      await holder.send({ type: 'key', ask: wait.ask, key: 'yes' });
      check(await party.nothingFor(300), 'a key that does not answer the guess is dropped');
      await holder.send({ type: 'key', ask: wait.ask - 1, key: 'up' });
      check(await party.nothingFor(300), 'a key for a question that has gone is dropped');
      const refused = await refusedMessages(others[0]);
      for (const [what, result] of Object.entries(refused)) check(result === 'closed', `a ${what} message closes its connection (${result})`);
      for (const phone of party.here) check((await phone.state()).open, `${phone.name} stays connected through the refusals`);
    } else if (todo.reload) {
      delete todo.reload;
      const phone = others[0];
      const seat = party.seatOf(phone);
      await phone.page.reload({ waitUntil: 'load' });
      await phone.page.waitForFunction(() => window.bravikParty !== undefined);
      const state = await phone.until((s) => s.ask?.id === wait.ask && s.seats.some((x) => x.you), 'its seat after a reload');
      const now = state.seats.find((x) => x.you).seat;
      check(now === seat, `${phone.name} keeps seat ${seat} after a reload (${now})`);
      await phone.turnMirrorOn();
    } else if (todo.away) {
      // One phone leaves; its seat is played from the host's keyboard until it comes back.
      delete todo.away;
      const gone = others.at(-1);
      party.awaySeat = party.seatOf(gone);
      party.away.add(gone);
      await gone.page.goto('about:blank');
    } else if (hostPlayed && party.away.size > 0) {
      for (const phone of party.away) {
        await phone.open(party.url());
        party.away.delete(phone);
        const state = await phone.until((s) => s.ask?.id === wait.ask && s.seats.some((x) => x.you), 'its seat on coming back');
        const now = state.seats.find((x) => x.you).seat;
        check(now === party.awaySeat, `${phone.name} comes back to seat ${party.awaySeat} (${now})`);
        await phone.turnMirrorOn();
      }
    }
    ++guessed;
    if (guessed >= guesses && hostPlayed && party.away.size === 0) {
      ending = true;
      await holder.tap('esc');
    } else {
      await holder.tap(goodGuess(wait));
    }
  }
}

async function refusedWithoutCode(host, code) {
  const get = async (path) => (await fetch(`${host.base}${path}`, { redirect: 'manual' })).status;
  const join = await fetch(`${host.base}/`);
  const joinText = await join.text();
  check(join.status === 200 && joinText.includes('name="code"'), 'the join page is served at /');
  // Few wrong tries here: the address's wrong-code budget is spent at the end, on purpose.
  for (const path of ['/index.html', '/party.js', '/socket']) {
    check(await get(path) !== 200, `${path} is not served without the code`);
  }
  check(await get(`/${code}/`) === 200 && await get(`/${code}/party.js`) === 200, 'the page is served with the code');
  for (const path of [`/${code}/HighScore.Lst`, `/${code}/../party.js`, `/${code}/screens.jsonl`, `/${code}/x/party.js`]) {
    check(await get(path) !== 200, `${path}: only the page's own files are served`);
  }
  const wrong = code === 'AAAAA' ? 'CCCCC' : 'AAAAA';
  check(await get(`/${wrong}/`) !== 200, 'a wrong code is refused');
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
    const first = await openPhone(browser, 'phone 1', `${host.base}/`, { joinPage: true });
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

    // A name that looks like markup is shown as the text it is, wherever a phone shows names.
    await register(party, ['Knut', 'Bjørn', '<i>Siv']);
    const named = await first.until((s) => s.seats.some((x) => x.name === '<i>Siv'), 'the third name among the seats')
      .catch(() => null);
    check(named !== null, 'the seats the phones are sent name the last player registered');
    const end = await playGame(party, { guesses: 10, extras: true });
    check(party.handOns > 0, 'the holder\'s phone handed the turn on');
    check(/BJ[\x9b\x9d]RN/i.test(screenText(party.board)), 'the name typed with ø on a phone is the host\'s ø (865) on the board');
    check(/KNUT|BJ[\x9b\x9d]RN|SIV/i.test(screenText(end)), 'the high scores show the players who drank');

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
    for (const phone of party.phones) {
      check(phone.fetched.some((f) => f.endsWith('/vga-fonts-865.bin')) && !phone.fetched.some((f) => f.endsWith('/vga-fonts-437.bin')),
        `${phone.name} draws the mirror with the host's code page's glyphs (865)`);
    }
    // The host removes the third phone (F9, then its place in the list): it is told, and stays away.
    party.host.type(terminalKeys.f9);
    party.host.type('3');
    const removed = await party.phones[2].until((s) => s.removed, 'the removal').catch(() => null);
    check(removed !== null && removed.prompt === 'The host removed this phone.' && !removed.open,
      `a removed phone says so and does not come back (${removed?.prompt})`);
    await sleep(1500);
    check(!(await party.phones[2].state()).open, 'a removed phone does not connect again');
    for (const phone of party.phones.slice(0, 2)) check((await phone.state()).open, `${phone.name} stays when another is removed`);
    for (const phone of party.phones) for (const p of phone.problems) check(false, p);
    console.log(`party: ${party.waits} waits checked on ${party.phones.length} phones`);
  } finally {
    await host.stop();
    await close();
  }
}

main().then(() => checks.finish('party')).catch((error) => {
  console.error(error);
  process.exit(1);
});
