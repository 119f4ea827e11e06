// Leaving the page (a reload, a closed tab) in the middle of a game loses it: the browser asks
// first, as far as it lets a page ask. Not at the logo, not after the end, and not when the
// page itself starts the game again (the settings panel's "Save and start again").
export class LeaveGuard {
  #underWay;
  #leaving = false;

  // underWay(): whether a game is being played now.
  constructor(underWay) {
    this.#underWay = underWay;
    window.addEventListener('beforeunload', (e) => {
      if (this.#leaving || !this.#underWay()) return;
      e.preventDefault();
      e.returnValue = ''; // what older browsers need to ask
    });
  }

  get asks() { return !this.#leaving && this.#underWay(); }

  // The page starts again of its own accord: no question.
  leave() {
    this.#leaving = true;
    location.reload();
  }
}
