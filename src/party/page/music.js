// Far phones' music: the host's register writes, stamped with the chip sample on which the
// host's chip took them, played by this phone's own chip in its audio thread (the web build's
// chip-worklet.js and bravik-chip.wasm, served beside this page where they were built). The
// phone plays a fixed delay behind the host, enough to ride out a far network's jitter, and
// follows the host's sample clock by stepping its resampler a fraction faster or slower:
// every write is played on its own sample, none skipped or moved.
'use strict';

const chipRate = 49716;
// How far behind the host the phone plays: hundreds of ms of jitter ride on this.
const targetDelay = 0.4 * chipRate;
// The host's clock is read from the least delayed frames of the last few seconds.
const clockWindowSeconds = 8;
// The step's correction at most, and how many seconds an error is made up over.
const mostCorrection = 0.005;
const correctOver = 8;

const messages = {
  insecure: 'Music plays on the host: this phone needs https for it',
  notBuilt: 'Far music was not built (make web)',
  failed: 'The music stopped on this phone: the browser would not play it.',
  on: 'Music on',
  off: 'Music off',
  waiting: 'Waiting for the host\'s music…',
};

const u64 = (view, at) => Number(view.getBigUint64(at, true));

// The frames of music_frames.h; null for anything that does not add up.
export function readMusicFrame(buffer) {
  const view = new DataView(buffer);
  if (view.byteLength < 1) return null;
  const kind = view.getUint8(0);
  let at = 1;
  let state = null;
  if (kind === 16) {
    if (view.byteLength < 3) return null;
    const length = view.getUint16(1, true);
    if (view.byteLength < 3 + length) return null;
    state = new Uint8Array(buffer.slice(3, 3 + length));
    at = 3 + length;
  } else if (kind !== 17) {
    return null;
  }
  if (view.byteLength < at + 18) return null;
  const hostPosition = u64(view, at);
  const first = u64(view, at + 8);
  const count = view.getUint16(at + 16, true);
  at += 18;
  if (view.byteLength !== at + count * 6) return null;
  const writes = new Float64Array(count * 2);
  for (let i = 0; i < count; ++i, at += 6) {
    writes[2 * i] = first + view.getUint32(at, true);
    writes[2 * i + 1] = (view.getUint8(at + 4) << 8) | view.getUint8(at + 5);
  }
  return { kind, state, hostPosition, writes };
}

// The host's chip position as this phone's audio clock sees it: of the frames of the last
// seconds, the one that came soonest after it was made says most.
export class HostClock {
  #seen = [];

