// What the page has for the game (keys, typed text, buttons, in the order they came) and the
// wait the game sleeps in until there is something, an audio report comes, or it times out.
//
// Each input is a line the game's side reads: "T<code point>" typed text, "K<modifiers>
// <code> <key>" a key that does not type, "S<character code> <scan code>" a button's key.
export class GameInputs {
  #queue = [];
  #taken = 0;
  #resumeGame = null;
  #timer = null;

  get taken() { return this.#taken; }
  get delivered() { return this.#taken + this.#queue.length; }

  push(input) {
    this.#queue.push(input);
    this.wake();
  }

  take() {
    if (this.#queue.length === 0) return null;
    ++this.#taken;
    return this.#queue.shift();
  }

  // Resolves with the next input or wake, or after timeoutMs (never when it is negative).
  wait(timeoutMs) {
    if (this.#queue.length > 0) return Promise.resolve();
    return new Promise((resolve) => {
      this.#resumeGame = resolve;
      if (timeoutMs >= 0) this.#timer = setTimeout(() => this.wake(), timeoutMs);
    });
  }

  wake() {
    if (this.#timer !== null) clearTimeout(this.#timer);
    this.#timer = null;
    const resume = this.#resumeGame;
    this.#resumeGame = null;
    if (resume) resume();
  }
}
