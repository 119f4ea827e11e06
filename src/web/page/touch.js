// The on-screen buttons of a touch screen: what the game asks, as it says before each wait for a
// key, and the buttons that answer it.

// The game's side numbers what it asks so (setPrompt's first argument).
export const ask = { anyKey: 0, gallery: 1, name: 2, guess: 3, yesNo: 4, player: 5 };
const up = [0, 72];
const down = [0, 80];
const enter = [13, 0];

export class TouchButtons {
  #bar;
  #playArea;
  #page;
  #shown;
  #question = { ask: ask.anyKey, players: '', menuKey: 171, menuGlyph: '½' };

  // `page`: inputs (GameInputs), typing (Typing), touchDevice, ended() (no buttons then),
  // anyTouch() (every press, for the sound that waits for one), layOut() (the picture makes
  // room for the buttons), picture (the game's screen: a tap on it goes on where any key does).
  constructor(bar, playArea, page) {
    this.#bar = bar;
    this.#page = page;
    this.#shown = page.touchDevice;
    this.#playArea = playArea;
    page.picture.addEventListener('pointerup', (e) => {
      if (e.pointerType === 'mouse' || page.ended() || this.#question.ask !== ask.anyKey) return;
      page.anyTouch();
      page.inputs.push(`S${enter[0]} ${enter[1]}`);
    });
    window.addEventListener('touchstart', () => {
      if (!this.#shown) {
        this.#shown = true;
        this.show();
      }
    }, { passive: true });
  }

  get question() { return this.#question; }
  get labels() { return [...this.#bar.children].map((b) => b.textContent); }
  get visible() { return !this.#bar.hidden; }
  // The status screen's key while the board asks for a guess, else null.
  get statusKey() { return this.#question.ask === ask.guess ? this.#question.menuKey : null; }

  // What the game asks now: ask (above), the digits of the players it offers, the status
  // screen's key and the glyph that shows it.
  setQuestion(question) {
    this.#question = question;
    this.show();
  }

  hide() { this.#bar.hidden = true; }

  show() {
    const page = this.#page;
    const bar = this.#bar;
    bar.hidden = !this.#shown || page.ended();
    this.#playArea.classList.toggle('touch', !bar.hidden);
    if (bar.hidden) return;
    const q = this.#question;
    const menu = q.menuKey;
    let buttons;
    switch (q.ask) {
      case ask.gallery:
        buttons = [this.#button('▲ Previous', up), this.#button('▼ Next', down), this.#button('⏎ Take', enter, true)];
        break;
      case ask.name:
        buttons = [this.#button('⌨ Keyboard', () => page.typing.focus(), true), this.#button('⌫ Rub out', [8, 0]),
          this.#button('⏎ Done', enter)];
        break;
      case ask.guess:
        buttons = [this.#button('▲ Higher', up, true), this.#button('▼ Lower', down, true),
          this.#button(`${q.menuGlyph} Status`, [menu, 0]), this.#button('Esc End', [27, 0])];
        break;
      case ask.yesNo:
        buttons = [this.#button('Y  Yes', [89, 0], true), this.#button('N  No', [78, 0], true)];
        break;
      case ask.player:
        buttons = [...q.players].map((d) => this.#button(`Player ${d}`, [d.charCodeAt(0), 0]));
        break;
      default:
        buttons = [this.#button('⏎ Go on', enter, true)];
    }
    bar.replaceChildren(...buttons);
    if (q.ask !== ask.name && page.typing.focused && page.touchDevice) page.typing.blur();
    requestAnimationFrame(() => page.layOut());
  }

  // A key at the touch; an action (the device's keyboard) at the click, which phones accept
  // as the gesture that may open their keyboard.
  #button(label, stroke, wide) {
    const page = this.#page;
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = label;
    if (wide) b.className = 'wide';
    if (typeof stroke === 'function') {
      b.addEventListener('click', () => { page.anyTouch(); stroke(); });
    } else {
      b.addEventListener('pointerdown', (e) => {
        e.preventDefault();
        page.anyTouch();
        page.inputs.push(`S${stroke[0]} ${stroke[1]}`);
      });
    }
    return b;
  }
}
