// Playing a friend from the page as a new user would: joining by a typed or pasted code or
// link, the links built from the server's public address, a page of a plain static host
// with the site's settings.json, a room's own link opened in a second tab of one browser,
// the other player's state on the status line, Esc out of the connecting wait, and a
// reload during a strike that shows the strike before the question; on a plain http page
// of a LAN address (no Web Locks there) the own link and the other player's every phase.
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { launchBrowser, openGame, playScript, siteDir, startServer, waitForText } from './harness.mjs';
import {
  freePort, natoSites, natoTargets, play, plan, receivedFrames, screenTotals, startGameServer, strike, toTheMenu,
  wtoSites, wtoTargets,
} from './network.mjs';

let web, gameServer, browsers = [];
before(async () => {
  [web, gameServer] = await Promise.all([startServer(), startGameServer()]);
});
after(async () => {
  await Promise.all(browsers.map((browser) => browser.close()));
  await Promise.all([web?.close(), gameServer?.stop()]);
});

async function newBrowser(args = []) {
  const browser = await launchBrowser({ args });
  browsers.push(browser);
  return browser;
}

// The page's game with the frames it receives and the WebSockets it opens.
async function openFriendPage(browser, url) {
  const page = await browser.newPage();
  const frames = await receivedFrames(page);
  const sockets = [];
  const cdp = await page.createCDPSession();
  cdp.on('Network.webSocketCreated', ({ url: socket }) => sockets.push(socket));
  await cdp.send('Network.enable');
  await openGame(browser, url, {}, { page });
  await page.waitForFunction(() => window.skarnfeld.friendServer !== undefined);
  return { page, frames, sockets };
}

// "Play a friend": the room's code, the link to send and the desktop game's link.
async function makeRoom(page) {
  await page.waitForSelector('#friend button');
  await page.click('#friend button');
  await page.waitForSelector('#friend-link');
  const link = await page.$eval('#friend-link', (field) => field.value);
  const desktop = await page.$eval('#friend-desktop', (anchor) => anchor.href);
  const room = new URL(link).searchParams.get('room');
  assert.match(room, /^[2-9A-HJ-NP-Z]{4}-[2-9A-HJ-NP-Z]{4}$/);
  return { room, link, desktop };
}

// Types or pastes `text` into the page's join field and presses Enter.
async function joinWith(page, text) {
  await page.waitForSelector('#friend-code');
  await page.type('#friend-code', text);
  await page.keyboard.press('Enter');
}

// Waits for the server to seat the page (its seated or resumed frame, from the frame
// `from` on); the seat.
async function seatOf(frames, room, from = 0) {
  for (const end = Date.now() + 60000; Date.now() < end;) {
    const seated = frames.slice(from).find((frame) => ['seated', 'resumed'].includes(frame.type) && frame.room === room);
    if (seated) return seated.seat;
    await new Promise((done) => setTimeout(done, 20));
  }
  return null;
}

const statusLine = (page) => page.$eval('#friend-status', (line) => line.textContent);
// Waits until the status line says `text`, or one of the texts of a list.
async function waitForStatus(page, text) {
  const texts = [text].flat();
  try {
    await page.waitForFunction((wanted) => wanted.includes(document.getElementById('friend-status')?.textContent),
      { timeout: 60000, polling: 100 }, texts);
  } catch (error) {
    throw new Error(`the status line did not say "${texts.join('" or "')}" but "${await statusLine(page)}"`);
  }
}
// The other player is here, at the title or gone on by itself to the menu.
const here = (side) => [`The ${side} player is here.`, `The ${side} player is here, at the menu.`];

