// Playing a friend through the game's server. "Play a friend" makes a room and offers its
// link to copy; the page opened with that link (&room=CODE), or given its code or link to
// join, takes the other seat. The seats this browser took are kept in its storage, so that
// the link opened again takes its seat up again. The war's messages go between the engine
// and the server, never through here.
'use strict';
(() => {
  const params = new URLSearchParams(location.search);
  const { notice } = window.skarnfeld;
  // The site's settings.json: { server, page } (the public address the links are made of).
  let settings = {};
  let server = null;  // the server's WebSocket URL, once the page knows it
  let fromSettings = false;  // the server is the settings' own, and so is the page's address
  let room = params.get('room');  // the room this window enters, as typed
  let serverGiven = null;  // the server a joined link named, for this page's address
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

  // One key a seat, "skarnfeld.seat SERVER ROOM SEAT" = { token, at }, so that two windows
  // of this browser, each keeping its own seat, never write over each other's; the seats
  // of the latest rooms only.
  const seatPrefix = 'skarnfeld.seat ';
  const roomsKept = 20;
  // [{ key, room: 'SERVER ROOM', seat, token, at }]
  function storedSeats() {
    const seats = [];
    try {
      for (let k = 0; k < localStorage.length; ++k) {
        const key = localStorage.key(k);
        if (!key?.startsWith(seatPrefix)) continue;
        const { token, at } = JSON.parse(localStorage.getItem(key)) ?? {};
        const cut = key.lastIndexOf(' ');
        if (typeof token === 'string') {
          seats.push({ key, room: key.slice(seatPrefix.length, cut), seat: Number(key.slice(cut + 1)), token, at });
        }
      }
    } catch (error) {
      // storage refused, or a value not ours: what was read is kept
    }
    return seats;
  }
  // The kept seats of `code` on this server: { seat: token }.
  function seatsOf(code) {
    const seats = storedSeats().filter((kept) => kept.room === `${server} ${code}`);
    return Object.fromEntries(seats.map((kept) => [kept.seat, kept.token]));
  }
  function keepSeat(code, seat, token) {
    try {
      localStorage.setItem(`${seatPrefix}${server} ${code} ${seat}`, JSON.stringify({ token, at: Date.now() }));
      const latest = new Map();
      for (const kept of storedSeats()) latest.set(kept.room, Math.max(latest.get(kept.room) ?? 0, kept.at));
      const old = new Set([...latest].sort((a, b) => b[1] - a[1]).slice(roomsKept).map(([name]) => name));
      for (const kept of storedSeats()) if (old.has(kept.room)) localStorage.removeItem(kept.key);
    } catch (error) {
      // storage refused: the seat lasts for the page
    }
  }
  function forgetSeat(code, seat) {
    try {
      localStorage.removeItem(`${seatPrefix}${server} ${code} ${seat}`);
    } catch (error) {
      // storage refused: nothing was kept
    }
  }
  // The seats an earlier page kept under one key, { "SERVER ROOM": { seats, at } }, are
  // taken over, a key each.
  function takeOverOneKey() {
    try {
      const old = JSON.parse(localStorage.getItem('skarnfeld.seats') ?? 'null');
      for (const [name, entry] of Object.entries(old ?? {})) {
        for (const [seat, token] of Object.entries(entry?.seats ?? {})) {
          localStorage.setItem(`${seatPrefix}${name} ${seat}`, JSON.stringify({ token, at: entry.at ?? 0 }));
        }
      }
      localStorage.removeItem('skarnfeld.seats');
    } catch (error) {
      // storage refused or the old key unreadable: nothing to take over
    }
  }

  // A window that plays a seat holds the browser's lock of it for as long as it is open,
  // so that a second window of the same browser opening the same link takes the other seat.
  // Browsers give Web Locks only to secure pages: on a plain http page (a LAN address) the
  // windows of the browser ask each other on a BroadcastChannel which seats they play.
  const lockName = (room, seat) => `skarnfeld.seat ${server} ${room} ${seat}`;
  let heldElsewhere = new Set();
  const heldHere = new Set();
  const seatsChannel = !navigator.locks && typeof BroadcastChannel === 'function'
    ? new BroadcastChannel('skarnfeld.seats') : null;
  seatsChannel?.addEventListener('message', ({ data }) => {
    if (data?.ask) seatsChannel.postMessage({ answer: data.ask, held: [...heldHere] });
  });
  function holdSeat(room, seat) {
    heldHere.add(lockName(room, seat));
    navigator.locks?.request(lockName(room, seat), () => new Promise(() => {}));
  }
  // The seats the other open windows of this browser play.
  async function seatsHeldElsewhere() {
    if (!seatsChannel) {
      const locks = await navigator.locks?.query().catch(() => null);
      return new Set((locks?.held ?? []).map((lock) => lock.name));
    }
    const ask = `${Date.now()} ${Math.random()}`;
    const held = new Set();
    const hear = ({ data }) => {
      if (data?.answer === ask) for (const name of data.held) held.add(name);
    };
    seatsChannel.addEventListener('message', hear);
    seatsChannel.postMessage({ ask });
    // The windows answer at their next turn; a window busy with its game takes a few frames.
    await new Promise((done) => setTimeout(done, 500));
    seatsChannel.removeEventListener('message', hear);
    return held;
  }

  // --- The page's part ------------------------------------------------------------

  const block = document.createElement('span');
  block.id = 'friend';
  document.getElementById('controls').insertBefore(block, document.getElementById('notice'));

  // Where the other player is, as the server tells it, on a status line of its own.
  const status = document.createElement('p');
  status.id = 'friend-status';
  status.setAttribute('role', 'status');
  document.getElementById('controls').insertBefore(status, document.getElementById('notice'));
  const opponent = { presence: '', doing: '' };
  function showOpponent() {
    const player = `The ${seatPlayed === 2 ? 'NATO' : 'WTO'} player`;
    // What the other game says its player does; a game of its own counts as the menu.
    const doing = {
      menu: ', at the menu',
      planning: ' and planning',
      sent: ' and has sent the plan',
      answering: ' and answering "Proceed with second strike ?"',
      answered: ' and has answered',
    }[opponent.doing] ?? '';
    status.textContent = {
      absent: `${player} has not joined yet.`,
      here: `${player} is here${doing}.`,
      away: `${player} is away.`,
      lost: 'The server cannot be reached; trying again.',
    }[opponent.presence] ?? '';
  }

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
    block.replaceChildren(button, joinField());
  }

  // A field that takes a room's code or link, typed or pasted, and joins it.
  function joinField() {
    const form = document.createElement('form');
    form.id = 'friend-join';
    form.style.display = 'inline';
    const label = document.createElement('label');
    label.textContent = 'or join with a code or link: ';
    const field = document.createElement('input');
    field.id = 'friend-code';
    field.size = 12;
    field.autocomplete = 'off';
    label.append(field);
    const join = document.createElement('button');
    join.textContent = 'Join';
    join.setAttribute('aria-label', "Join the friend's room of the code or link typed");
    form.append(label, join);
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      joinTyped(field.value);
    });
    return form;
  }

  // Joins the room of a code, the page's link (?room=CODE, with its server when it names
  // one, else another site's own server) or the desktop's link (skarnfeld://HOST:PORT/CODE); an explicit join takes the
  // free seat even of a room whose other seat this browser plays.
  function joinTyped(typed) {
    const text = typed.trim();
    let code = text;
    if (text.includes('://')) {
      let url;
      try {
        url = new URL(text);
      } catch (error) {
        notice(`"${text}" is no room's code or link.`);
        return;
      }
      if (url.protocol === 'skarnfeld:') {
        const found = serverFrom(url.host);
        if (found) [server, serverGiven] = [found, url.host];
        code = decodeURIComponent(url.pathname.replace(/^\//, ''));
      } else {
        // Without server= the link of another site plays through the server that sent it.
        const elsewhere = url.origin !== location.origin ? `${url.protocol}//${url.host}` : null;
        const given = url.searchParams.get('server') ?? elsewhere;
        const found = given !== null && serverFrom(given);
        if (found) [server, serverGiven] = [found, given];
        code = url.searchParams.get('room') ?? '';
      }
    }
    room = code;
    enter(true);
    window.skarnfeld.canvas.focus();
  }

  // The room's link to send: the public page's address when the settings name it, else
  // this page's own, with the room in it; this page's address keeps the room for a reload.
  function roomLink(code) {
    const own = keepInAddress(code);
    if (!fromSettings || !settings.page) return own.href;
    const address = new URL(settings.page, location.href);
    address.searchParams.set('room', code);
    return address.href;
  }

  // This page's address with the room (and a joined link's server), for a reload.
  function keepInAddress(code) {
    const own = new URL(location.href);
    own.searchParams.set('room', code);
    if (serverGiven) own.searchParams.set('server', serverGiven);
    history.replaceState(history.state, '', own);
    return own;
  }

  // The room's link to send, and the same room for the desktop game: it takes the other seat.
  function showLink(code) {
    const href = roomLink(code);
    const label = document.createElement('label');
    label.textContent = 'Send your friend this link: ';
    const field = document.createElement('input');
    field.id = 'friend-link';
    field.readOnly = true;
    field.value = href;
    field.size = Math.min(60, href.length);
    label.append(field);
    const desktop = document.createElement('a');
    desktop.id = 'friend-desktop';
    // The desktop reads skarnfeld://HOST:PORT as the server HOST:PORT; a wss:// server
    // keeps its port 443 written out.
    const socket = new URL(server);
    const hostPort = socket.port || socket.protocol !== 'wss:' ? socket.host : `${socket.host}:443`;
    desktop.href = `skarnfeld://${hostPort}/${code}`;
    desktop.textContent = 'open in the desktop game';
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
    block.replaceChildren(label, copy, ' or ', desktop);
  }

  // The engine's calls (host/web/web_link_bridge.cpp).
  const link = {
    get server() { return server ?? ''; },
    get room() { return room ?? ''; },
    // The kept seat of `room` that no other window plays, lowest first; this window takes it.
    kept(room) {
      const seats = seatsOf(room);
      const seat = Object.keys(seats).map(Number).sort().find((s) => !heldElsewhere.has(lockName(room, s)));
      if (!seat) return null;
      holdSeat(room, seat);
      seatPlayed = seat;
      if (seat === 1) showLink(room);
      return { seat, token: seats[seat] };
    },
    seated(code, seat, token) {
      room = code;
      keepSeat(code, seat, token);
      if (seatPlayed !== seat) holdSeat(code, seat);
      seatPlayed = seat;
      notice('');
      if (seat === 1) {
        showLink(code);
      } else {
        keepInAddress(code);
        block.replaceChildren();
      }
    },
    unanswered(url) {
      notice(`The server at ${url} does not answer; trying again. Esc at the game's connecting wait goes back to the menu.`);
    },
    opponent(presence, doing) {
      if (presence) opponent.presence = presence;
      // A player who comes back says anew what they do.
      if (presence && presence !== 'here') opponent.doing = '';
      if (doing) opponent.doing = doing;
      showOpponent();
    },
    refused(code, message, forget) {
      if (forget) forgetSeat(code, forget);
      notice(message);
      status.textContent = '';
      seatPlayed = 0;
      offerRoom();
    },
  };

  // The server of ?server=, else of the site's settings.json, else the server that sent
  // the page.
  async function findServer() {
    const given = params.get('server') ?? settings.server;
    if (typeof given !== 'string') {
      return (await servedByServer()) ? `${location.protocol === 'https:' ? 'wss' : 'ws'}://${location.host}/ws` : null;
    }
    fromSettings = !params.has('server');
    const url = serverFrom(given);
    if (!url) notice(`"${given}" is no address of a server.`);
    return url;
  }

  // Enters the room: the seat this browser keeps there and no other window plays, else the
  // free one. A room whose seat another window of this browser plays is its own room,
  // whose link is to be sent to the friend: its other seat is taken only when the player
  // says so (`explicit`).
  async function enter(explicit) {
    heldElsewhere = await seatsHeldElsewhere();
    const seats = Object.keys(seatsOf(room));
    if (!explicit && seats.length > 0 && seats.every((seat) => heldElsewhere.has(lockName(room, seat)))) {
      notice('This is the link of your own room, which another window plays: send it to your friend.');
      const take = document.createElement('button');
      take.type = 'button';
      take.textContent = 'Take the other seat';
      take.setAttribute('aria-label', 'Take the other seat of your own room, to play it from this window');
      take.addEventListener('click', () => {
        notice('');
        enter(true);
        window.skarnfeld.canvas.focus();
      });
      block.replaceChildren(take);
      return;
    }
    block.replaceChildren();
    Module._web_link_start(0);
  }

  async function start() {
    settings = await fetch('settings.json').then((response) => response.json()).catch(() => null) ?? {};
    server = await findServer();
    // For the page's scripts and tests: the server a friend is played through, '' for none.
    window.skarnfeld.friendServer = server ?? '';
    if (!server) return;
    takeOverOneKey();
    Module.web.link = link;
    if (room === null) {
      offerRoom();
      return;
    }
    enter(false);
  }
  start();
})();
