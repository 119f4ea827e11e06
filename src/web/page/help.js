// The keys on the page: a short help over the game (F1, or the "?" button), with the status
// screen's key named as the game's settings have it.
export class KeyHelp {
  #dialog;
  #menuKeys;

  // menuKeys: the elements that name the status screen's key.
  constructor(dialog, openButton, menuKeys, onClose) {
    this.#dialog = dialog;
    this.#menuKeys = menuKeys;
    openButton.addEventListener('click', () => this.show());
    dialog.addEventListener('close', onClose);
  }

  get open() { return this.#dialog.open; }

  show() {
    if (!this.#dialog.open) this.#dialog.showModal();
  }

  // The game's question (touch.js): its menu key and the glyph that shows it.
  setMenuKey(menuKey, menuGlyph) {
    const printable = menuGlyph && menuGlyph.trim() !== '' && menuKey > 32 && menuKey !== 127;
    const name = printable ? menuGlyph : `the key of code ${menuKey}`;
    for (const element of this.#menuKeys) element.textContent = name;
  }
}