test('a page joins a room by its typed code, the page\'s link or the desktop game\'s link', async () => {
  const s = `127.0.0.1:${gameServer.port}`;
  // What is typed, from the room made; the joining page's own server (a dead one where
  // the link names the server itself).
  const cases = [
    [({ room }) => room.toLowerCase().replace('-', ''), s],
    [({ room }) => `  ${room}  `, s],
    [({ link }) => link, '127.0.0.1:1'],
    // The link of the page the server sends itself names no server.
    [({ room }) => `http://${s}/?room=${room}`, '127.0.0.1:1'],
    [({ desktop }) => desktop, '127.0.0.1:1'],
  ];
  for (const [typed, joinerServer] of cases) {
    const [natoBrowser, wtoBrowser] = await Promise.all([newBrowser(), newBrowser()]);
    const nato = await openFriendPage(natoBrowser, `${web.url}?server=${s}`);
    const made = await makeRoom(nato.page);
    assert.equal(made.desktop, `skarnfeld://${s}/${made.room}`, 'the desktop game\'s link names the server');
    const wto = await openFriendPage(wtoBrowser, `${web.url}?server=${joinerServer}`);
    await joinWith(wto.page, typed(made));
    assert.equal(await seatOf(wto.frames, made.room), 2, `${typed(made)} takes the WTO's seat`);
    assert.deepEqual(wto.sockets.map((url) => new URL(url).host), [s], 'the page connects to the room\'s server');
    assert.equal(new URL(await wto.page.evaluate(() => location.href)).searchParams.get('room'), made.room,
      'its address keeps the room for a reload');
    await waitForStatus(nato.page, here('WTO'));
    await waitForStatus(wto.page, here('NATO'));
    for (const { page } of [nato, wto]) assert.deepEqual(page.consoleErrors, []);
    await Promise.all([natoBrowser.close(), wtoBrowser.close()]);
  }
  // A code that is none is said, and the field stays for another try.
  const browser = await newBrowser();
  const { page } = await openFriendPage(browser, `${web.url}?server=${s}`);
  await joinWith(page, 'no-code!');
  await page.waitForFunction(() => document.getElementById('notice').textContent !== '');
  assert.equal(await page.$eval('#notice', (line) => line.textContent), '"no-code!" is no room code.');
  assert.ok(await page.$('#friend-code'), 'the field is offered again');
});

test('a server with --public-url hands out links of its public address, and a second page opens them', async () => {
  const port = await freePort();
  const publicPage = `http://localhost:${port}/`;
  const server = await startGameServer({ web: siteDir, options: ['--public-url', publicPage], port });
  try {
    const settings = await fetch(`http://127.0.0.1:${port}/settings.json`);
    assert.equal(settings.headers.get('content-type'), 'application/json');
    assert.deepEqual(await settings.json(), { server: `ws://localhost:${port}/ws`, page: publicPage });

    // The host opened the page at 127.0.0.1; the link is the public address's.
    const [natoBrowser, wtoBrowser] = await Promise.all([newBrowser(), newBrowser()]);
    const nato = await openFriendPage(natoBrowser, `http://127.0.0.1:${port}/`);
    const { room, link, desktop } = await makeRoom(nato.page);
    assert.equal(link, `${publicPage}?room=${room}`);
    assert.equal(desktop, `skarnfeld://localhost:${port}/${room}`);
    const wto = await openFriendPage(wtoBrowser, link);
    assert.equal(await seatOf(wto.frames, room), 2);
    await waitForStatus(nato.page, here('WTO'));
  } finally {
    await server.stop();
  }
});

test('a page of a plain static host with the site\'s settings.json offers "Play a friend" without ?server=', async () => {
  const folder = mkdtempSync(join(tmpdir(), 'skarnfeld-site-'));
  cpSync(siteDir, folder, { recursive: true });
  writeFileSync(join(folder, 'settings.json'), JSON.stringify({ server: `127.0.0.1:${gameServer.port}` }));
  const host = await startServer(folder);
  try {
    const [natoBrowser, wtoBrowser] = await Promise.all([newBrowser(), newBrowser()]);
    const nato = await openFriendPage(natoBrowser, host.url);
    assert.equal(await nato.page.evaluate(() => window.skarnfeld.friendServer), `ws://127.0.0.1:${gameServer.port}/ws`);
    const { room, link } = await makeRoom(nato.page);
    assert.equal(link, `${host.url}?room=${room}`, 'the link is the page\'s own, which finds its server again');
    const wto = await openFriendPage(wtoBrowser, link);
    assert.equal(await seatOf(wto.frames, room), 2);
    for (const { page } of [nato, wto]) assert.deepEqual(page.consoleErrors, []);
  } finally {
    await host.close();
  }
});

