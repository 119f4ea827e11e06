// The page around the game: the screen on a canvas, keys, typed text and touch buttons in,
// the chip in an AudioWorklet, the game's files in localStorage, the settings panel. The game
// (bravik-game.wasm) calls the methods of `page` when it presents a frame or waits; nothing
// here runs the game's rules.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const stage = $('stage');
  const notice = $('notice');
  const typing = $('typing');
  const touchBar = $('touch');
  const settingsDialog = $('settings');

  // ---- The screen -------------------------------------------------------------------------
  // The game draws the VGA's frame (720x400 text, 320x200 graphics) into `frame`; the canvas
  // shows it at the monitor's 4:3 shape, its lines a whole multiple where that fits.
  const frame = document.createElement('canvas');
  frame.width = 720;
  frame.height = 400;
  const frameContext = frame.getContext('2d');
  const screenContext = canvas.getContext('2d', { alpha: false });

  function layOut() {
    if (frame.width === 0 || frame.height === 0) return;
    // On a phone held upright the picture sits at the top and the buttons take the rest.
    stage.style.flex = '';
    const ratio = window.devicePixelRatio || 1;
    const width = Math.floor(stage.clientWidth * ratio);
    const height = Math.floor(stage.clientHeight * ratio);
    if (width <= 0 || height <= 0) return;
    let h = height;
    if (width * 3 < height * 4) h = Math.floor((width * 3) / 4);
    // Every line equally thick where that loses little room; else as large as it fits.
    const whole = h - (h % frame.height);
    if (whole >= frame.height && whole * 8 >= h * 7) h = whole;
    const w = Math.floor((h * 4) / 3);
    // Drawn at whole multiples of the frame's pixels, then smoothed down to the shown size:
    // sharp, and every column as wide as the next.
    const across = Math.max(1, Math.ceil(w / frame.width));
    const down = Math.max(1, Math.ceil(h / frame.height));
    if (canvas.width !== frame.width * across || canvas.height !== frame.height * down) {
      canvas.width = frame.width * across;
      canvas.height = frame.height * down;
    }
    canvas.style.width = `${w / ratio}px`;
    canvas.style.height = `${h / ratio}px`;
    canvas.style.left = `${(width - w) / 2 / ratio}px`;
    const upright = !touchBar.hidden && height > width;
    canvas.style.top = `${upright ? 0 : (height - h) / 2 / ratio}px`;
    if (upright) stage.style.flex = `0 0 ${h / ratio}px`;
    redraw();
  }

  // The frame, or the part of it that changed, at the canvas's scale.
  function redraw(x = 0, y = 0, w = frame.width, h = frame.height) {
    if (frame.width === 0) return;
    const across = canvas.width / frame.width;
    const down = canvas.height / frame.height;
    screenContext.imageSmoothingEnabled = false;
    screenContext.drawImage(frame, x, y, w, h, x * across, y * down, w * across, h * down);
  }

  new ResizeObserver(layOut).observe(stage);
  window.addEventListener('resize', layOut);

  // ---- Waking the game --------------------------------------------------------------------
  const inputs = [];
  let inputsTaken = 0;
  let wakeGame = null;
  let wakeTimer = null;

  function wake() {
    if (wakeTimer !== null) clearTimeout(wakeTimer);
    wakeTimer = null;
    const resume = wakeGame;
    wakeGame = null;
    if (resume) resume();
  }

  function pushInput(event) {
    inputs.push(event);
    wake();
  }

  // ---- Keys -------------------------------------------------------------------------------
  let leftAlt = false;
  const modifierKeys = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'NumLock', 'OS']);
  // Left to the browser besides reaching the game: reload, full screen, developer tools.
  const browserKeys = new Set(['F5', 'F11', 'F12']);

  function forGame() {
    return !settingsDialog.open && !gameOver;
  }

  window.addEventListener('keyup', (event) => {
    if (event.code === 'AltLeft') leftAlt = false;
  });
  window.addEventListener('blur', () => { leftAlt = false; });

  window.addEventListener('keydown', (event) => {
    startSound();
    if (event.code === 'AltLeft') leftAlt = true;
    if (gameOver && event.key === 'Enter') location.reload();
    if (!forGame()) return;
    if (event.key === 'Enter' && event.altKey) {
      event.preventDefault();
      if (!event.repeat) toggleFullScreen();
      return;
    }
    if (modifierKeys.has(event.key)) return;
    // Composition and phone keyboards: the input field brings the text.
    if (event.isComposing || event.key === 'Dead' || event.key === 'Process' || event.key === 'Unidentified') return;
    const altGraph = event.getModifierState && event.getModifierState('AltGraph');
    const ctrl = event.ctrlKey && !altGraph;
    const alt = leftAlt && event.altKey && !altGraph;
    if (event.metaKey) return;
    const oneCharacter = [...event.key].length === 1;
    if (oneCharacter && !ctrl && !alt) {
      // A key that types: the text comes through the input field, where it also composes.
      if (document.activeElement === typing) return;
      event.preventDefault();
      pushInput(`T${event.key.codePointAt(0)}`);
      return;
    }
    const modifiers = (event.shiftKey ? 1 : 0) | (ctrl ? 2 : 0) | (alt ? 4 : 0);
    pushInput(`K${modifiers} ${event.code || '-'} ${event.key}`);
    if (!browserKeys.has(event.key)) event.preventDefault();
  });

  // Two characters always stand in the field, so that a phone keyboard's Backspace has
  // something to take away and shows as a shorter value.
  const standIn = '  ';
  let composing = false;

  function resetTyping() {
    typing.value = standIn;
    typing.setSelectionRange(standIn.length, standIn.length);
  }

  function takeTyped() {
    const value = typing.value;
    if (value.length < standIn.length) {
      for (let i = value.length; i < standIn.length; ++i) pushInput('K0 Backspace Backspace');
    } else {
      const text = value.startsWith(standIn) ? value.slice(standIn.length) : value;
      for (const character of text) pushInput(`T${character.codePointAt(0)}`);
    }
    resetTyping();
  }

  typing.addEventListener('compositionstart', () => { composing = true; });
  typing.addEventListener('compositionend', () => { composing = false; takeTyped(); });
  typing.addEventListener('input', () => { if (!composing) takeTyped(); });
  resetTyping();

  // A phone or tablet gets the on-screen buttons and its own keyboard only when a name is
  // typed; elsewhere the field keeps the focus, so typing just works.
  const touchDevice = navigator.maxTouchPoints > 0 || window.matchMedia('(pointer: coarse)').matches;
  function focusTyping() {
    if (settingsDialog.open) return;
    typing.focus({ preventScroll: true });
    resetTyping();
  }
  if (!touchDevice) {
    focusTyping();
    stage.addEventListener('mousedown', (event) => { event.preventDefault(); focusTyping(); });
  }

  // ---- Touch buttons ----------------------------------------------------------------------
  // What the game asks, as the game's side reads its screen: the buttons that answer it.
  const ask = { anyKey: 0, gallery: 1, name: 2, guess: 3, yesNo: 4, player: 5 };
  const up = [0, 72];
  const down = [0, 80];
  const enter = [13, 0];
  let usingTouch = touchDevice;
  let prompt = { ask: ask.anyKey, players: '', menuKey: 171, menuGlyph: '½' };

  // A key at the touch; an action (the device's keyboard) at the click, which phones accept
  // as the gesture that may open their keyboard.
  function button(label, stroke, wide) {
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = label;
    if (wide) b.className = 'wide';
    if (typeof stroke === 'function') {
      b.addEventListener('click', () => { startSound(); stroke(); });
    } else {
      b.addEventListener('pointerdown', (event) => {
        event.preventDefault();
        startSound();
        pushInput(`S${stroke[0]} ${stroke[1]}`);
      });
    }
    return b;
  }

  function showButtons() {
    touchBar.hidden = !usingTouch || gameOver;
    $('play').classList.toggle('touch', !touchBar.hidden);
    if (touchBar.hidden) return;
    const menu = prompt.menuKey;
    let buttons;
    switch (prompt.ask) {
      case ask.gallery:
        buttons = [button('▲ Previous', up), button('▼ Next', down), button('⏎ Take', enter, true)];
        break;
      case ask.name:
        buttons = [button('⌨ Keyboard', focusTyping, true), button('⌫ Rub out', [8, 0]), button('⏎ Done', enter)];
        break;
      case ask.guess:
        buttons = [button('▲ Higher', up, true), button('▼ Lower', down, true),
          button(`${prompt.menuGlyph} Status`, [menu, 0]), button('Esc End', [27, 0])];
        break;
      case ask.yesNo:
        buttons = [button('Y  Yes', [89, 0], true), button('N  No', [78, 0], true)];
        break;
      case ask.player:
        buttons = [...prompt.players].map((d) => button(`Player ${d}`, [d.charCodeAt(0), 0]));
        break;
      default:
        buttons = [button('⏎ Go on', enter, true)];
    }
    touchBar.replaceChildren(...buttons);
    if (prompt.ask !== ask.name && document.activeElement === typing && touchDevice) typing.blur();
    requestAnimationFrame(layOut);
  }

  window.addEventListener('touchstart', () => {
    if (!usingTouch) {
      usingTouch = true;
      showButtons();
    }
  }, { passive: true });

  // ---- Sound ------------------------------------------------------------------------------
  const soundSupported = typeof AudioWorkletNode === 'function' && window.isSecureContext;
  const chipBytes = soundSupported ? fetch('bravik-chip.wasm').then((r) => r.arrayBuffer()) : null;
  const chipRate = 49716;
  const sound = {
    context: null, node: null, failed: !soundSupported,
    position: -1, time: 0, frames: 0, peak: 0, late: 0, reports: 0, wanted: false, pending: [],
  };

  function showSoundState() {
    if (gameOver) return;
    if (!storage()) notice.textContent = 'This browser keeps no files here: the high scores last until the page closes.';
    else if (sound.failed) notice.textContent = 'No sound in this browser.';
    else if (!sound.context || sound.context.state !== 'running') notice.textContent = 'The sound starts with your first key or touch.';
    else notice.textContent = '';
  }

  async function prepareSound() {
    if (sound.failed) return;
    try {
      sound.context = new AudioContext({ latencyHint: 'interactive' });
      sound.context.onstatechange = showSoundState;
      showSoundState();
      await sound.context.audioWorklet.addModule('chip-worklet.js');
      const wasm = await chipBytes;
      sound.node = new AudioWorkletNode(sound.context, 'bravik-chip', {
        numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2], processorOptions: { wasm },
      });
      sound.node.port.onmessage = (event) => {
        const report = event.data;
        sound.position = report.position;
        sound.time = report.time;
        sound.frames = report.frames;
        sound.peak = Math.max(sound.peak, report.peak);
        sound.late = report.late;
        ++sound.reports;
        if (sound.wanted) wake();
      };
      sound.node.connect(sound.context.destination);
      sound.node.port.postMessage({ playing: sound.wanted });
      for (const writes of sound.pending) sound.node.port.postMessage(writes, [writes.buffer]);
      sound.pending = [];
    } catch (error) {
      console.error('bravik: no sound:', error);
      sound.failed = true;
      sound.node = null;
    }
    showSoundState();
  }

  function startSound() {
    if (sound.context && sound.context.state !== 'running') sound.context.resume().then(showSoundState, () => {});
  }
  window.addEventListener('pointerup', startSound);
  window.addEventListener('touchend', startSound);
  window.addEventListener('click', startSound);

  // ---- Full screen ------------------------------------------------------------------------
  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen().catch(() => {});
  }
  $('full-screen').addEventListener('click', () => {
    toggleFullScreen();
    if (!touchDevice) focusTyping();
  });
  document.addEventListener('fullscreenchange', () => requestAnimationFrame(layOut));

  // ---- The end of a game ------------------------------------------------------------------
  let gameOver = false;
  $('again').addEventListener('click', () => location.reload());

  // ---- Storage ----------------------------------------------------------------------------
  function storage() {
    try {
      return window.localStorage;
    } catch (error) {
      return null; // switched off: the files last as long as the page
    }
  }

  // The settings panel's code page ("437", "865"; "" for the browser's language's), beside
  // the game's files in the storage but none of them.
  const codePageKey = 'bravik/codepage';
  function codePageChoice() {
    const s = storage();
    const choice = s ? s.getItem(codePageKey) : null;
    return choice === '437' || choice === '865' ? choice : '';
  }
  function chooseCodePage(choice) {
    const s = storage();
    if (!s) return;
    try {
      if (choice) s.setItem(codePageKey, choice);
      else s.removeItem(codePageKey);
    } catch (error) {
      // A full storage keeps the choice it had.
    }
  }

  // ---- What the tests read ------------------------------------------------------------------
  let screen = { text: new Uint8Array(4000), mode: 3, graphics: new Uint8Array(2000) };
  // Every screen the game waited on, for a test to compare with the scripted machine's. Only a
  // test's repeatable game (?seed=N) keeps them: in play they would only fill a phone's memory.
  const recording = new URLSearchParams(location.search).has('seed');
  const captures = [];
  const hex = (bytes) => Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
  const sameBytes = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);
  let logoShownAt = null;
  let framesPresented = 0;

  // ---- What the game calls ----------------------------------------------------------------
  const page = {
    waitForEvents(timeoutMs) {
      if (inputs.length > 0) return Promise.resolve();
      return new Promise((resolve) => {
        wakeGame = resolve;
        if (timeoutMs >= 0) wakeTimer = setTimeout(wake, timeoutMs);
      });
    },
    takeInput() {
      if (inputs.length === 0) return null;
      ++inputsTaken;
      return inputs.shift();
    },
    noteWait(settled) {
      if (!recording) return;
      const last = captures[captures.length - 1];
      if (last && last.taken === inputsTaken && last.settled === settled && last.screen === screen) return;
      captures.push({ taken: inputsTaken, settled, screen });
      if (captures.length > 4000) captures.splice(0, 1000);
    },
    presentFrame(pixels, width, height, x, y, w, h) {
      const resized = frame.width !== width || frame.height !== height;
      if (resized) {
        frame.width = width;
        frame.height = height;
      }
      ++framesPresented;
      const image = new ImageData(new Uint8ClampedArray(pixels.buffer, pixels.byteOffset, pixels.length), width, height);
      if (resized) {
        frameContext.putImageData(image, 0, 0);
        layOut();
      } else {
        frameContext.putImageData(image, 0, 0, x, y, w, h);
        redraw(x, y, w, h);
      }
    },
    publishScreen(text, mode, graphics) {
      if (sameBytes(text, screen.text) && mode === screen.mode && sameBytes(graphics, screen.graphics)) return;
      screen = { text, mode, graphics };
      if (logoShownAt === null && mode === 3 && text.some((b, i) => i % 2 === 0 && b !== 0x20 && b !== 0)) logoShownAt = performance.now();
    },
    setPrompt(asked, players, menuKey, menuGlyph) {
      prompt = { ask: asked, players, menuKey, menuGlyph };
      showButtons();
    },
    soundAvailable() { return soundSupported; },
    // Between reports the chip's position goes on with the audio clock.
    audioPosition() {
      if (!sound.node || sound.position < 0) return -1;
      const since = Math.max(0, sound.context.currentTime - sound.time);
      return Math.floor(sound.position + since * chipRate);
    },
    wantAudioReports(wanted) {
      sound.wanted = wanted;
      if (sound.node) sound.node.port.postMessage({ playing: wanted });
    },
    postWrites(writes) {
      if (sound.failed) return;
      if (sound.node) sound.node.port.postMessage(writes, [writes.buffer]);
      else sound.pending.push(writes);
    },
    gameEnded(status, report) {
      gameOver = true;
      touchBar.hidden = true;
      notice.textContent = '';
      const why = status === 0 ? 'Thanks for playing. Please drink responsibly.' : report || `The game ended (status ${status}).`;
      $('ended-text').textContent = why;
      $('ended').hidden = false;
      window.bravik.ended = { status, report };
      if (sound.context) sound.context.suspend().catch(() => {});
    },
    storageGet(key) {
      const s = storage();
      return s ? s.getItem(key) : null;
    },
    // Without storage at all the files last as long as the page; a full storage refuses, and
    // the game gets the write error of a full disk.
    storageSet(key, value) {
      const s = storage();
      if (!s) return true;
      try {
        s.setItem(key, value);
        return true;
      } catch (error) {
        return false;
      }
    },
    storageKeys() {
      const s = storage();
      if (!s) return [];
      const keys = [];
      for (let i = 0; i < s.length; ++i) keys.push(s.key(i));
      return keys;
    },
    settingsAnswer(ok, message, fields, text) {
      settingsAnswered({ ok, message, fields, text });
    },
    codePageChoice,
  };

  // ---- The settings panel -----------------------------------------------------------------
  const form = $('settings-form');
  let game = null;
  let restartAfterSave = false;

  let codePageBeforeSave = null;  // the choice to go back to when a save is refused

  function settingsAnswered(answer) {
    if (codePageBeforeSave !== null && !answer.ok) chooseCodePage(codePageBeforeSave);
    codePageBeforeSave = null;
    $('settings-message').textContent = answer.message;
    $('settings-text').textContent = answer.text;
    for (const line of answer.fields.split('\n')) {
      const equals = line.indexOf('=');
      if (equals < 0) continue;
      const field = form.elements[line.slice(0, equals)];
      const value = line.slice(equals + 1);
      if (!field) continue;
      if (field.type === 'checkbox') field.checked = value === '1';
      else field.value = value;
    }
    if (restartAfterSave && answer.ok) location.reload();
    restartAfterSave = false;
  }

  function assignments() {
    return ['creditName', 'songFile', 'musicOn', 'beerLimit', 'sipsPerBeer', 'menuKey'].map((name) => {
      const field = form.elements[name];
      return `${name}=${field.type === 'checkbox' ? (field.checked ? 1 : 0) : field.value}`;
    }).join('\n');
  }

  // The code page first, since the game's side reads the text of the fields in it; a refused
  // save (nothing changed) takes it back.
  function saveSettings() {
    codePageBeforeSave = codePageChoice();
    chooseCodePage(form.elements.codePage.value);
    game.ccall('bravik_settings_change', null, ['string'], [assignments()]);
  }

  $('settings-button').addEventListener('click', () => {
    settingsDialog.showModal();
    form.elements.codePage.value = codePageChoice();
    game._bravik_settings_show();
  });
  // Save is the form's first submit button, so Enter in a field saves too.
  form.addEventListener('submit', (event) => {
    if (event.submitter && event.submitter.value === 'close') return;
    event.preventDefault();
    saveSettings();
  });
  $('settings-restart').addEventListener('click', () => {
    restartAfterSave = true;
    saveSettings();
  });
  $('settings-defaults').addEventListener('click', () => game._bravik_settings_defaults());
  settingsDialog.addEventListener('close', () => { if (!touchDevice) focusTyping(); });

  // ---- Start ------------------------------------------------------------------------------
  window.bravik = {
    // The 4000 bytes of text video memory, the mode and the mode 13h cells, as hex.
    screen: () => ({ text: hex(screen.text), mode: screen.mode, graphics: hex(screen.graphics) }),
    textMemory: () => hex(screen.text),
    // The screens the game waited on: how many inputs it had taken, and whether it had
    // read every key it got; only those after `taken` inputs when that is given.
    captures: (taken) => captures.filter((c) => taken === undefined || c.taken === taken).map((c) => ({
      taken: c.taken, settled: c.settled, text: hex(c.screen.text), mode: c.screen.mode, graphics: hex(c.screen.graphics),
    })),
    inputs: () => ({ delivered: inputsTaken + inputs.length, taken: inputsTaken }),
    sound: () => {
      const s = {
        state: sound.context ? sound.context.state : 'none', rate: sound.context ? sound.context.sampleRate : 0,
        frames: sound.frames, position: sound.position, peak: sound.peak, lateWrites: sound.late,
        reports: sound.reports, failed: sound.failed,
      };
      sound.peak = 0;
      return s;
    },
    prompt: () => ({ ...prompt, buttons: [...touchBar.children].map((b) => b.textContent) }),
    // The frame's pixels in a rectangle, as RGBA bytes (the glyphs drawn, for the tests).
    framePixels: (x, y, w, h) => Array.from(frameContext.getImageData(x, y, w, h).data),
    logoShownAt: () => logoShownAt,
    framesPresented: () => framesPresented,
    ended: null,
  };

  showSoundState();
  prepareSound();
  createBravikGame({ page, print: (text) => console.log(text), printErr: (text) => console.warn(text) }).then((module) => {
    game = module;
    $('settings-button').disabled = false;
  }, (error) => page.gameEnded(1, `bravik: the game could not start: ${error}`));
})();
