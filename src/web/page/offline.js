// The page kept for playing offline: a service worker (sw.js, made by the build with the list
// of the page's files) keeps every file of this build and answers from them. Browsers give
// service workers only to secure contexts (https, or http on the computer itself); on plain
// http from another machine the page plays as it always did, from the network.
export function keepForOffline() {
  if (!window.isSecureContext || !('serviceWorker' in navigator)) return Promise.resolve(false);
  return navigator.serviceWorker.register('sw.js').then(() => true, (error) => {
    console.warn('bravik: the page is not kept for offline play:', error);
    return false;
  });
}
