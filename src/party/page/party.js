// The controller page: joins the room of the address (/CODE/), takes the seat the host gives,
// shows the buttons of what the game asks this phone's player, and on request the host's
// screen. Everything the host sends that people typed (names) is shown as text, never markup.
import { Connection, codeInAddress, storeToken } from './connection.js';
import { Controls } from './controls.js';
import { Display } from './display.js';
import { MirrorRenderer, ScreenCells, unpackFonts } from './mirror.js';

const $ = (id) => document.getElementById(id);

async function readProtocol() {
  const response = await fetch('protocol.json', { cache: 'no-store' });
  if (!response.ok) throw new Error(`protocol.json: ${response.status}`);
  return response.json();
}

class PartyPage {
  #protocol;
  #connection;
  #controls;
  #screen = new ScreenCells();
  #mirror;
  #mirrorOn = false;
  #fontsPage = 0;
  #ticking = null;
  #music = null;
  welcome = null;
  seats = [];
  removed = false;
  refused = '';
  framesRejected = 0;

  constructor(protocol) {
    this.#protocol = protocol;
    const nameLength = protocol.limits.nameCharacters;
    this.#controls = new Controls(
      { prompt: $('prompt'), buttons: $('buttons'), nameForm: $('name-form'), nameField: $('name') },
      { send: (m) => this.#connection.send(m), nameLength },
    );
    $('name').maxLength = nameLength * 2;
    this.#mirror = new MirrorRenderer(new Display($('screen'), $('stage'), () => false));
    $('mirror').addEventListener('click', () => this.#setMirror(!this.#mirrorOn));
    this.#connection = new Connection(protocol.version, codeInAddress(), {
      state: (s) => this.#connectionState(s),
      message: (m) => this.#message(m),
      binary: (b) => this.#binary(b),
    });
    $('link').textContent = this.#connection.code;
    this.#connection.connect();
    this.#startMusic();
  }

  // Far phones' music lives in a module of its own, loaded only where the page has it; the
  // controller works the same without it.
  async #startMusic() {
    try {
      const { FarMusic } = await import('./music.js');
      this.#music = new FarMusic({ place: $('music'), send: (m) => this.#connection.send(m) });
    } catch {
      $('music').textContent = 'No music on this phone: the host has none to send.';
    }
  }

  get controls() { return this.#controls; }
  get screen() { return this.#screen; }
  get connection() { return this.#connection; }
  get mirrorOn() { return this.#mirrorOn; }

  #connectionState(state) {
    if (state === 'connecting' && this.#connection.opened > 0) this.#controls.clear('Connecting again…');
    if (state === 'closed') this.#controls.clear('The connection was lost: trying again…');
    if (state === 'stopped') this.#controls.clear(this.removed ? 'The host removed this phone.' : this.refused);
  }

  #message(m) {
    switch (m.type) {
      case 'welcome': this.#welcome(m); break;
      case 'ask': if (typeof m.id === 'number') this.#controls.show(m); break;
      case 'seats': if (Array.isArray(m.list)) this.#showSeats(m.list); break;
      case 'code': if (this.#validCode(m.code)) this.#newCode(m.code); break;
      case 'removed':
        this.removed = true;
        this.#connection.stop();
        break;
      case 'refused':
        this.refused = `The host refused this phone: ${typeof m.why === 'string' ? m.why : 'no reason given'}.`;
        this.#controls.clear(this.refused);
        break;
      default: break;
    }
  }

  #validCode(code) {
    const limits = this.#protocol.limits;
    return typeof code === 'string' && code.length >= 1 && code.length <= 16 &&
      [...code].every((c) => limits.codeAlphabet.includes(c));
  }

  #welcome(m) {
    this.welcome = m;
    storeToken(typeof m.token === 'string' ? m.token : '');
    if (this.#validCode(m.code)) this.#newCode(m.code);
    this.#showMe();
    const page = m.codePage === 865 ? 865 : 437;
    $('name-hint').textContent = `The first ${this.#protocol.limits.nameCharacters} letters count; ` +
      `letters that code page ${page} of the host lacks are left out.`;
    if (page !== this.#fontsPage) this.#loadFonts(page);
    // The host starts each connection afresh: the mirror is asked for again.
    if (this.#mirrorOn) this.#connection.send({ type: 'mirror', on: true });
    this.#music?.reconnected?.();
  }

  #newCode(code) {
    this.#connection.follow(code);
    $('link').textContent = code;
  }

  #showMe() {
    const m = this.welcome;
    if (!m) return;
    const mine = this.seats.find((s) => s.you === true);
    const seat = mine ? mine.seat : m.seat;
    const name = mine ? mine.name : m.name;
    if (typeof seat === 'number' && seat >= 1) {
      $('me').textContent = typeof name === 'string' && name !== '' ? `Player ${seat}: ${name}` : `Player ${seat}`;
    } else {
      $('me').textContent = 'In the room: the next player\'s place is yours';
    }
  }

  #showSeats(list) {
    this.seats = list.filter((s) => s && typeof s === 'object');
    const items = this.seats.filter((s) => typeof s.seat === 'number' && s.seat >= 1).map((s) => {
      const li = document.createElement('li');
      const name = typeof s.name === 'string' && s.name !== '' ? s.name : '…';
      li.textContent = `${s.seat} ${name}${s.connected === false ? ' (away)' : ''}`;
      if (s.connected === false) li.className = 'gone';
      if (s.you === true) li.className = 'you';
      return li;
    });
    $('seats').replaceChildren(...items);
    this.#showMe();
  }

  async #loadFonts(page) {
    this.#fontsPage = page;
    try {
      const response = await fetch(`vga-fonts-${page}.bin`);
      const fonts = response.ok ? unpackFonts(await response.arrayBuffer()) : null;
      if (!fonts) throw new Error('no glyphs');
      this.#mirror.setFonts(fonts);
      this.#draw();
    } catch {
      $('mirror').disabled = true;
      $('mirror').textContent = 'The screen cannot be shown (its glyphs are missing)';
    }
  }

  #setMirror(on) {
    this.#mirrorOn = on;
    $('view').hidden = !on;
    $('mirror').textContent = on ? 'Hide the screen' : 'Show the screen';
    $('mirror').setAttribute('aria-pressed', String(on));
    if (!on) this.#screen = new ScreenCells();
    this.#connection.send({ type: 'mirror', on });
    if (on) requestAnimationFrame(() => this.#draw());
  }

  #binary(buffer) {
    if (buffer.byteLength === 0) return;
    const kind = new Uint8Array(buffer, 0, 1)[0];
    if (kind >= 16) {
      this.#music?.take(buffer);
      return;
    }
    if (!this.#mirrorOn) return;
    if (!this.#screen.apply(buffer)) {
      ++this.framesRejected;
      return;
    }
    this.#draw();
  }

  // Drawn now, and again at the cursor's and the blinking text's next phase while they move.
  #draw() {
    if (!this.#mirrorOn) return;
    this.#mirror.render(this.#screen, performance.now());
    const moving = MirrorRenderer.moving(this.#screen);
    if (moving && this.#ticking === null) {
      this.#ticking = setInterval(() => {
        if (document.visibilityState === 'visible') this.#mirror.render(this.#screen, performance.now());
      }, 57);
    } else if (!moving && this.#ticking !== null) {
      clearInterval(this.#ticking);
      this.#ticking = null;
    }
  }
}

// What the browser tests read: nothing here changes the page.
function exposeForTests(page) {
  window.bravikParty = {
    state: () => ({
      ask: page.controls.ask,
      welcome: page.welcome,
      seats: page.seats,
      removed: page.removed,
      open: page.connection.open,
      code: page.connection.code,
      buttons: [...$('buttons').children].map((b) => ({ key: b.dataset.key, label: b.textContent })),
      prompt: $('prompt').textContent,
      me: $('me').textContent,
      nameShown: !$('name-form').hidden,
      mirror: page.mirrorOn && page.screen.complete
        ? { mode: page.screen.mode, cells: page.screen.hex, cursor: page.screen.cursor } : null,
      framesRejected: page.framesRejected,
    }),
    // A message of the test's own making on this phone's socket: what a phone that lies sends.
    send: (m) => page.connection.send(m),
  };
}

readProtocol().then((protocol) => exposeForTests(new PartyPage(protocol))).catch((error) => {
  $('prompt').textContent = `The page could not start: ${error.message}`;
});
