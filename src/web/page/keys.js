// Keys and typed text for the game: the keys that do not type go as keys; typed text comes
// through a hidden input field, where dead keys, input methods and phone keyboards compose it.

// A phone or tablet gets the on-screen buttons and its own keyboard only when a name is
// typed; elsewhere the field keeps the focus, so typing just works.
export const touchDevice = navigator.maxTouchPoints > 0 || window.matchMedia('(pointer: coarse)').matches;

// Two characters always stand in the field, so that a phone keyboard's Backspace has
// something to take away and shows as a shorter value.
const standIn = '  ';
// The most characters of one paste that go to the game: its key buffer holds 15 keys, so the
// rest of a paste would be lost there anyway; dropping it here keeps a huge paste from taking
// the tab with it.
export const typedAtOnce = 15;

export class Typing {
  #field;
  #inputs;
  #mayFocus;
  #composing = false;

  // `mayFocus()`: false while something else of the page (the settings panel) has the keys.
  constructor(field, inputs, mayFocus) {
    this.#field = field;
    this.#inputs = inputs;
    this.#mayFocus = mayFocus;
    field.addEventListener('compositionstart', () => { this.#composing = true; });
    field.addEventListener('compositionend', () => { this.#composing = false; this.#take(); });
    field.addEventListener('input', () => { if (!this.#composing) this.#take(); });
    this.reset();
  }

  get focused() { return document.activeElement === this.#field; }

  focus() {
    if (!this.#mayFocus()) return;
    this.#field.focus({ preventScroll: true });
    this.reset();
  }

  blur() { this.#field.blur(); }

  reset() {
    this.#field.value = standIn;
    this.#field.setSelectionRange(standIn.length, standIn.length);
  }

  #take() {
    const value = this.#field.value;
    if (value.length < standIn.length) {
      for (let i = value.length; i < standIn.length; ++i) this.#inputs.push('K0 Backspace Backspace');
    } else {
      const text = value.startsWith(standIn) ? value.slice(standIn.length) : value;
      let count = 0;
      for (const character of text) {
        if (++count > typedAtOnce) break;
        this.#inputs.push(`T${character.codePointAt(0)}`);
      }
    }
    this.reset();
  }
}

const modifierKeys = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'NumLock', 'OS']);
// Left to the browser besides reaching the game: reload, full screen, developer tools.
const browserKeys = new Set(['F5', 'F11', 'F12']);

// The page's key presses. Only the left Alt is the PC's Alt: the right one is AltGr on many
// keyboards.
export class Keyboard {
  #leftAlt = false;

  // `page`: inputs (GameInputs), typing (Typing), ended() and panelOpen() (no key then
  // reaches the game), anyKey() (every key press, for the sound that waits for one),
  // toggleFullScreen(), showHelp() (F1), statusKey() (the menu key's code while the board
  // asks for a guess, else null).
  constructor(page) {
    window.addEventListener('keyup', (e) => {
      if (e.code === 'AltLeft') this.#leftAlt = false;
    });
    window.addEventListener('blur', () => { this.#leftAlt = false; });
    window.addEventListener('keydown', (e) => this.#keyDown(e, page));
  }

  #keyDown(e, page) {
    page.anyKey();
    if (e.code === 'AltLeft') this.#leftAlt = true;
    if (page.ended() && e.key === 'Enter') location.reload();
    if (page.panelOpen() || page.ended()) return;
    if (e.key === 'F1') {
      e.preventDefault();
      page.showHelp();
      return;
    }
    if (e.key === 'Enter' && e.altKey) {
      e.preventDefault();
      if (!e.repeat) page.toggleFullScreen();
      return;
    }
    if (modifierKeys.has(e.key)) return;
    // Composition and phone keyboards: the input field brings the text.
    if (e.isComposing || e.key === 'Dead' || e.key === 'Process' || e.key === 'Unidentified') return;
    const altGraph = e.getModifierState && e.getModifierState('AltGraph');
    const ctrl = e.ctrlKey && !altGraph;
    const alt = this.#leftAlt && e.altKey && !altGraph;
    if (e.metaKey) return;
    // The key left of 1 is ½ on a Danish keyboard, the game's own menu key; whatever the
    // layout types there, on the board it opens the status screen, with the menu key of the
    // settings.
    const statusKey = page.statusKey();
    if (e.code === 'Backquote' && statusKey !== null && !ctrl && !alt) {
      e.preventDefault();
      page.inputs.push(`S${statusKey} 0`);
      return;
    }
    const oneCharacter = [...e.key].length === 1;
    if (oneCharacter && !ctrl && !alt) {
      // A key that types: the text comes through the input field, where it also composes.
      if (page.typing.focused) return;
      e.preventDefault();
      page.inputs.push(`T${e.key.codePointAt(0)}`);
      return;
    }
    const modifiers = (e.shiftKey ? 1 : 0) | (ctrl ? 2 : 0) | (alt ? 4 : 0);
    page.inputs.push(`K${modifiers} ${e.code || '-'} ${e.key}`);
    if (!browserKeys.has(e.key)) e.preventDefault();
  }
}
