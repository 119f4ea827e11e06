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
    this.port.onmessage = (event) => {
      const writes = event.data;
      if (!(writes instanceof Float64Array)) {
        this.reportEvery = writes.playing ? reportsWhilePlaying : reportsWhileQuiet;
        return;
      }
      for (let i = 0; i + 1 < writes.length; i += 2)
        this.chip.chip_write(this.engine, writes[i], writes[i + 1] >> 8, writes[i + 1] & 0xff);
    };
  }

  process(inputs, outputs) {
    const out = outputs[0];
    const frames = out[0].length;
    const at = this.chip.chip_render(this.engine, frames);
    const samples = new Float32Array(this.chip.memory.buffer, at, frames);
    for (const channel of out) channel.set(samples);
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
