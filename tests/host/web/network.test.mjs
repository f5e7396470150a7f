// Network wars of the page through the real skarnfeld-server: a browser playing NATO against
// the headless runner playing the WTO, and two browsers, the second taking its seat from the
// room's link. Both machines show the casualty totals the server sent in its reveals, and a
// page opened again from its link takes its seat up again where the war stands.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, test } from 'node:test';
import { extname, join } from 'node:path';

import { launchBrowser, openGame, readShotText, siteDir, startServer, waitForText } from './harness.mjs';
import {
  backAtTheMenu, natoSecondSites, natoSites, natoTargets, play, plan, receivedFrames, runNetworkClient,
  screenTotals, secondStrike, startGameServer, strike, toTheMenu, wtoSecondSites, wtoSites, wtoTargets,
} from './network.mjs';

let web, gameServer, browsers = [];
before(async () => {
  [web, gameServer] = await Promise.all([startServer(), startGameServer({ web: siteDir })]);
});
after(async () => {
  await Promise.all(browsers.map((browser) => browser.close()));
  await Promise.all([web?.close(), gameServer?.stop()]);
});

// The page's game, and the frames it receives from the server.
async function openNetworkGame(browser, url) {
  const page = await browser.newPage();
  const frames = await receivedFrames(page);
  await openGame(browser, url, {}, { page });
  return { page, frames };
}

// Makes a room from the page's "Play a friend"; the room's code and link.
async function makeRoom(page) {
  await page.waitForSelector('#friend button');
  await page.click('#friend button');
  await page.waitForSelector('#friend-link');
  const link = await page.$eval('#friend-link', (field) => field.value);
  const address = await page.evaluate(() => location.href);
  assert.equal(new URL(link).searchParams.get('room'), new URL(address).searchParams.get('room'),
    "the page's own address holds the room");
  const room = new URL(link).searchParams.get('room');
  assert.match(room, /^[2-9A-HJ-NP-Z]{4}-[2-9A-HJ-NP-Z]{4}$/);
  return { room, link };
}

const reveals = (frames) => frames.filter((frame) => frame.type === 'reveal');

test('a browser plays NATO against the headless runner playing the WTO, a whole war with the second strike', async () => {
  const browser = await launchBrowser();
  browsers.push(browser);
  // The page served by the server itself needs no ?server=.
  const { page, frames } = await openNetworkGame(browser, gameServer.page);
  const { room } = await makeRoom(page);
  const runner = runNetworkClient(
    toTheMenu + plan(wtoSites, wtoTargets) + strike('wto_first', 30) + secondStrike +
    plan(wtoSecondSites, wtoTargets) + strike('wto_second', 30) + backAtTheMenu,
    { server: gameServer.url, room });
  const shown = await play(page, toTheMenu + plan(natoSites, natoTargets) + strike('nato_first') +
    secondStrike + plan(natoSecondSites, natoTargets) + strike('nato_second') + backAtTheMenu);
  const shots = await runner;

  const [first, second] = reveals(frames);
  assert.ok(first && second, `the page received both reveals: ${JSON.stringify(frames)}`);
  assert.deepEqual(screenTotals(shown.nato_first), first.deaths, 'NATO shows the server\'s first totals');
  assert.deepEqual(screenTotals(readShotText(join(shots, 'wto_first.txt'))), first.deaths);
  assert.deepEqual(screenTotals(shown.nato_second), second.deaths, 'NATO shows the server\'s second totals');
  assert.deepEqual(screenTotals(readShotText(join(shots, 'wto_second.txt'))), second.deaths);
  assert.ok(second.deaths[0] > first.deaths[0] && second.deaths[1] > first.deaths[1], 'the second strike killed more');
  assert.deepEqual(page.consoleErrors, []);
});

