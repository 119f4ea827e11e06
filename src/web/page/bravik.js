// The page around the game: the screen on a canvas, keys, typed text and touch buttons in,
// the chip in an AudioWorklet, the game's files in localStorage, the settings panel. The game
// (bravik-game.wasm, started by bravik-game.js) calls the methods of `gameCalls` when it
// presents a frame or waits; nothing here runs the game's rules.
import { Display, toggleFullScreen } from './display.js';
import { Ending } from './ending.js';
import { KeyHelp } from './help.js';
import { GameInputs } from './inputs.js';
import { Keyboard, Typing, touchDevice } from './keys.js';
import { LeaveGuard } from './leaving.js';
import { OfflineCopy } from './offline.js';
import { SettingsPanel } from './settings.js';
import { Sound } from './sound.js';
import {
  browserStorage, codePageChoice, keepSoundLevel, soundLevel, storedKeys, storedValue, storeValue,
} from './storage.js';
import { ScreenRecord, installTestHooks } from './test-hooks.js';
import { TouchButtons } from './touch.js';
import { VolumeControl } from './volume.js';

const $ = (id) => document.getElementById(id);
const notice = $('notice');
const touchBar = $('touch');

const offline = new OfflineCopy();
const inputs = new GameInputs();
const ending = new Ending($('ended'), $('ended-text'), $('again'));
const record = new ScreenRecord();
const display = new Display($('screen'), $('stage'), () => !touchBar.hidden);
const panelOpen = () => settings.open || help.open;
const typing = new Typing($('typing'), inputs, () => !panelOpen());
const keysBack = () => { if (!touchDevice) typing.focus(); };
// A game is under way from the first key the game takes after its logo to its end.
const leaving = new LeaveGuard(() => game !== null && inputs.taken > 0 && !ending.over);
const settings = new SettingsPanel($('settings'), $('settings-form'), {
  message: $('settings-message'), text: $('settings-text'), openButton: $('settings-button'),
  restartButton: $('settings-restart'), defaultsButton: $('settings-defaults'),
}, keysBack, () => leaving.leave());
const help = new KeyHelp($('help'), $('help-button'), [...document.querySelectorAll('.menu-key')], keysBack);
// The party phone's controller, whose music follows the host's, makes its Sound with
// pauseWhenHidden: false; this page pauses its own.
const sound = new Sound(showNotice, () => inputs.wake(), { level: soundLevel(), pauseWhenHidden: true });
new VolumeControl($('mute'), $('volume'), sound, keepSoundLevel);
const touch = new TouchButtons(touchBar, $('play'), {
  inputs, typing, touchDevice, ended: () => ending.over, anyTouch: () => sound.start(), layOut: () => display.layOut(),
  picture: $('screen'),
});
new Keyboard({
  inputs, typing, ended: () => ending.over, panelOpen, anyKey: () => sound.start(), toggleFullScreen,
  showHelp: () => help.show(), statusKey: () => touch.statusKey,
});

// The status line: what the player should know about files and sound. The sound's hint
// gives way to the files' warning; its failures do not.
function showNotice() {
  if (ending.over) return;
  const lines = [];
  if (!browserStorage()) lines.push('This browser keeps no files here: the high scores last until the page closes.');
  if (lines.length === 0 || sound.failed) lines.push(sound.notice);
  notice.textContent = lines.filter(Boolean).join(' ');
}

function endGame(exitStatus, report) {
  if (!ending.show(exitStatus, report)) return;
  touch.hide();
  notice.textContent = '';
  sound.end();
  offline.takeNewBuild();
}

// The module's calls, once it has started; before that, a failure is one of starting.
let game = null;

function couldNotStart(why) {
  endGame(1, `bravik: the game could not start: ${why}`);
}

// A fault in the game's code (an abort, a trap) leaves it unable to go on: the page says so
// and offers the next game, instead of a screen that no longer answers.
function gameStopped(why) {
  if (game === null) return couldNotStart(why);
  console.error('bravik: the game stopped:', why);
  endGame(1, 'The game stopped: something went wrong inside it, and it cannot go on. Play again starts a new game.');
}
window.addEventListener('error', (e) => {
  if (e.error instanceof WebAssembly.RuntimeError) gameStopped(e.error.message);
});
window.addEventListener('unhandledrejection', (e) => {
  if (e.reason instanceof WebAssembly.RuntimeError) gameStopped(e.reason.message);
});

// ---- What the game calls ----------------------------------------------------------------
// The interface of src/web/browser/page.cpp: Module.page.
const gameCalls = {
  waitForEvents: (timeoutMs) => inputs.wait(timeoutMs),
  takeInput: () => inputs.take(),
  noteWait: (settled) => record.noteWait(inputs.taken, settled),
  presentFrame: (pixels, width, height, x, y, w, h) => display.present(pixels, width, height, x, y, w, h),
  publishScreen: (text, mode, graphics) => record.publish(text, mode, graphics),
  setPrompt: (asked, players, menuKey, menuGlyph) => {
    touch.setQuestion({ ask: asked, players, menuKey, menuGlyph });
    help.setMenuKey(menuKey, menuGlyph);
  },
  soundAvailable: () => sound.supported,
  audioPosition: () => sound.position(),
  wantAudioReports: (wanted) => sound.wantReports(wanted),
  postWrites: (writes) => sound.post(writes),
  gameEnded: (exitStatus, report) => endGame(exitStatus, report),
  storageGet: storedValue,
  storageSet: storeValue,
  storageKeys: storedKeys,
  settingsAnswer: (ok, message, fields, text) => settings.answered({ ok, message, fields, text }),
  codePageChoice,
};

// ---- Start ------------------------------------------------------------------------------
if (!touchDevice) {
  typing.focus();
  $('stage').addEventListener('mousedown', (e) => { e.preventDefault(); typing.focus(); });
}
for (const gesture of ['pointerup', 'touchend', 'click']) window.addEventListener(gesture, () => sound.start());
$('full-screen').addEventListener('click', () => {
  toggleFullScreen();
  if (!touchDevice) typing.focus();
});
installTestHooks({
  record, inputs, sound, touch, display, ending, leaving, offline,
  abortGame: (what) => {
    try {
      if (game) game.abort(what);
    } catch (error) {
      // The abort's own error, thrown to whoever called it.
    }
  },
});

showNotice();
sound.prepare();
if (typeof window.createBravikGame !== 'function') {
  couldNotStart('bravik-game.js did not load');
} else {
  window.createBravikGame({
    page: gameCalls, onAbort: gameStopped, print: (text) => console.log(text), printErr: (text) => console.warn(text),
  }).then((module) => {
    game = module;
    settings.attach(module);
  }, (error) => couldNotStart(error));
}
