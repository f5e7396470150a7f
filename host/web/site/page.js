// The page around the game: the canvas, keyboard, mouse, speaker, printer, the help
// line and the controls below the screen. The game (engine.js, engine.wasm) calls
// Module.web; the page's own scripts and tests use window.skarnfeld.
'use strict';
(() => {
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const events = new EventTarget();
  const input = [];  // events for the game, taken by web_next_input
  let wakeWaiter = null;  // ends the game's current wait on input
  let wakeAnyWait = null;  // ends the game's current wait, whatever it waits for
  let hurried = false;     // whether the game's clock runs hurried (Tab or Hurry held)
  let keyWaits = 0, keyWait = 0;  // waits for a key without end: count, and the current one
  let queuedCount = 0;    // input events queued so far
  let settledCount = 0;   // of those, how many the game had taken at its last wait for input, its page shown
  let state = 'loading';
  let lastFrame = 0;

  // --- Input to the game --------------------------------------------------------

  const Kind = { text: 1, pcKey: 2, shift: 3, mouseMove: 4, mouseButton: 5, restart: 6 };

  function queue(event) {
    input.push(event);
    ++queuedCount;
    quiet();
    if (wakeWaiter) wakeWaiter();
  }

  // Settings of the page kept in the browser's storage; without it they last for the page.
  function remembered(name) {
    try {
      return localStorage.getItem(name);
    } catch (error) {
      return null;
    }
  }
  function remember(name, value) {
    try {
      localStorage.setItem(name, value);
    } catch (error) {
      // storage refused
    }
  }

  // --- Help around the screen ---------------------------------------------------

  // What the game waits for, as the host tells it (web_input_awaited), and what the line
  // under the picture says after three quiet seconds of a wait for a key or a line. With
  // the help on, a click or tap at a wait for any key goes on as Enter. ?plain=1 turns
  // the help off for the visit; the check box turns it on or off and is remembered.
  const waitKinds = ['none', 'key', 'line', 'pick'];
  const helpTexts = { key: 'Press a key, or tap, to go on', line: 'Type your answer and press Enter' };
  const helpDelay = 3000;
  const helpLine = document.getElementById('help-line');
  const helpOption = document.getElementById('help-on');
  let awaited = 'none';
  let helpTimer = null;
  helpOption.checked = params.get('plain') !== '1' && remembered('skarnfeld.help') !== '0';
  helpOption.addEventListener('change', () => {
    remember('skarnfeld.help', helpOption.checked ? '1' : '0');
    quiet();
    controlUsed();
  });

  // The line goes, and waits its time again from now: the start of a wait or an input.
  function quiet() {
    clearTimeout(helpTimer);
    if (helpLine.textContent) helpLine.textContent = '';
    const text = helpOption.checked && state === 'running' ? helpTexts[awaited] : null;
    if (text) helpTimer = setTimeout(() => { helpLine.textContent = text; }, helpDelay);
  }

  function inputAwaited(kind) {
    awaited = waitKinds[kind] ?? 'none';
    quiet();
  }

  // Whether a click or tap on the canvas now goes on as Enter instead of reaching the mouse.
  const clickGoesOn = () => helpOption.checked && state === 'running' && awaited === 'key';

  const scanCodes = {
    F1: 59, F2: 60, F3: 61, F4: 62, F5: 63, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68,
    Home: 71, ArrowUp: 72, PageUp: 73, ArrowLeft: 75, ArrowRight: 77, End: 79,
    ArrowDown: 80, PageDown: 81, Insert: 82, Delete: 83,
  };
  const controlKeys = { Enter: 13, Backspace: 8, Escape: 27, Tab: 9 };
  const shiftKeys = new Set(['Shift', 'Control', 'Alt']);

  // A key of the page's keyboard as the PC keyboard gives it: [first, second] bytes
  // (second only after a 0), or null for keys that are left to the browser.
  function pcKeyOf(key) {
    if (key in controlKeys) return [controlKeys[key], 0];
    if (key in scanCodes) return [0, scanCodes[key]];
    return null;
  }

  function sendKey(key) {
    const code = pcKeyOf(key);
    if (!code) return false;
    queue({ kind: Kind.pcKey, values: code });
    return true;
  }

  function sendText(text) {
    // Long text goes in pieces that fit the game's input buffer.
    for (let i = 0; i < text.length; i += 16) queue({ kind: Kind.text, text: text.slice(i, i + 16) });
  }

  // Holding Tab on the canvas, or the phone's Hurry button, runs the game's clock four
  // times as fast; the wait under way is woken to be measured at the new rate.
  function hurry(on) {
    on = on && state === 'running';
    if (on === hurried) return;
    hurried = on;
    Module._web_hurry(on ? 1 : 0);
    if (wakeAnyWait) wakeAnyWait();
  }
  window.addEventListener('keyup', (event) => { if (event.key === 'Tab') hurry(false); });
  canvas.addEventListener('blur', () => hurry(false));
  window.addEventListener('blur', () => hurry(false));

  // A control used with the mouse gives the keys back to the game; used from the keyboard
  // (or a screen reader) it keeps the focus, so that its new state is heard.
  let pointerUsed = false;
  window.addEventListener('pointerdown', () => { pointerUsed = true; }, true);
  window.addEventListener('keydown', () => { pointerUsed = false; }, true);
  function controlUsed() {
    if (pointerUsed) canvas.focus();
  }

  // Shift+Tab on the canvas goes to the first of the page's controls below it.
  function focusControls() {
    const controls = document.querySelectorAll('#controls :is(a[href], button, input)');
    [...controls].find((control) => control.getClientRects().length > 0)?.focus();
  }

  window.addEventListener('keydown', (event) => {
    // Tab hurries only on the canvas; Shift+Tab and Tab elsewhere move the focus.
    if (event.key === 'Tab') {
      if (event.target === canvas && event.shiftKey && !(event.ctrlKey || event.altKey || event.metaKey)) {
        event.preventDefault();
        focusControls();
        return;
      }
      if (event.target !== canvas || state !== 'running' || event.shiftKey || event.ctrlKey || event.altKey || event.metaKey) return;
      event.preventDefault();
      if (!event.repeat) hurry(true);
      return;
    }
    if (state !== 'running' || event.target.closest?.('button, a, input, textarea')) return;
    unlockAudio();
    if (event.key === 'Enter' && event.altKey) {
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
      return;
    }
    if (shiftKeys.has(event.key)) {
      if (!event.repeat) queue({ kind: Kind.shift });
      return;
    }
    if (event.ctrlKey || event.metaKey) return;
    if (event.key.length === 1 || [...event.key].length === 1) {
      event.preventDefault();
      sendText(event.key);
      return;
    }
    if (sendKey(event.key)) event.preventDefault();
  });

  // A position on the canvas in pixels of the screen mode.
  function modePoint(event) {
    const box = canvas.getBoundingClientRect();
    const clamp = (v, n) => Math.min(n - 1, Math.max(0, Math.floor(v)));
    return [clamp((event.clientX - box.left) * canvas.width / box.width, canvas.width),
            clamp((event.clientY - box.top) * canvas.height / box.height, canvas.height)];
  }
  const buttonIndex = { 0: 0, 2: 1, 1: 2 };
  let swallowRelease = false;  // the left button's release after a click taken as Enter

  canvas.addEventListener('mousemove', (event) => {
    queue({ kind: Kind.mouseMove, values: modePoint(event) });
  });
  for (const type of ['mousedown', 'mouseup']) {
    canvas.addEventListener(type, (event) => {
      if (!(event.button in buttonIndex)) return;
      if (type === 'mousedown') unlockAudio();
      queue({ kind: Kind.mouseMove, values: modePoint(event) });
      // Neither the press nor the release of a click taken as Enter reaches the mouse
      // driver, so no later pick sees it.
      if (event.button === 0) {
        if (type === 'mousedown') swallowRelease = clickGoesOn();
        if (swallowRelease) {
          if (type === 'mousedown') sendKey('Enter');
          else swallowRelease = false;
          return;
        }
      }
      queue({ kind: Kind.mouseButton, values: [buttonIndex[event.button], type === 'mousedown' ? 1 : 0] });
    });
  }
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());

  // --- The speaker --------------------------------------------------------------

  // One square-wave oscillator: tones set its frequency and gate its gain at exact
  // times, so a tone that follows another continues the waveform without a jump.
  let audio = null;
  let oscillator, gain, volumeGain;
  let audioOffset = null;  // AudioContext time minus page time, seconds
  const audioLatency = 0.05;

  // The context is made at once; it may only sound after the first key or click unless
  // the browser lets the page play sound anyway.
  let audioAllowed = false;
  function startAudio() {
    try {
      audio = new AudioContext();
      oscillator = audio.createOscillator();
      oscillator.type = 'square';
      gain = audio.createGain();
      gain.gain.value = 0;
      // The volume scales what the gate lets through; muted it is 0 and the tones keep
      // their times exactly.
      volumeGain = audio.createGain();
      oscillator.connect(gain).connect(volumeGain).connect(audio.destination);
      showVolume();
      oscillator.start();
      audio.addEventListener('statechange', () => {
        if (audio.state !== 'running' || audioAllowed) return;
        audioAllowed = true;
        suspendWhenQuiet(0);
      });
    } catch (error) {
      audio = null;  // no audio: the game plays silently with the same timing
    }
  }

  function unlockAudio() {
    if (!audio || audioAllowed) return;
    audioAllowed = true;
    audio.resume();
    suspendWhenQuiet(0);
  }

  // An idle audio device still renders silence, so it is suspended a second after the
  // last tone and resumed for the next.
  let audioIdleTimer = null;
  function suspendWhenQuiet(until) {
    clearTimeout(audioIdleTimer);
    audioIdleTimer = setTimeout(() => {
      audio.suspend();
      audioOffset = null;
    }, (until - audio.currentTime + 1) * 1000);
  }

  function tone(start, frequency, seconds) {
    if (!audio || !audioAllowed || audio.state === 'closed') return;
    if (audio.state === 'suspended') audio.resume();
    const now = performance.now() / 1000;
    let at = start + (audioOffset ?? 0);
    if (audioOffset === null || at < audio.currentTime) {
      audioOffset = audio.currentTime + audioLatency - Math.min(start, now);
      at = start + audioOffset;
    }
    const audible = frequency >= 20 && frequency <= 20000;
    if (audible) oscillator.frequency.setValueAtTime(frequency, at);
    gain.gain.setValueAtTime(audible ? 0.1 : 0, at);
    gain.gain.setValueAtTime(0, at + seconds);
    suspendWhenQuiet(at + seconds);
  }

  // The volume (0 to 100 in tenths) and mute, kept in the browser's storage.
  const muteButton = document.getElementById('mute');
  const volumeSlider = document.getElementById('volume');
  const storedVolume = Number(remembered('skarnfeld.volume') ?? 100);
  let volume = Number.isFinite(storedVolume) ? Math.min(100, Math.max(0, Math.round(storedVolume / 10) * 10)) : 100;
  let muted = remembered('skarnfeld.muted') === '1';

  function showVolume() {
    volumeSlider.value = String(volume);
    muteButton.setAttribute('aria-pressed', String(muted));
    if (volumeGain) volumeGain.gain.value = muted ? 0 : volume / 100;
  }
  function setVolume(newVolume, newMuted) {
    volume = newVolume;
    muted = newMuted;
    showVolume();
    remember('skarnfeld.volume', String(volume));
    remember('skarnfeld.muted', muted ? '1' : '0');
  }
  showVolume();
  muteButton.addEventListener('click', () => {
    setVolume(volume, !muted);
    controlUsed();
  });
  // Moving the slider sounds again, as the window's volume keys do.
  volumeSlider.addEventListener('input', () => setVolume(Number(volumeSlider.value), false));

  // --- The printer --------------------------------------------------------------

  // A printout is the lines printed until 2 s pass without one.
  const printerIdle = 2000;
  let printing = [];
  let printerTimer = null;
  let printout = null;

  function printLine(text) {
    printing.push(text);
    clearTimeout(printerTimer);
    printerTimer = setTimeout(offerPrintout, printerIdle);
  }

  function offerPrintout() {
    printout = printing;
    printing = [];
    const text = printout.map((line) => line + '\n').join('');
    const link = document.getElementById('printer-download');
    if (link.href.startsWith('blob:')) URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
    document.getElementById('printout-text').textContent = text;
    document.getElementById('printer').hidden = false;
    events.dispatchEvent(new CustomEvent('printout', { detail: { lines: printout.slice() } }));
  }

  document.getElementById('printer-view').addEventListener('click', () => {
    document.getElementById('printout').hidden = false;
  });
  document.getElementById('printout-close').addEventListener('click', () => {
    document.getElementById('printout').hidden = true;
    canvas.focus();
  });
  document.getElementById('printout-print').addEventListener('click', () => window.print());

  // --- The screen and the controls ----------------------------------------------

  function present(pixels, width, height, top, bottom) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      top = 0;
      bottom = height - 1;
    }
    const image = new ImageData(new Uint8ClampedArray(pixels), width, height);
    context.putImageData(image, 0, 0, 0, top, width, bottom - top + 1);
    lastFrame = performance.now();
    events.dispatchEvent(new Event('frame'));
  }

  function notice(text) {
    document.getElementById('notice').textContent = text;
  }

  function toggleFullscreen() {
    const stage = document.getElementById('stage');
    if (document.fullscreenElement) document.exitFullscreen();
    else stage.requestFullscreen?.().catch(() => {});
    canvas.focus();
  }
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);

  function ended(exitCode) {
    hurry(false);
    state = 'ended';
    awaited = 'none';
    quiet();
    context.fillStyle = '#000';
    context.fillRect(0, 0, canvas.width, canvas.height);
    document.getElementById('ended').hidden = false;
    document.getElementById('restart').focus();
    events.dispatchEvent(new CustomEvent('ended', { detail: { exitCode } }));
  }

  function restart() {
    if (state !== 'ended') return;
    document.getElementById('ended').hidden = true;
    state = 'running';
    canvas.focus();
    queue({ kind: Kind.restart });
  }
  document.getElementById('restart').addEventListener('click', restart);

  // --- The game's side ----------------------------------------------------------

  function wait(milliseconds, forInput, wakeUp) {
    let timer = null;
    let finished = false;
    const done = () => {
      if (finished) return;
      finished = true;
      keyWait = 0;
      if (wakeWaiter === done) wakeWaiter = null;
      if (wakeAnyWait === done) wakeAnyWait = null;
      clearTimeout(timer);
      wakeUp();
    };
    if (forInput) {
      if (input.length) {
        queueMicrotask(done);
        return;
      }
      // Settled once the canvas shows what the input answers, in its screen mode's size.
      if (forInput === 1) settledCount = queuedCount;
      wakeWaiter = done;
      if (milliseconds < 0) keyWait = ++keyWaits;
    }
    wakeAnyWait = done;
    if (milliseconds === 0) {
      yieldQueue.push(done);
      yieldChannel.port2.postMessage(null);
    } else if (milliseconds > 0) timer = setTimeout(done, milliseconds);
  }
  // Runs `then` in a task of its own after the page's load event.
  function afterLoad(then) {
    const later = () => setTimeout(then);
    if (document.readyState === 'complete') later();
    else window.addEventListener('load', later, { once: true });
  }

  // A zero wait returns after the page's pending work, without the clamping of setTimeout.
  const yieldChannel = new MessageChannel();
  const yieldQueue = [];
  yieldChannel.port1.onmessage = () => yieldQueue.shift()?.();

  const seedParameter = params.get('seed');
  window.Module = {
    canvas,
    web: {
      wait,
      nextInput: () => input.shift(),
      present,
      showPointer: (shown) => { canvas.style.cursor = shown ? 'default' : 'none'; },
      tone,
      printLine,
      ended,
      notice,
      inputAwaited,
      // Ends the game's current wait: something arrived that it may be waiting for.
      wake: () => wakeAnyWait?.(),
      seed: () => (seedParameter !== null && seedParameter.trim() !== '' &&
                   Number.isFinite(Number(seedParameter)) ? Number(seedParameter) : NaN),
      mousePresent: () => params.get('mouse') !== '0',
    },
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    // The game runs once the page has loaded too. It takes the focus then, unless the
    // player has put it elsewhere: a screen reader, told of the load first, presents the
    // page's application and then the game with its description, each once.
    onRuntimeInitialized: () => afterLoad(() => {
      state = 'running';
      if (document.activeElement === document.body) canvas.focus();
      events.dispatchEvent(new Event('ready'));
      // Playing a friend through a server (friend.js) starts once the engine with the link
      // to it runs; a page without a server never loads it.
      if (Module._web_link_start) {
        const friend = document.createElement('script');
        friend.src = 'friend.js';
        document.body.appendChild(friend);
      } else {
        window.skarnfeld.friendServer = '';
      }
    }),
  };

  // For the page's scripts and for tests.
  window.skarnfeld = {
    // The visible page's text, a line a text row, decoded from its pixels.
    screenText: () => (state === 'loading' ? '' : Module.UTF8ToString(Module._web_screen_text())),
    // Whether the game has taken all input given to it and waits for more since.
    get settled() { return state !== 'loading' && settledCount === queuedCount; },
    // 'loading', 'running' or 'ended'.
    get state() { return state; },
    // performance.now() of the last frame drawn on the canvas.
    get lastFrame() { return lastFrame; },
    // Types text as the keyboard would (characters the PC lacks are dropped).
    type: sendText,
    // Presses a key by its KeyboardEvent.key name: Enter, Backspace, Escape, Tab, F1 ... F10,
    // the arrows, Home, End, PageUp, PageDown, Insert, Delete. False for other names.
    key: sendKey,
    // Moves the mouse to pixel x, y of the screen mode; presses or releases a button
    // (0 left, 1 right, 2 middle).
    mouseMove: (x, y) => queue({ kind: Kind.mouseMove, values: [x, y] }),
    mouseButton: (button, down) => queue({ kind: Kind.mouseButton, values: [button, down ? 1 : 0] }),
    // Input queued after this reaches the game only once it has taken what came before,
    // so that it sees a tap's pointer arrive before the button goes down.
    turn: () => queue(null),
    // The number (from 1) of the game's current wait without end for a key or a typed
    // line, such as the menu's prompt; 0 while it waits for none.
    get keyWait() { return keyWait; },
    // What the game waits for: 'none', 'key', 'line' or 'pick'.
    get awaited() { return awaited; },
    // What the help line says at a wait for a key (the speech says it too).
    keyHelp: helpTexts.key,
    // Whether a click or tap on the canvas is now taken as Enter (the help is on and the
    // game waits for any key).
    get clickGoesOn() { return clickGoesOn(); },
    restart,
    unlockAudio,
    // Starts or ends a hurry of the game's clock, as holding Tab on the canvas does.
    hurry,
    // Whether the game's clock runs hurried.
    get hurried() { return hurried; },
    // The last printout's lines, or null before the first.
    get printout() { return printout && printout.slice(); },
    // Events: 'ready', 'frame', 'printout' (detail.lines), 'ended' (detail.exitCode).
    addEventListener: events.addEventListener.bind(events),
    removeEventListener: events.removeEventListener.bind(events),
    canvas,
    notice,
    // A control of the page was used: after a click the keys go back to the game.
    controlUsed,
  };

  startAudio();
  // A page with a server to play a friend through (its address, or the site's settings.json)
  // loads the engine with the link to it; every other page the smaller one without (a page
  // the server sends gets the former as engine.js).
  const engine = document.createElement('script');
  engine.onerror = () => notice('The game could not be loaded.');
  fetch('settings.json').then((r) => r.json()).catch(() => 0).then((settings) => {
    engine.src = settings?.server || params.has('server') || params.has('room') ? 'engine-net.js' : 'engine.js';
    document.body.appendChild(engine);
  });
})();
