// The settings panel: the fields of bravik.cfg, which the game's own settings code shows,
// checks and saves (the module's bravik_settings_* calls, answered through settingsAnswer),
// and the code page, which the page keeps itself.
import { chooseCodePage, codePageChoice } from './storage.js';

const fieldNames = ['creditName', 'songFile', 'musicOn', 'beerLimit', 'sipsPerBeer', 'menuKey'];
// The most characters of a field that cross into the game: one more than the longest value it
// takes (the song's 255), so that the game's own check refuses a longer one by its length. The
// text crosses on the module's small stack, which a pasted megabyte would overrun.
export const fieldCharacters = 256;

export function boundedValue(value) {
  if (value.length <= fieldCharacters) return value;
  let out = '';
  let count = 0;
  for (const character of value) {
    if (++count > fieldCharacters) break;
    out += character;
  }
  return out;
}

export class SettingsPanel {
  #dialog;
  #form;
  #parts;
  #game = null;
  #restartAfterSave = false;
  #startAgain;
  #codePageBeforeSave = null; // the choice to go back to when a save is refused

  // parts: the panel's message and text, the buttons that open it, start again and set the
  // defaults. onClose(): the panel gave the keys back. startAgain(): a new game, once saved.
  constructor(dialog, form, parts, onClose, startAgain) {
    this.#startAgain = startAgain;
    this.#dialog = dialog;
    this.#form = form;
    this.#parts = parts;
    parts.openButton.addEventListener('click', () => {
      dialog.showModal();
      form.elements.codePage.value = codePageChoice();
      this.#game._bravik_settings_show();
    });
    // Save is the form's first submit button, so Enter in a field saves too.
    form.addEventListener('submit', (e) => {
      if (e.submitter && e.submitter.value === 'close') return;
      e.preventDefault();
      this.#save();
    });
    parts.restartButton.addEventListener('click', () => {
      this.#restartAfterSave = true;
      this.#save();
    });
    parts.defaultsButton.addEventListener('click', () => this.#game._bravik_settings_defaults());
    dialog.addEventListener('close', onClose);
  }

  get open() { return this.#dialog.open; }

  // The game has started: its settings code answers the panel from now on.
  attach(game) {
    this.#game = game;
    this.#parts.openButton.disabled = false;
  }

  // The game's answer: whether the change was taken, its message, the fields (name=value
  // lines) and the settings as text.
  answered(answer) {
    if (this.#codePageBeforeSave !== null && !answer.ok) chooseCodePage(this.#codePageBeforeSave);
    this.#codePageBeforeSave = null;
    this.#parts.message.textContent = answer.message;
    this.#parts.text.textContent = answer.text;
    for (const line of answer.fields.split('\n')) {
      const equals = line.indexOf('=');
      if (equals < 0) continue;
      const field = this.#form.elements[line.slice(0, equals)];
      const value = line.slice(equals + 1);
      if (!field) continue;
      if (field.type === 'checkbox') field.checked = value === '1';
      else field.value = value;
    }
    if (this.#restartAfterSave && answer.ok) this.#startAgain();
    this.#restartAfterSave = false;
  }

  #assignments() {
    return fieldNames.map((field) => {
      const input = this.#form.elements[field];
      return `${field}=${input.type === 'checkbox' ? (input.checked ? 1 : 0) : boundedValue(input.value)}`;
    }).join('\n');
  }

  // The code page first, since the game's side reads the text of the fields in it; a refused
  // save (nothing changed) takes it back.
  #save() {
    this.#codePageBeforeSave = codePageChoice();
    chooseCodePage(this.#form.elements.codePage.value);
    this.#game.ccall('bravik_settings_change', null, ['string'], [this.#assignments()]);
  }
}
