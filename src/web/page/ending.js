// The end of a game, and of a game that could not go on: the panel over the screen that says
// why and offers the next game.
export class Ending {
  #panel;
  #text;
  #result = null;

  constructor(panel, text, againButton) {
    this.#panel = panel;
    this.#text = text;
    againButton.addEventListener('click', () => location.reload());
  }

  get over() { return this.#result !== null; }
  // { status, report } once over, for the tests.
  get result() { return this.#result; }

  // The game's exit status and its report (the player's message when it did not end well).
  // Only the first end counts: a game that failed while ending is still the game that ended.
  show(exitStatus, report) {
    if (this.over) return false;
    this.#result = { status: exitStatus, report };
    this.#text.textContent = exitStatus === 0
      ? 'Thanks for playing. Please drink responsibly.'
      : report || `The game ended (status ${exitStatus}).`;
    this.#panel.hidden = false;
    return true;
  }
}
