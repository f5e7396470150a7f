// The game's text for screen readers: an off-screen live region that receives what the
// game prints, a text mirror of the visible page to read at leisure, and the option under
// the canvas that turns both on (remembered; ?speech=1 turns it on).
'use strict';
(() => {
  const option = document.getElementById('speech-on');
  const live = document.getElementById('speech-live');
  const mirror = document.getElementById('speech-mirror');
  const canvas = document.getElementById('screen');
  const howToPlay = document.getElementById('play-by-ear');
  const remembered = 'skarnfeld.speech';
  const kept = 20;  // updates kept in the live region

  const fromUrl = new URLSearchParams(location.search).get('speech');
  let stored = null;
  try {
    stored = localStorage.getItem(remembered);
  } catch (error) {
    // storage refused: the option lasts for the page
  }
  option.checked = fromUrl === '1' || (fromUrl !== '0' && stored === '1');
  // The box keeps the focus when used from the keyboard, so that its new state is heard.
  option.addEventListener('change', () => {
    try {
      localStorage.setItem(remembered, option.checked ? '1' : '0');
    } catch (error) {
      // storage refused
    }
    if (!option.checked) {
      pending = [];
      live.replaceChildren();
      mirror.replaceChildren();
    }
    window.skarnfeld.controlUsed();
  });

  // Announcement kinds, as the game's line feed numbers them.
  const Kind = { line: 0, prompt: 1, list: 2, typed: 3, erased: 4 };
  const kindName = (kind) => Object.keys(Kind).find((name) => Kind[name] === kind) ?? 'line';

  // The announcements of the next update, [kind, text]: first, once, how to play by ear,
  // whether the game's text is on or not. A screen reader told of the focus on the game
  // before the page's load presents the page's application in its place, without the
  // game's description, so the region says it; the game describes it too from its first
  // blur on, for when the focus comes back.
  let pending = [['help', howToPlay.textContent.replace(/\s+/g, ' ').trim()]];
  canvas.addEventListener('blur', () => canvas.setAttribute('aria-describedby', howToPlay.id), { once: true });
  // Nothing goes out before the page is ready: loaded, with the game focused. The game
  // says when what it announced is whole (announceGathered): at its waits for input and
  // its pauses. The title joins how to play in one update, since the title ends in a wait
  // for a key, however slow the machine.
  let ready = false;
  let gameWaits = false;  // the game waits for input, with nothing announced since
  window.skarnfeld.addEventListener('ready', () => {
    ready = true;
    if (gameWaits || !option.checked) update();
  }, { once: true });

  function announce(kind, text) {
    // Typed keys are echoed by the screen reader itself, as its player has set it.
    if (kind === Kind.typed || kind === Kind.erased) return;
    pending.push([kindName(kind), text]);
    gameWaits = false;
  }

  function announceGathered(waitingForInput) {
    gameWaits = waitingForInput;
    update();
  }

  // A line as spoken: ended by a stop unless it ends in punctuation, so that the voice
  // pauses between lines.
  const spoken = (line) => (/[.,:;!?]$/.test(line) ? line : `${line}.`);

  // What was announced since the last update goes to the region as one paragraph, in the
  // order printed: a screen reader speaks a single addition whole, where it would speak
  // many elements added at once in any order and drop some of a long burst. Each
  // announcement is a span of it, a list's entries one after the other.
  function update() {
    if (!ready || !pending.length) return;
    const element = document.createElement('p');
    for (const [kind, text] of pending) {
      const part = document.createElement('span');
      part.textContent = text.split('\n').map(spoken).join(' ');
      part.dataset.kind = kind;
      if (element.childNodes.length) element.append(' ');
      element.append(part);
    }
    pending = [];
    live.append(element);
    while (live.childElementCount > kept) live.firstElementChild.remove();
  }

  function showMirror(text) {
    const rows = text.split('\n').filter((row) => row !== '');
    mirror.replaceChildren(...rows.map((row) => {
      const line = document.createElement('p');
      line.textContent = row;
      return line;
    }));
  }

  Object.assign(window.Module.web, {
    speechOn: () => option.checked,
    announce,
    // What the game announced goes out now, a question it waits on last.
    announceGathered,
    mirror: showMirror,
  });
})();