test('two browsers through ?server=: the link takes the other seat, a page opened again or a server started again takes the war up where it was', async () => {
  const [nato, wto] = await Promise.all([launchBrowser(), launchBrowser()]);
  browsers.push(nato, wto);
  // A page from another server names the game's server; a bare HOST:PORT is read as ws://.
  const first = await openNetworkGame(nato, `${web.url}?server=127.0.0.1:${gameServer.port}`);
  const { room, link } = await makeRoom(first.page);
  const joined = await openNetworkGame(wto, link);
  await play(first.page, toTheMenu + plan(natoSites, natoTargets) + "expect Waiting for the WTO's plan\n");
  await waitForText(first.page, 'The WTO player is connected.');
  await waitForText(first.page, `Room ${room}`);

  // NATO's page is closed with its plan sent and opened again from its address: the war
  // goes on at the waiting screen without planning again.
  const address = await first.page.evaluate(() => location.href);
  await first.page.close();
  const again = await openNetworkGame(nato, address);
  await again.page.waitForSelector('#friend-link');
  assert.equal(await again.page.$eval('#friend-link', (field) => field.value), link, 'the link is offered again');
  await play(again.page, toTheMenu + "expect Waiting for the WTO's plan\n");

  // The server is stopped and started again: the pages reconnect by themselves.
  await gameServer.stop();
  await waitForText(again.page, 'The server cannot be reached. Trying again.');
  await gameServer.start();
  await waitForText(again.page, 'The WTO player is connected.');

  // The WTO's page is closed before it plans: NATO sees it away; opened again, it is back.
  await joined.page.close();
  await waitForText(again.page, 'The WTO player is away');
  const back = await openNetworkGame(wto, link);
  await waitForText(again.page, 'The WTO player is connected.');
  const [natoShown, wtoShown] = await Promise.all([
    play(again.page, strike('nato') + 'expect Proceed with second strike ?\nline n\nexpect Are you sure\nline y\n' +
      backAtTheMenu),
    play(back.page, toTheMenu + plan(wtoSites, wtoTargets) + strike('wto') +
      'expect The NATO player has ended the war.\nshot ended\nexpect Press any key to continue.\nkey enter\n' +
      backAtTheMenu),
  ]);

  const [reveal] = reveals(back.frames);
  assert.ok(reveal, 'the WTO page received the reveal');
  assert.deepEqual(reveals(again.frames), [reveal], 'both pages received the same reveal');
  assert.deepEqual(screenTotals(natoShown.nato), reveal.deaths);
  assert.deepEqual(screenTotals(wtoShown.wto), reveal.deaths);
  // A second window of NATO's browser opening the link takes no seat from the first: it is
  // the window's own room; told to take the other seat, it finds the room full, which the
  // line under its screen says, and the first window plays on.
  const third = await openNetworkGame(nato, link);
  await third.page.waitForFunction(() => document.getElementById('notice').textContent.includes('your own room'));
  await third.page.click('#friend button');
  await third.page.waitForFunction(() => window.skarnfeld.state === 'ended');
  assert.equal(await third.page.$eval('#notice', (line) => line.textContent), `Both seats of room ${room} are taken.`);
  assert.ok(await third.page.$('#friend button'), 'it offers a room of its own');
  await third.page.close();
  assert.equal(await again.page.evaluate(() => window.skarnfeld.state), 'running');

  const stored = await nato.newPage().then(async (page) => {
    await page.goto(web.url);
    return page.evaluate(() => Object.keys(localStorage).filter((key) => key.startsWith('skarnfeld.seat')));
  });
  assert.deepEqual(stored, [`skarnfeld.seat ws://127.0.0.1:${gameServer.port}/ws ${room} 1`],
    "NATO's browser keeps its own seat only");
  for (const { page } of [again, back]) assert.deepEqual(page.consoleErrors, []);
});

// Waits up to 30 s for `condition` to hold.
async function until(condition) {
  for (const end = Date.now() + 30000; !condition() && Date.now() < end;) await new Promise((done) => setTimeout(done, 20));
}

// Serves the site as https://HOST/ from the page's own requests; `server` names the server
// in the answers' Server field, as skarnfeld-server's own.
async function serveAsHttps(page, host, server) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
    '.webmanifest': 'application/manifest+json', '.png': 'image/png' };
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    const url = new URL(request.url());
    if (url.host !== host) return request.continue();
    const name = url.pathname === '/' ? 'index.html' : url.pathname.slice(1);
    let body;
    try {
      body = readFileSync(join(siteDir, name));
    } catch (error) {
      return request.respond({ status: 404, body: '' });
    }
    const headers = server ? { server } : {};
    return request.respond({ status: 200, contentType: types[extname(name)], headers, body });
  });
}

test('the page finds its server: ?server= as written, the server that sent it, wss:// on a page served over https', async () => {
  const browser = await launchBrowser();
  browsers.push(browser);
  const s = `127.0.0.1:${gameServer.port}`;
  const room = 'room=K7QM-2XPA';
  // The page's address, the server it reads ('' for none), the line under the screen (not
  // compared when undefined) and the Server field of an https page's answers.
  const cases = [
    [web.url, '', ''],
    [`${web.url}?${room}`, '', ''],
    // A bare HOST:PORT and http:// are read as ws://, a server's path is kept.
    [`${web.url}?server=${s}&${room}`, `ws://${s}/ws`],
    [`${web.url}?server=http://${s}&${room}`, `ws://${s}/ws`],
    [`${web.url}?server=ws://${s}/ws&${room}`, `ws://${s}/ws`],
    [`${web.url}?server=wss://game.test/war/ws&${room}`, 'wss://game.test/war/ws'],
    // The server's own page plays through it.
    [gameServer.page, `ws://${s}/ws`, ''],
    [`${gameServer.page}?${room}`, `ws://${s}/ws`],
    // A page served over https uses wss://, also its own server's.
    [`https://page.test/?server=ws://${s}/ws&${room}`, `wss://${s}/ws`],
    [`https://page.test/?server=${s}&${room}`, `wss://${s}/ws`],
    ['https://page.test/', '', ''],
    ['https://game.test/?room=K7QM-2XPA', 'wss://game.test/ws', undefined, 'skarnfeld-server'],
    [`${web.url}?server=a%20b`, '', '"a b" is no address of a server.'],
    [`${web.url}?server=ftp://${s}`, '', `"ftp://${s}" is no address of a server.`],
  ];
  for (const [address, expected, shown, served] of cases) {
    const page = await browser.newPage();
    const sockets = [];
    const cdp = await page.createCDPSession();
    cdp.on('Network.webSocketCreated', ({ url }) => sockets.push(url));
    await cdp.send('Network.enable');
    const { host } = new URL(address);
    if (address.startsWith('https:')) await serveAsHttps(page, host, served);
    await openGame(browser, address, {}, { page });
    await page.waitForFunction(() => window.skarnfeld.friendServer !== undefined);
    assert.equal(await page.evaluate(() => window.skarnfeld.friendServer), expected, address);
    // With a room in the address the page goes straight to its server.
    const opens = expected && address.includes('room=');
    if (opens) await until(() => sockets.length > 0);
    assert.deepEqual(sockets, opens ? [expected] : [], address);
    if (!address.includes('room=')) {
      assert.equal(await page.$('#friend button') !== null, expected !== '', `"Play a friend" on ${address}`);
    }
    if (shown !== undefined) assert.equal(await page.$eval('#notice', (line) => line.textContent), shown, address);
    await page.close();
  }
});
