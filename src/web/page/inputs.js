// What the page has for the game (keys, typed text, buttons, in the order they came) and the
// wait the game sleeps in until there is something, an audio report comes, or it times out.
//
// Each input is a line the game's side reads: "T<code point>" typed text, "K<modifiers>
// <code> <key>" a key that does not type, "S<character code> <scan code>" a button's key.
export class GameInputs {
  // Taken from the front by an index, not by shifting, so that many inputs at once cost no
  // more each than one.
  #queue = [];
  #head = 0;
  #taken = 0;
  #resumeGame = null;
  #timer = null;

  get taken() { return this.#taken; }
  get delivered() { return this.#taken + this.#waiting; }
  get #waiting() { return this.#queue.length - this.#head; }

  push(input) {
    this.#queue.push(input);
    this.wake();
  }

  take() {
    if (this.#waiting === 0) return null;
    ++this.#taken;
    const input = this.#queue[this.#head++];
    if (this.#head === this.#queue.length) {
      this.#queue = [];
      this.#head = 0;
    }
    return input;
  }

  // Resolves with the next input or wake, or after timeoutMs (never when it is negative).
  wait(timeoutMs) {
    if (this.#waiting > 0) return Promise.resolve();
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
