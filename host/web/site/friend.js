// Playing a friend through the game's server. "Play a friend" makes a room and offers its
// link to copy; the page opened with that link (&room=CODE) takes the other seat. The seats
// this browser took are kept in its storage, so that the link opened again takes its seat
// up again. The war's messages go between the engine and the server, never through here.
'use strict';
(() => {
  const params = new URLSearchParams(location.search);
  const { notice } = window.skarnfeld;
  let server = null;  // the server's WebSocket URL, once the page knows it
  let seatPlayed = 0;  // the seat this window plays, 0 for none

  // The server's WebSocket from ?server= (ws://, wss://, http://, https:// or HOST:PORT,
  // the path /ws unless one is given), wss:// on a page served over https; null for none.
  function serverFrom(given) {
    const secure = location.protocol === 'https:';
    const text = given.trim();
    let url;
    try {
      url = new URL(text.includes('://') ? text : `${secure ? 'wss' : 'ws'}://${text}`);
    } catch (error) {
      return null;
    }
    const schemes = { 'ws:': 'ws', 'http:': 'ws', 'wss:': 'wss', 'https:': 'wss' };
    const host = /^([\w-]+\.)*[\w-]+$|^\[[\da-f:.]+\]$/i;
    if (!(url.protocol in schemes) || !host.test(url.hostname) || url.username) return null;
    const scheme = secure ? 'wss' : schemes[url.protocol];
    const path = url.pathname === '/' ? '/ws' : url.pathname;
    return `${scheme}://${url.host}${path}${url.search}`;
  }

  // Whether the game's own server sent this page (skarnfeld-server --web): it names itself.
  async function servedByServer() {
    if (!/^https?:$/.test(location.protocol)) return false;
    try {
      const response = await fetch(location.pathname, { cache: 'force-cache' });
      return response.headers.get('server') === 'skarnfeld-server';
    } catch (error) {
      return false;
    }
  }

  // --- Seats kept in the browser's storage ---------------------------------------

  // { "SERVER ROOM": { seats: { "1": token, ... }, at: time } }, the latest rooms only.
  const storeName = 'skarnfeld.seats';
  const roomsKept = 20;
  function readSeats() {
    try {
      const kept = JSON.parse(localStorage.getItem(storeName) ?? '{}');
      return kept && typeof kept === 'object' ? kept : {};
    } catch (error) {
      return {};
    }
  }
  function writeSeats(kept) {
    const latest = Object.entries(kept).sort((a, b) => b[1].at - a[1].at).slice(0, roomsKept);
    try {
      localStorage.setItem(storeName, JSON.stringify(Object.fromEntries(latest)));
    } catch (error) {
      // storage refused: the seat lasts for the page
    }
  }

  // A window that plays a seat holds the browser's lock of it for as long as it is open,
  // so that a second window of the same browser opening the same link takes the other seat.
  const lockName = (room, seat) => `skarnfeld.seat ${server} ${room} ${seat}`;
  let heldElsewhere = new Set();
  function holdSeat(room, seat) {
    navigator.locks?.request(lockName(room, seat), () => new Promise(() => {}));
  }

  // --- The page's part ------------------------------------------------------------

  const block = document.createElement('span');
  block.id = 'friend';
  document.getElementById('controls').insertBefore(block, document.getElementById('notice'));

  function offerRoom() {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = 'Play a friend';
    button.setAttribute('aria-label', 'Play a friend: make a room and get the link to send');
    button.addEventListener('click', () => {
      button.disabled = true;
      notice('Making a room on the server\u2026');
      Module._web_link_start(1);
      window.skarnfeld.canvas.focus();
    });
    block.replaceChildren(button);
  }

  // The page's address with the room in it, to send: it takes the other seat.
  function showLink(room) {
    const address = new URL(location.href);
    address.searchParams.set('room', room);
    history.replaceState(history.state, '', address);
    const label = document.createElement('label');
    label.textContent = 'Send your friend this link: ';
    const field = document.createElement('input');
    field.id = 'friend-link';
    field.readOnly = true;
    field.value = address.href;
    field.size = Math.min(60, address.href.length);
    label.append(field);
    const copy = document.createElement('button');
    copy.type = 'button';
    copy.textContent = 'Copy';
    copy.setAttribute('aria-label', "Copy the room's link");
    copy.addEventListener('click', async () => {
      try {
        await navigator.clipboard.writeText(field.value);
      } catch (error) {
        field.select();
        document.execCommand('copy');
      }
      notice('The link is copied.');
    });
    block.replaceChildren(label, copy);
  }

  // The engine's calls (host/web/web_link_bridge.cpp).
  const link = {
    get server() { return server ?? ''; },
    get room() { return params.get('room') ?? ''; },
    // The kept seat of `room` that no other window plays, lowest first; this window takes it.
    kept(room) {
      const seats = readSeats()[`${server} ${room}`]?.seats ?? {};
      const seat = Object.keys(seats).map(Number).sort().find((s) => !heldElsewhere.has(lockName(room, s)));
      if (!seat) return null;
      holdSeat(room, seat);
      seatPlayed = seat;
      if (seat === 1) showLink(room);
      return { seat, token: seats[seat] };
    },
    seated(room, seat, token) {
      const kept = readSeats();
      const entry = kept[`${server} ${room}`] ?? { seats: {} };
      entry.seats[seat] = token;
      entry.at = Date.now();
      kept[`${server} ${room}`] = entry;
      writeSeats(kept);
      if (seatPlayed !== seat) holdSeat(room, seat);
      seatPlayed = seat;
      notice('');
      if (seat === 1) showLink(room);
    },
    unanswered(url) {
      notice(`The server at ${url} does not answer; trying again.`);
    },
    refused(room, message, forget) {
      const kept = readSeats();
      if (forget && kept[`${server} ${room}`]) {
        delete kept[`${server} ${room}`].seats[forget];
        writeSeats(kept);
      }
      notice(message);
      seatPlayed = 0;
      offerRoom();
    },
  };

  async function findServer() {
    const given = params.get('server');
    if (given === null) {
      return (await servedByServer()) ? `${location.protocol === 'https:' ? 'wss' : 'ws'}://${location.host}/ws` : null;
    }
    const url = serverFrom(given);
    if (!url) notice(`"${given}" is no address of a server.`);
    return url;
  }

  async function start() {
    server = await findServer();
    // For the page's scripts and tests: the server a friend is played through, '' for none.
    window.skarnfeld.friendServer = server ?? '';
    if (!server) return;
    Module.web.link = link;
    if (params.get('room') === null) {
      offerRoom();
      return;
    }
    const locks = await navigator.locks?.query().catch(() => null);
    heldElsewhere = new Set((locks?.held ?? []).map((lock) => lock.name));
    Module._web_link_start(0);
  }
  start();
})();