test('Esc leaves the wait for a server that does not answer, back to the menu', async () => {
  const browser = await newBrowser();
  const { page } = await openFriendPage(browser, `${web.url}?server=127.0.0.1:1&room=K7QM-2XPA`);
  await playScript(page, `${toTheMenu}expect Connecting to the server.\n`);
  await page.waitForFunction(() => document.getElementById('notice').textContent.includes('does not answer'));
  await page.keyboard.press('Escape');
  await waitForText(page, 'Enter number of option');
  await playScript(page, 'line 3\nexpect Connecting to the server.\n');
});

test('two tabs of one browser: the own link says so and takes the other seat only when told; the tabs fight a strike against each other, and a reload during it shows the strike before the question', async () => {
  const browser = await newBrowser();
  const s = `127.0.0.1:${gameServer.port}`;
  const nato = await openFriendPage(browser, `${web.url}?server=${s}`);
  const { room, link } = await makeRoom(nato.page);
  await waitForStatus(nato.page, 'The WTO player has not joined yet.');

  const wto = await openFriendPage(browser, link);
  await wto.page.waitForFunction(() => document.getElementById('notice').textContent.includes('your own room'));
  assert.equal(await wto.page.$eval('#notice', (line) => line.textContent),
    'This is the link of your own room, which another window plays: send it to your friend.');
  assert.deepEqual(wto.sockets, [], 'the tab takes no seat by itself');
  await wto.page.click('#friend button');
  assert.equal(await seatOf(wto.frames, room), 2, 'told to, it takes the other seat');
  await waitForStatus(nato.page, here('WTO'));

  // NATO plans first: the WTO's page says so. Each tab keeps its own seat.
  await play(nato.page, toTheMenu + plan(natoSites, natoTargets) + "expect Waiting for the WTO's plan\n");
  await waitForStatus(wto.page, 'The NATO player is here and has sent the plan.');
  const seats = await wto.page.evaluate(() => Object.keys(localStorage).filter((key) => key.startsWith('skarnfeld.seat')));
  assert.deepEqual(seats.sort(), [1, 2].map((seat) => `skarnfeld.seat ws://${s}/ws ${room} ${seat}`));

  // The WTO's tab is reloaded as soon as the reveal reaches it, in the middle of its strike.
  const natoShown = play(nato.page, 'expect Total Neatral Deaths are\nshot nato\n');
  await play(wto.page, toTheMenu + plan(wtoSites, wtoTargets));
  for (const end = Date.now() + 60000; !wto.frames.some((f) => f.type === 'reveal') && Date.now() < end;) {
    await new Promise((done) => setTimeout(done, 20));
  }
  const reveal = wto.frames.find((frame) => frame.type === 'reveal');
  assert.ok(reveal, 'the WTO received the reveal');
  await wto.page.reload();
  await wto.page.waitForFunction(() => window.skarnfeld?.state === 'running');
  assert.equal(await seatOf(wto.frames, room, wto.frames.indexOf(reveal) + 1), 2, 'the seat is taken up');
  const wtoShown = await play(wto.page, 'expect Version\nkey enter\nexpect Enter number of option\nline 3\n' +
    strike('wto') + 'expect Proceed with second strike ?\n');
  assert.deepEqual(screenTotals(wtoShown.wto), reveal.deaths, 'the reloaded tab shows the strike\'s totals');
  assert.deepEqual(screenTotals((await natoShown).nato), reveal.deaths);
  await waitForStatus(nato.page, 'The WTO player is here and answering "Proceed with second strike ?".');
  for (const { page } of [nato, wto]) assert.deepEqual(page.consoleErrors, []);
});

