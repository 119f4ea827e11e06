// The game's files in the browser's localStorage, one whole file per key (the game's side
// names the keys and encodes the bytes), and the settings panel's code page beside them.

// Null where the browser keeps nothing (switched off): the files last as long as the page.
export function browserStorage() {
  try {
    return window.localStorage;
  } catch (error) {
    return null;
  }
}

export function storedValue(key) {
  const s = browserStorage();
  return s ? s.getItem(key) : null;
}

// Without storage at all the files last as long as the page; a full storage refuses, and
// the game gets the write error of a full disk.
export function storeValue(key, value) {
  const s = browserStorage();
  if (!s) return true;
  try {
    s.setItem(key, value);
    return true;
  } catch (error) {
    return false;
  }
}

export function storedKeys() {
  const s = browserStorage();
  if (!s) return [];
  const keys = [];
  for (let i = 0; i < s.length; ++i) keys.push(s.key(i));
  return keys;
}

// The settings panel's code page ("437", "865"; "" for the browser's language's), beside
// the game's files in the storage but none of them.
const codePageKey = 'bravik/codepage';

export function codePageChoice() {
  const s = browserStorage();
  const choice = s ? s.getItem(codePageKey) : null;
  return choice === '437' || choice === '865' ? choice : '';
}

export function chooseCodePage(choice) {
  const s = browserStorage();
  if (!s) return;
  try {
    if (choice) s.setItem(codePageKey, choice);
    else s.removeItem(codePageKey);
  } catch (error) {
    // A full storage keeps the choice it had.
  }
}

// The page's volume and mute, kept by this browser beside the code page: { volume 0-1, muted }.
const soundLevelKey = 'bravik/sound';

export function soundLevel() {
  const s = browserStorage();
  const [volume, muted] = (s ? s.getItem(soundLevelKey) || '' : '').split(' ');
  const v = Number(volume);
  return { volume: volume !== '' && v >= 0 && v <= 1 ? v : 1, muted: muted === 'muted' };
}

export function keepSoundLevel({ volume, muted }) {
  const s = browserStorage();
  if (!s) return;
  try {
    s.setItem(soundLevelKey, `${volume} ${muted ? 'muted' : 'on'}`);
  } catch (error) {
    // A full storage: the level counts until the page closes.
  }
}
