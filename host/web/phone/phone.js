// Touch and the phone's own keyboard for the game's canvas. A tap is the mouse: the
// pointer moves to the tapped pixel, or to the listed name nearest it, and the left
// button is pressed and released there. With the page's help on, a tap while the game
// waits for any key goes on as Enter instead.
// Typing goes through a text field kept off screen, so that the phone shows its keyboard,
// and a row of buttons offers the keys a phone keyboard lacks or hides.
'use strict';

(function () {
  // The keys of the row under the canvas: label, KeyboardEvent key and what it is read as.
  const rowKeys = [
    ['Enter', 'Enter', 'Press Enter'],
    ['Esc', 'Escape', 'Press Esc'],
    ['1', '1', 'Press 1'],
    ['2', '2', 'Press 2'],
    ['3', '3', 'Press 3'],
    ['4', '4', 'Press 4'],
    ['5', '5', 'Press 5'],
    ['6', '6', 'Press 6'],
    ['Y', 'y', 'Press Y for yes'],
    ['N', 'n', 'Press N for no'],
  ];
  // Keys the field passes to the game as they are pressed instead of as typed text.
  const namedKeys = new Set([
    'Enter', 'Escape', 'Backspace', 'Tab', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight',
    'F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10',
  ]);

  function isTouchDevice() {
    return navigator.maxTouchPoints > 0 || window.matchMedia('(pointer: coarse)').matches;
  }

  // A button that acts on a tap without taking the focus from the text field, so that
  // the phone keyboard stays up while the row's keys are used.
  function makeButton(label, spoken, className, act) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = className;
    button.textContent = label;
    button.setAttribute('aria-label', spoken);
    button.addEventListener('mousedown', (event) => event.preventDefault());
    button.addEventListener('touchstart', (event) => event.preventDefault(), { passive: false });
    button.addEventListener('touchend', (event) => {
      event.preventDefault();
      act();
    });
    button.addEventListener('click', act);
    return button;
  }

  // A button that acts while it is held, by finger or mouse, without taking the focus.
  function makeHoldButton(label, spoken, hold) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'phone-key';
    button.textContent = label;
    button.setAttribute('aria-label', spoken);
    const press = (event) => {
      event.preventDefault();
      hold(true);
    };
    const lift = (event) => {
      event.preventDefault();
      hold(false);
    };
    button.addEventListener('touchstart', press, { passive: false });
    button.addEventListener('touchend', lift, { passive: false });
    button.addEventListener('touchcancel', lift, { passive: false });
    button.addEventListener('mousedown', press);
    button.addEventListener('mouseup', lift);
    button.addEventListener('mouseleave', () => hold(false));
    button.addEventListener('contextmenu', (event) => event.preventDefault());
    return button;
  }

  // The text field that brings up the phone keyboard. What is typed there goes to the
  // game at once; the field holds at most the word a phone keyboard is still composing,
  // which the game shows as it is typed.
  function makeField(game) {
    const field = document.createElement('input');
    field.type = 'text';
    field.className = 'phone-field';
    field.setAttribute('aria-label', 'Keyboard input for the game');
    field.setAttribute('autocomplete', 'off');
    field.setAttribute('autocorrect', 'off');
    field.setAttribute('autocapitalize', 'off');
    field.setAttribute('spellcheck', 'false');
    field.setAttribute('enterkeyhint', 'enter');
    let sent = '';  // what the field holds and the game has already been sent

    // The page leaves the field's own keys alone; they go to the game from here.
    field.addEventListener('keydown', (event) => {
      // A phone keyboard's own keys arrive as "Unidentified" and are read from the text.
      if (event.isComposing || event.keyCode === 229) return;
      if (event.ctrlKey || event.metaKey || event.altKey) return;
      if (namedKeys.has(event.key) || event.key.length === 1) {
        event.preventDefault();
        game.key(event.key);
      }
    });
    field.addEventListener('input', (event) => {
      const value = field.value;
      let same = 0;
      while (same < sent.length && same < value.length && sent[same] === value[same]) same++;
      for (let i = same; i < sent.length; i++) game.key('Backspace');
      for (const character of value.slice(same)) game.key(character);
      sent = value;
      if (!event.isComposing) clear();
    });
    // Some browsers send the finished word once more after the composition; it matches
    // what was sent, so the field is emptied only after that.
    field.addEventListener('compositionend', () => setTimeout(clear));
    field.addEventListener('blur', clear);
    function clear() {
      field.value = '';
      sent = '';
    }
    return field;
  }

  // The tapped point in pixels of the screen mode.
  function modePoint(canvas, touch) {
    const box = canvas.getBoundingClientRect();
    const clamp = (v, n) => Math.min(n - 1, Math.max(0, Math.floor(v)));
    return [clamp((touch.clientX - box.left) * canvas.width / box.width, canvas.width),
            clamp((touch.clientY - box.top) * canvas.height / box.height, canvas.height)];
  }

  // The planning screens list names from these columns, each in a cell of 16 text columns
  // that a click anywhere on picks; a name is at most 15 characters, so a cell ends blank.
  const nameColumns = [1, 17, 33, 49, 65];
  const cellColumns = 16;

  // The name cells of the screen's text as [row, column] from 1: the cells of rows that
  // hold nothing but names at the name columns. Headings and messages start elsewhere.
  function nameCells(rows) {
    const cells = [];
    rows.forEach((row, r) => {
      const named = [];
      for (const column of nameColumns) {
        const cell = row.slice(column - 1, column - 1 + cellColumns).padEnd(cellColumns);
        if (!cell.trim()) continue;
        if (cell[0] === ' ' || cell[cellColumns - 1] !== ' ') return;
        named.push([r + 1, column]);
      }
      cells.push(...named);
    });
    return cells;
  }

  // Where a tap goes, in pixels of the screen mode: the centre of the name cell nearest
  // the finger when one lies within half a cell's width of it on the screen, else where
  // it fell. A name's cell is a small target under a finger; a mouse needs no help.
  function tapPoint(game, touch) {
    const canvas = game.canvas;
    const fell = modePoint(canvas, touch);
    const rows = game.screenText().split('\n');
    const box = canvas.getBoundingClientRect();
    const across = box.width / canvas.width, down = box.height / canvas.height;  // screen px a pixel
    const cellWidth = 8 * cellColumns, cellHeight = canvas.height / rows.length;  // pixels
    const x = touch.clientX - box.left, y = touch.clientY - box.top;
    let nearest = null, nearestDistance = (cellWidth / 2) * across;
    for (const [row, column] of nameCells(rows)) {
      const left = 8 * (column - 1) * across, right = left + cellWidth * across;
      const top = (row - 1) * cellHeight * down, bottom = top + cellHeight * down;
      const distance = Math.hypot(Math.max(left - x, 0, x - right), Math.max(top - y, 0, y - bottom));
      // Of cells as near, the first in the text wins.
      if (distance < nearestDistance || (!nearest && distance === nearestDistance)) {
        nearest = [row, column];
        nearestDistance = distance;
      }
    }
    if (!nearest) return fell;
    const [row, column] = nearest;
    return [8 * (column - 1) + cellWidth / 2, Math.floor((row - 0.5) * cellHeight)];
  }

  function attach(game) {
    const canvas = game.canvas;
    const running = () => game.state === 'running';
    const field = makeField({ key: (key) => running() && (key.length === 1 ? game.type(key) : game.key(key)) });
    // Without a touch screen nothing brings up a phone keyboard: the field is left out of
    // the page, so that neither the focus nor a screen reader lands on it.
    field.hidden = !isTouchDevice();
    document.body.appendChild(field);

    function showKeyboard() {
      field.focus({ preventScroll: true });
    }
    function toggleKeyboard() {
      game.unlockAudio();
      if (document.activeElement === field) field.blur();
      else showKeyboard();
    }

    let touch = null;  // the finger on the canvas: { id, forKeyboard, goesOn }
    canvas.addEventListener(
      'touchstart',
      (event) => {
        event.preventDefault();
        if (touch || !running()) return;  // further fingers are not a second mouse
        game.unlockAudio();
        const first = event.changedTouches[0];
        if (game.clickGoesOn) {
          touch = { id: first.identifier, goesOn: true };
          game.key('Enter');
          return;
        }
        // While the game waits for a typed line a tap brings up the keyboard and is no
        // click, which the next screen that reads the mouse would otherwise take.
        touch = { id: first.identifier, forKeyboard: game.keyWait !== 0 };
        if (touch.forKeyboard) return;
        // The game sees the pointer arrive before the button goes down, as with a mouse.
        game.mouseMove(...tapPoint(game, first));
        game.turn();
        game.mouseButton(0, true);
      },
      { passive: false },
    );
    canvas.addEventListener('touchmove', (event) => event.preventDefault(), { passive: false });
    function lift(event, tapped) {
      event.preventDefault();
      if (!touch || !Array.from(event.changedTouches).some((t) => t.identifier === touch.id)) return;
      const { forKeyboard, goesOn } = touch;
      touch = null;
      if (!forKeyboard && !goesOn) game.mouseButton(0, false);
      if (!tapped) return;
      if (forKeyboard) showKeyboard();
      else field.blur();
    }
    canvas.addEventListener('touchend', (event) => lift(event, true), { passive: false });
    canvas.addEventListener('touchcancel', (event) => lift(event, false), { passive: false });

    const row = document.createElement('div');
    row.id = 'phone-keys';
    const keyboard = makeButton('\u2328', 'Show or hide the phone\'s keyboard', 'phone-keyboard', toggleKeyboard);
    keyboard.title = 'Keyboard';
    row.appendChild(keyboard);
    for (const [label, key, spoken] of rowKeys) {
      row.appendChild(makeButton(label, spoken, 'phone-key', () => {
        game.unlockAudio();
        if (running()) key.length === 1 ? game.type(key) : game.key(key);
      }));
    }
    row.appendChild(makeHoldButton('Hurry', 'Hold to hurry the strike', (on) => {
      if (on) game.unlockAudio();
      game.hurry(on);
    }));
    // In portrait the picture can be only as wide as the phone; turned, it is larger.
    const hint = document.createElement('p');
    hint.id = 'turn-hint';
    hint.textContent = 'Turn the phone for a larger picture.';
    document.getElementById('stage').after(hint, row);
    if (isTouchDevice()) document.documentElement.classList.add('phone-touch');
  }

  attach(window.skarnfeld);
  // The service worker keeps the site for playing offline; without one the game still
  // plays. It is registered once the game runs, so that its downloads wait for the game's.
  function keepSite() {
    if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(() => {});
  }
  if (window.skarnfeld.state === 'loading') window.skarnfeld.addEventListener('ready', keepSite, { once: true });
  else keepSite();
})();
