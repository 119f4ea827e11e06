// The phone's line to the host: one WebSocket at /<CODE>/socket, opened again after the phone
// slept, the page was reloaded or the network came back, with the seat token the host gave
// (kept in this browser's storage), so the host gives the seat back.
const tokenKey = 'bravik-party-token';
const firstRetryMs = 500;
const lastRetryMs = 5000;

export function storedToken() {
  try {
    return localStorage.getItem(tokenKey) || '';
  } catch {
    return '';
  }
}

export function storeToken(token) {
  try {
    if (token) localStorage.setItem(tokenKey, token);
  } catch {
    // Private browsing without storage: the seat lasts as long as the page.
  }
}

// The room code in the page's address (/CODE/), or '' when there is none.
export function codeInAddress() {
  const match = /^\/([A-Za-z0-9]{1,16})\/$/.exec(location.pathname);
  return match ? match[1].toUpperCase() : '';
}

export class Connection {
  #version;
  #code;
  #listener;
  #socket = null;
  #retryMs = firstRetryMs;
  #retryTimer = null;
  #stopped = false;
  #opened = 0;

  // `listener`: message(object), screen(ArrayBuffer) for binary frames, state(text) for
  // 'connecting', 'open', 'closed', 'stopped'.
  constructor(version, code, listener) {
    this.#version = version;
    this.#code = code;
    this.#listener = listener;
    // Waking, coming online or showing the page again: a socket that has gone is opened again
    // at once, not at the next retry; one still opening is left to finish.
    const soon = () => {
      const socket = this.#socket;
      if (!this.#stopped && (socket === null || socket.readyState >= WebSocket.CLOSING)) this.#reconnectNow();
    };
    window.addEventListener('online', soon);
    window.addEventListener('pageshow', soon);
    document.addEventListener('visibilitychange', () => { if (document.visibilityState === 'visible') soon(); });
  }

  get open() { return this.#socket !== null && this.#socket.readyState === WebSocket.OPEN; }
  get code() { return this.#code; }
  get opened() { return this.#opened; }

  connect() {
    if (this.#stopped) return;
    this.#listener.state('connecting');
    const scheme = location.protocol === 'https:' ? 'wss:' : 'ws:';
    const socket = new WebSocket(`${scheme}//${location.host}/${this.#code}/socket`);
    socket.binaryType = 'arraybuffer';
    this.#socket = socket;
    socket.addEventListener('open', () => {
      if (socket !== this.#socket) return;
      ++this.#opened;
      this.#retryMs = firstRetryMs;
      const hello = { type: 'hello', v: this.#version };
      const token = storedToken();
      if (token) hello.token = token;
      socket.send(JSON.stringify(hello));
      this.#listener.state('open');
    });
    socket.addEventListener('message', (e) => {
      if (socket !== this.#socket) return;
      if (typeof e.data !== 'string') {
        this.#listener.binary(e.data);
        return;
      }
      let message;
      try {
        message = JSON.parse(e.data);
      } catch {
        return;
      }
      if (message && typeof message === 'object' && typeof message.type === 'string') this.#listener.message(message);
    });
    socket.addEventListener('close', () => {
      if (socket !== this.#socket) return;
      this.#socket = null;
      if (this.#stopped) return;
      this.#listener.state('closed');
      this.#retry();
    });
  }

  send(message) {
    if (!this.open) return false;
    this.#socket.send(JSON.stringify(message));
    return true;
  }

  // A new room code: the page's address follows it, and the next socket goes there.
  follow(code) {
    if (code === this.#code) return;
    this.#code = code;
    history.replaceState(null, '', `/${code}/`);
  }

  // The host removed this phone, or refused it for good: no more tries.
  stop() {
    this.#stopped = true;
    clearTimeout(this.#retryTimer);
    const socket = this.#socket;
    this.#socket = null;
    if (socket) socket.close();
    this.#listener.state('stopped');
  }

  #retry() {
    clearTimeout(this.#retryTimer);
    this.#retryTimer = setTimeout(() => this.connect(), this.#retryMs);
    this.#retryMs = Math.min(lastRetryMs, this.#retryMs * 2);
  }

  #reconnectNow() {
    clearTimeout(this.#retryTimer);
    const socket = this.#socket;
    this.#socket = null;
    if (socket) socket.close();
    this.#retryMs = firstRetryMs;
    this.connect();
  }
}
