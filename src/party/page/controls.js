// The buttons of what the game asks this phone's player, and nothing else: the host names the
// keys that answer (ask.keys) and the page offers just those, in that order. While another
// player is asked, the phone says who.
const prompts = {
  anyKey: 'Go on when you are ready.',
  gallery: 'Pick your picture.',
  name: 'Type your name.',
  guess: 'Higher or lower?',
  yesNo: 'Yes or no?',
  player: 'Hand on to whom?',
};

const labels = {
  gallery: { up: '▲ Previous', down: '▼ Next', enter: '⏎ Take' },
  guess: { up: '▲ Higher', down: '▼ Lower', menu: 'Status', esc: 'End' },
  any: {
    up: '▲ Up', down: '▼ Down', enter: '⏎ Enter', esc: 'Esc', menu: 'Status', yes: 'Yes', no: 'No', go: 'Go on',
    start: 'Start the game',
  },
};

// The wide buttons: the answers a player reaches for most.
const wide = new Set(['enter', 'up', 'down', 'yes', 'no', 'go', 'start']);

export function keyLabel(what, key, players) {
  if (/^[1-4]$/.test(key)) {
    const offered = players.find((p) => p.slot === Number(key));
    return offered && offered.name ? `${key}  ${offered.name}` : `Player ${key}`;
  }
  return labels[what]?.[key] ?? labels.any[key] ?? key;
}

// ask.players as [{slot, name}], from either slots or such objects.
function offeredPlayers(players) {
  if (!Array.isArray(players)) return [];
  return players.map((p) => (typeof p === 'number' ? { slot: p, name: '' }
    : { slot: Number(p?.slot), name: typeof p?.name === 'string' ? p.name : '' }))
    .filter((p) => Number.isInteger(p.slot) && p.slot >= 1 && p.slot <= 4);
}

// The first `count` characters of a text, counted as the host counts them.
export function firstCharacters(text, count) { return [...text].slice(0, count).join(''); }

export class Controls {
  #prompt;
  #buttons;
  #nameForm;
  #nameField;
  #page;
  #ask = null;

  // `page`: send(message) to the host, nameLength (the most characters a name keeps),
  // codePage() (the host's, for the hint under the name).
  constructor(elements, page) {
    this.#prompt = elements.prompt;
    this.#buttons = elements.buttons;
    this.#nameForm = elements.nameForm;
    this.#nameField = elements.nameField;
    this.#page = page;
    this.#nameField.addEventListener('input', () => {
      const kept = firstCharacters(this.#nameField.value, page.nameLength);
      if (kept !== this.#nameField.value) this.#nameField.value = kept;
    });
    this.#nameForm.addEventListener('submit', (e) => {
      e.preventDefault();
      this.#sendName();
    });
  }

  get ask() { return this.#ask; }

  // Nothing asked (not connected, no question yet): `text` says why.
  clear(text) {
    this.#ask = null;
    this.#prompt.textContent = text;
    this.#buttons.replaceChildren();
    this.#nameForm.hidden = true;
  }

  show(ask) {
    const before = this.#ask;
    this.#ask = ask;
    const keys = Array.isArray(ask.keys) ? ask.keys.filter((k) => typeof k === 'string') : [];
    const players = offeredPlayers(ask.players);
    const mine = ask.you === true;
    const naming = mine && ask.what === 'name';
    if (mine) {
      this.#prompt.textContent = prompts[ask.what] ?? 'Your turn.';
    } else {
      const who = typeof ask.who === 'string' && ask.who !== '' ? ask.who : 'another player';
      this.#prompt.textContent = `Waiting for ${who}${keys.includes('start') ? ', or start the game' : ''}.`;
    }
    // The host names the keys this phone may send now (a player not asked may still start the
    // game while someone else's name is due): those, and only those, are offered.
    const buttons = [];
    for (const key of keys) {
      if (key === 'start' && ask.canStart !== true) continue;
      buttons.push(this.#button(key, keyLabel(ask.what, key, players)));
    }
    this.#buttons.replaceChildren(...buttons);
    this.#nameForm.hidden = !naming;
    if (naming && (!before || before.id !== ask.id)) {
      this.#nameField.value = '';
      this.#nameField.focus({ preventScroll: true });
    }
  }

  #button(key, label) {
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = label;
    b.dataset.key = key;
    if (wide.has(key)) b.className = 'wide';
    // At the touch, not the release: a tap is answered as fast as a key.
    b.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      this.#sendKey(key);
    });
    b.addEventListener('keydown', (e) => {
      if (e.key === 'Enter' || e.key === ' ') {
        e.preventDefault();
        this.#sendKey(key);
      }
    });
    return b;
  }

  #sendKey(key) {
    const ask = this.#ask;
    if (!ask) return;
    this.#page.send({ type: 'key', ask: ask.id, key });
  }

  // An empty name is never sent: the start button stands for it.
  #sendName() {
    const ask = this.#ask;
    const text = firstCharacters(this.#nameField.value, this.#page.nameLength);
    if (!ask || ask.what !== 'name' || text === '') return;
    this.#page.send({ type: 'name', ask: ask.id, text });
    this.#nameField.blur();
  }
}
