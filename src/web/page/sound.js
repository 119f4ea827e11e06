// The sound: the chip in the page's AudioWorklet (chip-worklet.js, with the chip's own small
// WebAssembly program), fed with the game's register writes stamped with their chip samples,
// and its reports of how far it has rendered, from which the game keeps its ticks ahead.

const chipRate = 49716;
const chipProgram = 'bravik-chip.wasm';

// What the player is told when there is no sound, or no more.
const messages = {
  unsupported: 'No sound in this browser.',
  notLoaded: 'No sound: the page could not load its sound chip.',
  stopped: 'The sound stopped: the sound chip failed.',
};

class ChipMissing extends Error {}

async function fetchChip() {
  let response;
  try {
    response = await fetch(chipProgram);
  } catch (error) {
    throw new ChipMissing(`${chipProgram}: ${error.message}`);
  }
  if (!response.ok) throw new ChipMissing(`${chipProgram}: ${response.status} ${response.statusText}`);
  return response.arrayBuffer();
}

export class Sound {
  #level;
  #gain = null;
  #pauseWhenHidden;
  #hiddenPause = false; // suspended because the page was hidden, and to be resumed when shown
  #supported = typeof AudioWorkletNode === 'function' && window.isSecureContext;
  // Fetched at once, while the game loads.
  #chipBytes = this.#supported ? fetchChip() : null;
  #failure = this.#supported ? '' : messages.unsupported;
  #context = null;
  #node = null;
  #wanted = false;
  #ended = false;
  #pending = [];
  #last = { position: -1, time: 0, frames: 0, peak: 0, late: 0, reports: 0 };
  #onChange;
  #onReport;

  // onChange(): the state the page tells the player about changed; onReport(): a report came
  // while the game wants them (it wakes the game). options.level: the volume and mute to start
  // with ({ volume 0-1, muted }). options.pauseWhenHidden (true unless false): the sound stops
  // while the page is hidden, and goes on where it was when it is shown; the game's side keeps
  // its music ahead of the audio thread's position, which stands still meanwhile, so the song
  // resumes in step. A page whose music follows another clock (a party phone playing the
  // host's music) passes false and keeps playing.
  constructor(onChange, onReport, options = {}) {
    this.#onChange = onChange;
    this.#onReport = onReport;
    this.#level = { volume: 1, muted: false, ...options.level };
    this.#pauseWhenHidden = options.pauseWhenHidden !== false;
    document.addEventListener('visibilitychange', () => this.#visibilityChanged());
    // A chip that did not load is told when the sound is prepared, or never where it cannot be.
    if (this.#chipBytes) this.#chipBytes.catch(() => {});
  }

  get supported() { return this.#supported; }
  get failed() { return this.#failure !== ''; }

  // For the page's status line: '' while the sound plays.
  get notice() {
    if (this.#failure) return this.#failure;
    if (!this.#context || this.#context.state !== 'running') return 'The sound starts with your first key or touch.';
    return '';
  }

  async prepare() {
    if (this.failed) return;
    try {
      this.#context = new AudioContext({ latencyHint: 'interactive' });
      this.#context.onstatechange = this.#onChange;
      this.#onChange();
      const [wasm] = await Promise.all([this.#chipBytes, this.#context.audioWorklet.addModule('chip-worklet.js')]);
      const node = new AudioWorkletNode(this.#context, 'bravik-chip', {
        numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2], processorOptions: { wasm },
      });
      node.port.onmessage = (e) => this.#took(e.data);
      node.onprocessorerror = () => this.#stop(messages.stopped, 'the audio thread\'s chip failed');
      this.#node = node;
      this.#gain = new GainNode(this.#context, { gain: this.#gainValue() });
      node.connect(this.#gain).connect(this.#context.destination);
      node.port.postMessage({ playing: this.#wanted });
      for (const writes of this.#pending) node.port.postMessage(writes, [writes.buffer]);
      this.#pending = [];
    } catch (error) {
      this.#stop(error instanceof ChipMissing ? messages.notLoaded : messages.unsupported, error);
      return;
    }
    this.#onChange();
  }

  get level() { return { ...this.#level }; }

  // Heard at once: the gain follows within a few milliseconds, without a click.
  setLevel(level) {
    this.#level = { ...this.#level, ...level };
    if (this.#gain) this.#gain.gain.setTargetAtTime(this.#gainValue(), this.#context.currentTime, 0.01);
  }

  #gainValue() {
    const { volume, muted } = this.#level;
    return muted ? 0 : Math.min(1, Math.max(0, volume)) ** 2; // a square, nearer to how loudness is heard
  }

  #visibilityChanged() {
    if (!this.#pauseWhenHidden || this.#ended || !this.#context) return;
    if (document.visibilityState === 'hidden') {
      if (this.#context.state !== 'running') return;
      this.#hiddenPause = true;
      this.#context.suspend().catch(() => {});
    } else if (this.#hiddenPause) {
      this.#hiddenPause = false;
      this.#context.resume().then(this.#onChange, () => {});
    }
  }

  // Audio may start only after a key or a touch; not while the page is hidden.
  start() {
    if (this.#ended || !this.#context || this.#context.state === 'running' || this.#hiddenPause) return;
    this.#context.resume().then(this.#onChange, () => {});
  }

  // The game is over: the chip holds whatever it played last, so it is heard no more, whatever
  // key comes next.
  end() {
    this.#ended = true;
    if (this.#context) this.#context.suspend().catch(() => {});
  }

  // The chip sample the audio thread has reached; between reports it goes on with the audio
  // clock. -1 before the first report, and without sound.
  position() {
    if (!this.#node || this.#last.position < 0) return -1;
    const since = Math.max(0, this.#context.currentTime - this.#last.time);
    return Math.floor(this.#last.position + since * chipRate);
  }

  wantReports(wanted) {
    this.#wanted = wanted;
    if (this.#node) this.#node.port.postMessage({ playing: wanted });
  }

  // Register writes: pairs of (chip sample, register << 8 | value).
  post(writes) {
    if (this.failed) return;
    if (this.#node) this.#node.port.postMessage(writes, [writes.buffer]);
    else this.#pending.push(writes);
  }

  // For the tests: the audio thread's last report; its peak starts again from here.
  takeReport() {
    const last = this.#last;
    const report = {
      state: this.#context ? this.#context.state : 'none', rate: this.#context ? this.#context.sampleRate : 0,
      frames: last.frames, position: last.position, peak: last.peak, lateWrites: last.late,
      reports: last.reports, failed: this.failed, gain: this.#gain ? this.#gain.gain.value : null,
    };
    last.peak = 0;
    return report;
  }

  #took(report) {
    const last = this.#last;
    last.position = report.position;
    last.time = report.time;
    last.frames = report.frames;
    last.peak = Math.max(last.peak, report.peak);
    last.late = report.late;
    ++last.reports;
    if (this.#wanted) this.#onReport();
  }

  #stop(message, why) {
    console.error('bravik: no sound:', why);
    this.#failure = message;
    if (this.#node) this.#node.disconnect();
    this.#node = null;
    this.#pending = [];
    this.#onChange();
    // A game that waits for the next report gets no more.
    if (this.#wanted) this.#onReport();
  }
}
