// The game's text for screen readers: an off-screen live region that receives what the
// game prints, its messages in full (a log that browse mode walks, and Ctrl+Up and
// Ctrl+Down say again), a text mirror of the visible page to read at leisure, and the
// option under the canvas that turns them on (remembered; ?speech=1 turns it on).
'use strict';
(() => {
  const option = document.getElementById('speech-on');
  const live = document.getElementById('speech-live');
  const mirror = document.getElementById('speech-mirror');
  const messages = document.getElementById('speech-messages');
  const canvas = document.getElementById('screen');
  const howToPlay = document.getElementById('play-by-ear');
  const helpLine = document.getElementById('help-line');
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
  // With the game's text on, the region says the help of a wait behind the screen's words;
  // the help line, a status, would say it again three seconds later.
  const quietHelp = () => helpLine.setAttribute('aria-live', option.checked ? 'off' : 'polite');
  quietHelp();
  // The box keeps the focus when used from the keyboard, so that its new state is heard.
  option.addEventListener('change', () => {
    try {
      localStorage.setItem(remembered, option.checked ? '1' : '0');
    } catch (error) {
      // storage refused
    }
    quietHelp();
    if (!option.checked) {
      pending = [];
      live.replaceChildren();
      mirror.replaceChildren();
      messages.replaceChildren();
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

  // What is said of the game's lines, as the window says them: a strike's hit report
  // short with its city's side ("WTO Kiev, 1.4 million"), a line said in the stretch before
  // the last wait for input left out (a slot of a screen repeats its heading) and a slot's
  // count and question said short, an answer met by nothing new refused at the next wait,
  // the end of the instant replay said at its last wait, and the countdown's seconds
  // counted. The messages keep each line whole.
  const hit = /^(.+?) +hit( again)?! .* ([\d,]+) (dead|additional deaths)!$/;
  const rounded = (n) => (n < 1e3 ? n : n < 9995e2 ? `${Math.round(n / 1e3)} thousand`
    : `${Math.round(n / 1e5) / 10} million`);
  let round = [];  // the lines since the last wait for input
  let lastRound = [];  // those before it
  let repeats = false;  // this round left out a line of the one before
  let roundListed = false;  // this round showed a list
  let listed = false;  // the screen lists what may be answered
  let typed = false;  // keys typed since the last line
  let prompt = '';
  let answer = '';  // the answer typed, while nothing new followed it
  let listSide = '';  // the side whose cities the next list holds
  const sides = new Map();  // each city listed, its side
  let replaying = false;  // the instant replay is showing
  const replayStart = 'Prepare for instant replay !';
  // A list's headings name the side of the cities under them ("WTO Targets"); a list
  // without headings holds the cities of the side its screen named.
  function learnSides(entries) {
    let side = listSide;
    listSide = '';
    for (const entry of entries.map((line) => line.trim())) {
      if (/ (Targets|Cities)$/.test(entry)) side = entry.split(' ')[0];
      else if (side) sides.set(entry, side);
    }
  }
  // A slot's line once its screen's heading was left out: "9 left.", "Target for Bonn ?".
  const shortSlot = (text) => {
    const sites = /^You have (\d+) launch sites? left to choose\.$/.exec(text);
    if (sites) return `${sites[1]} left.`;
    const from = /^Which city should the missiles launched from (.+) hit \?$/.exec(text);
    return from ? `Target for ${from[1]} ?` : text;
  };
  function words(kind, text) {
    if (kind === Kind.list) {
      learnSides(text.split('\n'));
      answer = '';
      lastRound = [];  // a new screen
      roundListed = true;
      return text;
    }
    if (kind === Kind.prompt) {
      if (text !== prompt) answer = '';
      round.push(text);  // the question is always said
      return (prompt = text);
    }
    if (typed) {
      typed = false;
      answer = (text.startsWith(prompt) ? text.slice(prompt.length) : text).trim();
      return text;
    }
    round.push(text);
    if (lastRound.includes(text)) {
      repeats = true;
      return '';
    }
    answer = '';
    if (text === replayStart) replaying = true;
    const enter = text.indexOf(', Enter cities');
    if (enter >= 0) listSide = text.slice(0, enter);
    if (repeats) return shortSlot(text);
    const [, city, again = '', dead] = hit.exec(text) ?? [];
    const side = sides.has(city) ? `${sides.get(city)} ` : '';
    return city ? `${side}${city}${again}, ${rounded(+dead.replace(/,/g, ''))}` : text;
  }

  // Each announcement goes whole to the messages and in its words, if any, to the next
  // update. Typed keys are echoed by the screen reader itself.
  let walked = 0;  // the message the history keys said last; past the newest: none since
  let count = 10;  // the countdown's next number: its beeps sound on a screen without text
  let announced = false;  // announced since the help was last said
  function message(kind, text, said = words(kind, text)) {
    messages.append(paragraph(text));
    walked = messages.childElementCount;
    if (said) pending.push([kindName(kind), said]);
    gameWaits = false;
    count = 10;
    announced = true;
  }

  function beeped() {
    if (count < 0 || !option.checked) return;
    pending.push(['count', String(count--)]);
    update();
  }

  function announce(kind, text) {
    if (kind === Kind.typed || kind === Kind.erased) typed = true;
    else message(kind, text);
  }

  // Ctrl+Up says the message before the one it said last (at first the newest), Ctrl+Down
  // the one after, up to the newest.
  canvas.addEventListener('keydown', (event) => {
    const step = { ArrowUp: -1, ArrowDown: 1 }[event.key];
    const count = messages.childElementCount;
    if (!event.ctrlKey || !step || !count) return;
    event.preventDefault();
    walked = Math.min(Math.max(walked + step, 0), count - 1);
    live.append(messages.children[walked].cloneNode(true));
  });

  // A refusal is said only where the game awaits an answer (a typed line or a pick), not
  // at the countdown's pauses: the kind of each wait passes here on its way to the help.
  const helpAwaited = window.Module.web.inputAwaited;
  let answerAwaited = false;
  let keyAwaited = false;
  function inputAwaited(kind) {
    answerAwaited = kind === 2 || kind === 3;
    keyAwaited = kind === 1;
    helpAwaited(kind);
  }

  function announceGathered(waitingForInput) {
    if (waitingForInput) {
      if (answer && answerAwaited) {
        const refused = `Not taken: ${answer}${listed ? ', not in the list' : ''}.`;
        message(Kind.line, refused, refused);
        answer = '';
      }
      if (replaying && round.length && !round.includes(replayStart)) {
        replaying = false;
        message(Kind.line, 'Replay ended.', 'Replay ended.');
      }
      if (round.length || roundListed) {
        listed = roundListed || repeats;
        lastRound = round;
        round = [];
        repeats = roundListed = false;
      }
    }
    // The help of a wait for a key goes behind what the screen said, in the same update.
    if (waitingForInput && keyAwaited && announced) {
      pending.push(['key help', window.skarnfeld.keyHelp]);
      announced = false;
    }
    gameWaits = waitingForInput;
    update();
  }

  // A line as spoken: ended by a stop unless it ends in punctuation, so that the voice
  // pauses between lines.
  const spoken = (line) => (/[.,:;!?]$/.test(line) ? line : `${line}.`);
  const paragraph = (text) => {
    const element = document.createElement('p');
    element.textContent = text.split('\n').map(spoken).join(' ');
    return element;
  };

  // What was announced since the last update goes to the region as one paragraph, in the
  // order printed but for a list: a screen reader speaks a single addition whole, where it would speak
  // many elements added at once in any order and drop some of a long burst. Each
  // announcement is a span of it, a list's entries one after the other.
  function update() {
    if (!ready || !pending.length) return;
    // At a wait the question goes before a list printed ahead of it, the help after both.
    const rank = { list: 1, 'key help': 2 };
    if (gameWaits) pending.sort(([a], [b]) => (rank[a] ?? 0) - (rank[b] ?? 0));
    const element = document.createElement('p');
    for (const [kind, text] of pending) {
      const part = document.createElement('span');
      part.textContent = paragraph(text).textContent;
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
    inputAwaited,
    beeped,
    mirror: showMirror,
  });
})();