test('the seats an earlier page kept under one key are taken up', async () => {
  const s = `127.0.0.1:${gameServer.port}`;
  const [first, later] = await Promise.all([newBrowser(), newBrowser()]);
  const nato = await openFriendPage(first, `${web.url}?server=${s}`);
  const { room, link } = await makeRoom(nato.page);
  const token = nato.frames.find((frame) => frame.type === 'seated').token;
  await nato.page.close();
  // The other browser's storage as the earlier page left it, then the room's link.
  const page = await later.newPage();
  await page.goto(web.url);
  await page.evaluate((kept) => localStorage.setItem('skarnfeld.seats', JSON.stringify(kept)),
    { [`ws://${s}/ws ${room}`]: { seats: { 1: token }, at: 1 } });
  await page.close();
  const again = await openFriendPage(later, link);
  assert.equal(await seatOf(again.frames, room), 1, 'the kept seat is taken up');
  assert.deepEqual(await again.page.evaluate(() => Object.keys(localStorage).filter((key) => key.startsWith('skarnfeld.seat'))),
    [`skarnfeld.seat ws://${s}/ws ${room} 1`], 'a key a seat, the one key gone');
});

test('on a plain http page of a LAN name, the own link in a second tab leaves the friend\'s seat free; the tabs play the strike to the totals, each shown the other\'s every phase', async () => {
  // A name of the LAN, not localhost: the page is no secure context and has no Web Locks.
  const lan = 'skarnfeld-lan.test';
  const browser = await newBrowser([`--host-resolver-rules=MAP ${lan} 127.0.0.1`]);
  const page = new URL(web.url);
  page.hostname = lan;
  const s = `${lan}:${gameServer.port}`;
  const nato = await openFriendPage(browser, `${page.href}?server=${s}`);
  assert.deepEqual(await nato.page.evaluate(() => [window.isSecureContext, 'locks' in navigator]), [false, false]);
  const { room, link } = await makeRoom(nato.page);

  const wto = await openFriendPage(browser, link);
  await wto.page.waitForFunction(() => document.getElementById('notice').textContent.includes('your own room'));
  assert.deepEqual(wto.sockets, [], 'the tab takes no seat by itself');
  await wto.page.click('#friend button');
  assert.equal(await seatOf(wto.frames, room), 2, 'told to, it takes the other seat');
  await waitForStatus(nato.page, here('WTO'));

  // Each step of one tab, then what the other tab's status line says of it.
  const steps = [
    [wto, 'expect Version\nkey enter\nexpect Enter number of option\n', nato, 'The WTO player is here, at the menu.'],
    [wto, 'line 3\nexpect Enter cities to launch from\n', nato, 'The WTO player is here and planning.'],
    [nato, `${toTheMenu}${plan(natoSites, natoTargets)}expect Waiting for the WTO's plan\n`, wto,
      'The NATO player is here and has sent the plan.'],
  ];
  for (const [mover, script, watcher, said] of steps) {
    await play(mover.page, script);
    await waitForStatus(watcher.page, said);
  }
  const toTheQuestion = `${strike('shot')}expect Proceed with second strike ?\n`;
  const natoShown = play(nato.page, toTheQuestion);
  const wtoShown = await play(wto.page, plan(wtoSites, wtoTargets) + toTheQuestion);
  const reveal = wto.frames.find((frame) => frame.type === 'reveal');
  assert.deepEqual(screenTotals(wtoShown.shot), reveal.deaths, 'the WTO\'s tab shows the server\'s totals');
  assert.deepEqual(screenTotals((await natoShown).shot), reveal.deaths, 'and so does NATO\'s');
  await waitForStatus(nato.page, 'The WTO player is here and answering "Proceed with second strike ?".');
  await waitForStatus(wto.page, 'The NATO player is here and answering "Proceed with second strike ?".');
  await play(nato.page, 'line y\n');
  await waitForStatus(wto.page, 'The NATO player is here and has answered.');
  await play(wto.page, 'line y\nexpect Enter cities to launch from\n');
  await waitForStatus(nato.page, 'The WTO player is here and planning.');
  await wto.page.close();
  await waitForStatus(nato.page, 'The WTO player is away.');
  assert.deepEqual(nato.page.consoleErrors, []);
});
