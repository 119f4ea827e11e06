// What the tests read (window.bravik): the screens the game published and waited on, the
// inputs it took, the sound's reports, the buttons, the frame's pixels, how the game ended.

const hex = (bytes) => Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
const sameBytes = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);

// The screen the game last published (4000 bytes of text video memory, the mode, the mode 13h
// cells), and every screen the game waited on, for a test to compare with the scripted
// machine's. Only a test's repeatable game (?seed=N) keeps those: in play they would only
// fill a phone's memory.
export class ScreenRecord {
  #video = { text: new Uint8Array(4000), mode: 3, graphics: new Uint8Array(2000) };
  #recording = new URLSearchParams(location.search).has('seed');
  #captures = [];
  #logoShownAt = null;

  get video() { return this.#video; }
  get logoShownAt() { return this.#logoShownAt; }

  publish(text, mode, graphics) {
    const v = this.#video;
    if (sameBytes(text, v.text) && mode === v.mode && sameBytes(graphics, v.graphics)) return;
    this.#video = { text, mode, graphics };
    if (this.#logoShownAt === null && mode === 3 && text.some((b, i) => i % 2 === 0 && b !== 0x20 && b !== 0)) {
      this.#logoShownAt = performance.now();
    }
  }

  // The game waits, having taken `taken` inputs; `settled`: it has read every key it got.
  noteWait(taken, settled) {
    if (!this.#recording) return;
    const captures = this.#captures;
    const last = captures[captures.length - 1];
    if (last && last.taken === taken && last.settled === settled && last.video === this.#video) return;
    captures.push({ taken, settled, video: this.#video });
    if (captures.length > 4000) captures.splice(0, 1000);
  }

  // Only those after `taken` inputs when that is given.
  captures(taken) {
    return this.#captures.filter((c) => taken === undefined || c.taken === taken).map((c) => ({
      taken: c.taken, settled: c.settled, text: hex(c.video.text), mode: c.video.mode, graphics: hex(c.video.graphics),
    }));
  }
}

// parts: record (ScreenRecord), inputs, sound, touch, display, ending, leaving (LeaveGuard),
// offline (OfflineCopy), and abortGame(what), which stops the game as a
// fault in its code does.
export function installTestHooks(parts) {
  const { record, inputs, sound, touch, display, ending, leaving, offline } = parts;
  window.bravik = {
    // The 4000 bytes of text video memory, the mode and the mode 13h cells, as hex.
    screen: () => ({ text: hex(record.video.text), mode: record.video.mode, graphics: hex(record.video.graphics) }),
    textMemory: () => hex(record.video.text),
    // The screens the game waited on: how many inputs it had taken, and whether it had
    // read every key it got; only those after `taken` inputs when that is given.
    captures: (taken) => record.captures(taken),
    inputs: () => ({ delivered: inputs.delivered, taken: inputs.taken }),
    sound: () => sound.takeReport(),
    prompt: () => ({ ...touch.question, buttons: touch.labels }),
    // The frame's pixels in a rectangle, as RGBA bytes (the glyphs drawn, for the tests).
    framePixels: (x, y, w, h) => display.framePixels(x, y, w, h),
    logoShownAt: () => record.logoShownAt,
    framesPresented: () => display.framesPresented,
    abortGame: (what) => parts.abortGame(what),
    // Whether leaving the page now would ask first.
    leaveAsks: () => leaving.asks,
    // Resolves with whether the page registered its service worker.
    offline: () => offline.ready,
    // { status, report } once the game has ended, else null.
    get ended() { return ending.result; },
  };
}
