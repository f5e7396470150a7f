// The game's text for screen readers: an off-screen live region that receives the
// game's lines as they come, a text mirror of the visible page to read at leisure, and
// the option under the canvas that turns both on (remembered; ?speech=1 turns it on).
'use strict';
(() => {
  const option = document.getElementById('speech-on');
  const live = document.getElementById('speech-live');
  const mirror = document.getElementById('speech-mirror');
  const remembered = 'skarnfeld.speech';
  const kept = 60;  // announcements kept in the live region

  const fromUrl = new URLSearchParams(location.search).get('speech');
  let stored = null;
  try {
    stored = localStorage.getItem(remembered);
  } catch (error) {
    // storage refused: the option lasts for the page
  }
  option.checked = fromUrl === '1' || (fromUrl !== '0' && stored === '1');
  option.addEventListener('change', () => {
    try {
      localStorage.setItem(remembered, option.checked ? '1' : '0');
    } catch (error) {
      // storage refused
    }
    if (!option.checked) {
      live.replaceChildren();
      mirror.replaceChildren();
    }
    document.getElementById('screen').focus();
  });

  // Announcement kinds, as the game's line feed numbers them.
  const Kind = { line: 0, prompt: 1, list: 2, typed: 3, erased: 4 };

  function announce(kind, text) {
    let element;
    if (kind === Kind.list) {
      element = document.createElement('ul');
      for (const entry of text.split('\n')) {
        const item = document.createElement('li');
        item.textContent = entry;
        element.append(item);
      }
    } else {
      element = document.createElement('p');
      element.textContent = text;
    }
    element.dataset.kind = Object.keys(Kind).find((name) => Kind[name] === kind) ?? 'line';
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
    mirror: showMirror,
  });
})();
