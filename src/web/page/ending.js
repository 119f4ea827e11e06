// The end of a game, and of a game that could not go on: the panel over the screen that says
// why and offers the next game.
// A game that ended without a report of its own: 130 is the status of a game broken off with
// Ctrl+C, which is the player's own doing and no fault.
function endedEarly(exitStatus) {
  if (exitStatus === 130) return 'You stopped the game with Ctrl+C. Play again starts a new game.';
  return `The game ended early, with exit status ${exitStatus}. Play again starts a new game.`;
}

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
    this.#text.textContent = exitStatus === 0 ? 'Thanks for playing. Please drink responsibly.' : report || endedEarly(exitStatus);
    this.#panel.hidden = false;
    return true;
  }
}
