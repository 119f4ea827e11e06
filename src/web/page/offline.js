// The page kept for playing offline: a service worker (sw.js, made by the build with the list
// of the page's files) keeps every file of this build and answers from them. Browsers give
// service workers only to secure contexts (https, or http on the computer itself); on plain
// http from another machine the page plays as it always did, from the network.
export class OfflineCopy {
  #registration = null;
  #ready;

  constructor() {
    if (!window.isSecureContext || !('serviceWorker' in navigator)) {
      this.#ready = Promise.resolve(false);
      return;
    }
    this.#ready = navigator.serviceWorker.register('sw.js').then((registration) => {
      this.#registration = registration;
      return true;
    }, (error) => {
      console.warn('bravik: the page is not kept for offline play:', error);
      return false;
    });
  }

  // Resolves with whether the page is kept.
  get ready() { return this.#ready; }

  // The game has ended: a newer build that waits for this page may take over now, so that the
  // next game (Play again) loads it whole.
  takeNewBuild() {
    const waiting = this.#registration && this.#registration.waiting;
    if (waiting) waiting.postMessage('take-over');
  }
}
