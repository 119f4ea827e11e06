// The audio thread: the chip's own small WebAssembly program renders every quantum at the
// device's rate. Register writes arrive from the game stamped with their chip sample and are
// applied there; every few quanta the processor reports how far it has got, so that the game
// can keep its ticks a little ahead.
'use strict';

// Quanta of 128 frames between reports, at whatever rate the device runs: about every 46 ms
// while the game's player runs (the game's side keeps 100 ms ahead, and wakes on each), a few
// a second while nothing plays.
const quantaIn = (seconds) => Math.max(1, Math.round((seconds * sampleRate) / 128));
const reportsWhilePlaying = quantaIn(0.046);
const reportsWhileQuiet = quantaIn(0.37);

class ChipProcessor extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const { wasm } = options.processorOptions;
    // The audio thread has no fetch: the page hands over the bytes, compiled here at once.
    const instance = new WebAssembly.Instance(new WebAssembly.Module(wasm), {
      env: { emscripten_notify_memory_growth() {} },
      wasi_snapshot_preview1: { proc_exit(code) { throw new Error(`the chip stopped (${code})`); } },
    });
    this.chip = instance.exports;
    if (this.chip._initialize) this.chip._initialize();
    this.engine = this.chip.chip_create(sampleRate);
    this.quanta = 0;
    this.reportEvery = reportsWhileQuiet;
    // A far phone's chip is silent until it has a host's state and the time to start it.
    this.startAt = null;
    this.recording = 0;
    this.port.onmessage = (event) => {
      const writes = event.data;
      if (writes instanceof Float64Array) {
        for (let i = 0; i + 1 < writes.length; i += 2)
          this.chip.chip_write(this.engine, writes[i], writes[i + 1] >> 8, writes[i + 1] & 0xff);
        return;
      }
      if (writes.start) this.#start(writes);
      else if (writes.stamped) this.#stamped(writes.stamped);
      else if (typeof writes.rate === 'number') this.chip.chip_rate(this.engine, writes.rate);
      else if (writes.record) this.#record(writes.record);
      else this.reportEvery = writes.playing ? reportsWhilePlaying : reportsWhileQuiet;
    };
  }

  // A host's chip as it stood at chip sample `position`, played from audio time `at` on.
  #start({ start, position, at }) {
    const area = this.chip.chip_state_buffer(this.engine, start.length);
    new Uint8Array(this.chip.memory.buffer, area, start.length).set(start);
    const taken = this.chip.chip_start(this.engine, area, start.length, position) === 1;
    this.startAt = taken ? at : null;
    this.port.postMessage({ started: taken });
  }

  // Pairs of (chip sample, reg << 8 | value); repeats of writes already taken are dropped.
  #stamped(writes) {
    if (this.startAt === null) return;  // no host's chip taken up: nothing to stamp them on
    for (let i = 0; i + 1 < writes.length; i += 2)
      this.chip.chip_write_stamped(this.engine, writes[i], writes[i + 1] >> 8, writes[i + 1] & 0xff);
  }

  #record(samples) {
    this.chip.chip_record(this.engine, samples);
    this.recording = samples;
  }

  #recorded() {
    if (!this.recording || this.chip.chip_recorded(this.engine) < this.recording) return;
    const at = this.chip.chip_recording(this.engine);
    const samples = new Int16Array(this.chip.memory.buffer, at, this.recording).slice();
    this.port.postMessage({ recorded: samples, from: this.chip.chip_recorded_from(this.engine) }, [samples.buffer]);
    this.recording = 0;
  }

  process(inputs, outputs) {
    const out = outputs[0];
    const frames = out[0].length;
    if (this.startAt !== null && currentTime < this.startAt) return true;
    const at = this.chip.chip_render(this.engine, frames);
    const samples = new Float32Array(this.chip.memory.buffer, at, frames);
    for (const channel of out) channel.set(samples);
    this.#recorded();
    // The first report comes at once, so that the game's side starts its ticks where the
    // audio does.
    if (this.quanta++ % this.reportEvery === 0) {
      this.port.postMessage({
        position: this.chip.chip_position(this.engine),
        time: (currentFrame + frames) / sampleRate,
        frames: currentFrame + frames,
        peak: this.chip.chip_peak(this.engine),
        late: this.chip.chip_late_writes(this.engine),
      });
    }
    return true;
  }
}

registerProcessor('bravik-chip', ChipProcessor);