  saw(hostPosition, time) {
    this.#seen.push({ time, offset: hostPosition - time * chipRate });
    while (this.#seen.length > 1 && this.#seen[0].time < time - clockWindowSeconds) this.#seen.shift();
  }

  get known() { return this.#seen.length > 0; }

  positionAt(time) {
    let offset = -Infinity;
    for (const s of this.#seen) offset = Math.max(offset, s.offset);
    return offset + time * chipRate;
  }
}

// The step's correction that brings the chip's position back to its place behind the host.
export function rateCorrection(chipPosition, hostPosition) {
  const error = chipPosition - (hostPosition - targetDelay);
  return Math.max(-mostCorrection, Math.min(mostCorrection, -error / (correctOver * chipRate)));
}

async function present(name) {
  try {
    const response = await fetch(name, { cache: 'no-store' });
    return response.ok ? response : null;
  } catch {
    return null;
  }
}

export class FarMusic {
  #place;
  #send;
  #button = null;
  #notice;
  #wasm = null;
  #context = null;
  #node = null;
  #on = false;
  #clock = new HostClock();
  #started = false;
  #startSent = false;  // a chip frame handed to the worklet, its answer maybe not back yet
  #rate = 0;
  #last = null;  // the worklet's last report
  #recording = null;
  #failure = null;

  constructor({ place, send }) {
    this.#place = place;
    this.#send = send;
    this.#notice = document.createElement('p');
    place.append(this.#notice);
    window.bravikFarMusic = this.#testHooks();
    if (!window.isSecureContext || !window.AudioWorkletNode) {
      this.#notice.textContent = messages.insecure;
      return;
    }
    this.#look();
  }

  async #look() {
    const [wasm, worklet] = await Promise.all([present('bravik-chip.wasm'), present('chip-worklet.js')]);
    if (!wasm || !worklet) {
      this.#notice.textContent = messages.notBuilt;
      return;
    }
    this.#wasm = await wasm.arrayBuffer();
    this.#button = document.createElement('button');
    this.#button.type = 'button';
    this.#button.id = 'music-toggle';
    this.#button.addEventListener('click', () => this.#toggle());
    this.#place.prepend(this.#button);
    this.#show();
  }

  #show() {
    if (!this.#button) return;
    this.#button.textContent = this.#on ? messages.off : messages.on;
    this.#button.setAttribute('aria-pressed', String(this.#on));
    if (this.#on && !this.#started) this.#notice.textContent = messages.waiting;
    else if (this.#notice.textContent === messages.waiting) this.#notice.textContent = '';
  }

  async #toggle() {
    if (this.#on) {
      this.#on = false;
      this.#send({ type: 'music', on: false });
      this.#stop();
      this.#show();
      return;
    }
    try {
      // Made inside the tap, so that the browser lets it sound.
      this.#context = new AudioContext({ latencyHint: 'playback' });
      const resumed = this.#context.resume();
      await this.#context.audioWorklet.addModule('chip-worklet.js');
      this.#node = new AudioWorkletNode(this.#context, 'bravik-chip', {
        numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2],
        processorOptions: { wasm: this.#wasm.slice(0) },
      });
      this.#node.port.onmessage = (e) => this.#heard(e.data);
      this.#node.onprocessorerror = () => this.#fail();
      this.#node.connect(this.#context.destination);
      this.#node.port.postMessage({ playing: true });
      await resumed;
    } catch (error) {
      this.#fail(error);
      return;
    }
    this.#on = true;
    this.#send({ type: 'music', on: true });
    this.#show();
  }

  #stop() {
    this.#node?.disconnect();
    this.#context?.close().catch(() => {});
    this.#node = null;
    this.#context = null;
    this.#started = false;
    this.#startSent = false;
    this.#clock = new HostClock();
    this.#rate = 0;
  }

  #fail(error) {
    this.#failure = String(error?.message ?? error ?? 'the audio thread\'s chip failed');
    this.#stop();
    this.#on = false;
    this.#notice.textContent = messages.failed;
    this.#show();
  }

  // The host starts every connection afresh: it needs asking again, and sends its chip anew.
  reconnected() {
    if (!this.#on) return;
    this.#started = false;
    this.#startSent = false;
    this.#send({ type: 'music', on: true });
    this.#show();
  }

  take(buffer) {
    if (!this.#on || !this.#node) return;
    const frame = readMusicFrame(buffer);
    if (!frame) return;
    const now = this.#context.currentTime;
    this.#clock.saw(frame.hostPosition, now);
    const port = this.#node.port;
    if (frame.kind === 16) {
      // The chip as it stood at hostPosition, played once the host is targetDelay past it.
      const at = now + (frame.hostPosition + targetDelay - this.#clock.positionAt(now)) / chipRate;
      port.postMessage({ start: frame.state, position: frame.hostPosition, at }, [frame.state.buffer]);
      this.#rate = 0;
      port.postMessage({ rate: 0 });
      this.#startSent = true;
    } else if (!this.#startSent) {
      // The worklet takes its messages in order: the writes that follow a start reach its chip
      // after it, even before it has said it started (the host resends only for a short while).
      return;
    }
    if (frame.writes.length > 0) port.postMessage({ stamped: frame.writes }, [frame.writes.buffer]);
  }

  #heard(report) {
    if ('started' in report) {
      this.#started = report.started;
      this.#show();
      return;
    }
    if (report.recorded) {
      this.#recording?.({ from: report.from, samples: Array.from(report.recorded) });
      this.#recording = null;
      return;
    }
    this.#last = report;
    if (!this.#started || !this.#clock.known) return;
    const rate = rateCorrection(report.position, this.#clock.positionAt(report.time));
    if (Math.abs(rate - this.#rate) < 2e-5) return;
    this.#rate = rate;
    this.#node.port.postMessage({ rate });
  }

  // What the browser tests read, and the chip's own samples they compare with the host's.
  #testHooks() {
    return {
      state: () => ({
        on: this.#on,
        started: this.#started,
        notice: this.#notice.textContent,
        button: this.#button?.textContent ?? null,
        position: this.#last?.position ?? null,
        behind: this.#last && this.#clock.known
          ? this.#clock.positionAt(this.#last.time) - this.#last.position : null,
        rate: this.#rate,
        late: this.#last?.late ?? null,
        failure: this.#failure,
      }),
      record: (samples) => new Promise((resolve) => {
        this.#recording = resolve;
        this.#node.port.postMessage({ record: samples });
      }),
    };
  }
}
