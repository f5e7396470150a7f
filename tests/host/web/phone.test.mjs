// The web edition on a phone, in headless Chromium: a whole one-player war played by taps
// (some beside the names) and the phone's keyboard, the canvas compared with the headless
// runner's shots, the layout in portrait and landscape with the hint to turn the phone,
// the buttons' labels, then the site started again with no network.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

import {
  canvasImage, launchBrowser, openGame, pageButtons, pixelDifference, readPng, runHeadless, siteDir,
  sourceDir, startServer, turnHint, waitForText, waitSettled, writePng,
} from './harness.mjs';
import { serveFolder } from '../../../tools/build/web/static_server.mjs';

const script = readFileSync(join(sourceDir, 'tests/host/web/tap_war.script'), 'utf8');
const portrait = { width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: false };
const landscape = { ...portrait, width: 640, height: 360, isLandscape: true };
const failures = [];
const speed = 4;

function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
}

// Waits until the canvas shows the shot pixel for pixel; writes what it shows on failure.
async function compareShot(page, shots, name) {
  const expected = readPng(join(shots, `${name}.png`));
  let actual;
  for (const started = Date.now(); Date.now() - started < 10000;) {
    actual = await canvasImage(page);
    if (pixelDifference(actual, expected) === 0) break;
    await new Promise((done) => setTimeout(done, 100));
  }
  const differing = pixelDifference(actual, expected);
  if (differing !== 0) writePng(join(shots, `${name}.actual.png`), actual);
  check(differing === 0, `canvas matches the headless shot ${name}` +
        (differing ? ` (${differing} pixels differ, see ${shots}/${name}.actual.png)` : ''));
}

// The canvas once it has stopped changing.
async function settledCanvas(page) {
  let before = await canvasImage(page);
  for (;;) {
    await new Promise((done) => setTimeout(done, 300));
    const now = await canvasImage(page);
    if (pixelDifference(before, now) === 0) return now;
    before = now;
  }
}

// A tap at pixel x, y of the screen mode; returns once the game has taken it.
async function tapPixel(page, x, y) {
  const point = await page.evaluate((x, y) => {
    const canvas = window.skarnfeld.canvas;
    const box = canvas.getBoundingClientRect();
    return [box.left + (x + 0.5) * box.width / canvas.width, box.top + (y + 0.5) * box.height / canvas.height];
  }, x, y);
  await page.touchscreen.tap(...point);
  await waitSettled(page);
}

async function tapKey(page, label) {
  const [button] = await page.$$(`xpath/.//div[@id="phone-keys"]/button[normalize-space()="${label}"]`);
  await button.tap();
}

// A typed line through the phone keyboard: a tap on the canvas while the game waits for
// the line brings up the off-screen field, which takes the text as a phone keyboard
// sends it and keeps none of it.
async function typeLine(page, text) {
  await page.waitForFunction(() => window.skarnfeld.keyWait > 0, { polling: 20 });
  const box = await (await page.$('#screen')).boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  const focused = await page.evaluate(() => document.activeElement?.className);
  check(focused === 'phone-field', `a tap while the game waits for "${text}" brings up the keyboard`);
  for (const character of text) await page.keyboard.sendCharacter(character);
  await page.keyboard.press('Enter');
  const kept = await page.evaluate(() => document.activeElement.value);
  check(kept === '', `the field keeps nothing of "${text}"`);
}

// Everything on the page lies within the screen and the page does not scroll.
async function checkLayout(page, what) {
  const problems = await page.evaluate(() => {
    const list = [];
    const { innerWidth: w, innerHeight: h } = window;
    const root = document.scrollingElement;
    if (root.scrollWidth > w || root.scrollHeight > h) list.push(`page ${root.scrollWidth}x${root.scrollHeight}`);
    const shown = '#screen, #phone-keys button, #controls > :not([hidden])';
    for (const element of [...document.querySelectorAll(shown)].filter((e) => e.textContent.trim() || e.id === 'screen')) {
      const box = element.getBoundingClientRect();
      if (box.width === 0) list.push(`${element.id || element.textContent} hidden`);
      if (box.left < 0 || box.top < 0 || box.right > w + 0.5 || box.bottom > h + 0.5)
        list.push(`${element.id || element.textContent} at ${box.left},${box.top},${box.right},${box.bottom}`);
    }
    const screen = document.getElementById('screen').getBoundingClientRect();
    return { list, screen: [screen.width, screen.height] };
  });
  check(problems.list.length === 0, `${what}: nothing cut off ${problems.list.join('; ')}`);
  return problems.screen;
}

// Taps that land beside a name instead of on it, by the shot that follows them, as pixels
// of the screen mode: the runner clicks on the name, and the shot is the same only when
// the page picks the name nearest the finger, within half a name's width, or, far from
// every name, leaves the tap where it fell.
const besideTaps = {
  highlight: [4, 44],           // 4 pixels above Amsterdam, the launch list's first name
  beside_name: [526, 135],      // in the empty cell right of Phoenix, 14 pixels beyond its cell
  far_from_names: [600, 172],   // five rows under the last names: no name is picked
  beside_target: [180, 37],     // 3 pixels above Kiev, the target list's first row
};

// A strike's flight runs on the page's real clock, so the contact times and the order of
// hits, and with them the scores, differ from the runner's virtual clock. The screens
// from the first casualty totals on are kept to compare with the page itself.
const afterStrike = new Set(['totals1', 'totals2', 'name', 'top10']);
const seen = {};

async function playScript(page, shots) {
  let point = [0, 0];
  let lastKeyWait = 0;
  const lines = script.split('\n');
  const nextShot = (at) => /^shot (.*)$/.exec(lines.slice(at + 1).find((line) => line && !line.startsWith('#')))?.[1];
  for (const [at, line] of lines.entries()) {
    const [item, ...rest] = line.split(' ');
    const text = rest.join(' ');
    if (item === 'expect') {
      // As the runner's next item waits for the game to wait, a tap waits for the screen
      // to be drawn.
      await waitForText(page, text);
      await settledCanvas(page);
    } else if (item === 'shot' && afterStrike.has(text)) {
      seen[text] = await settledCanvas(page);
      seen[`${text}Text`] = await page.evaluate(() => window.skarnfeld.screenText());
    } else if (item === 'shot') await compareShot(page, shots, text);
    else if (item === 'mouse') point = rest.map(Number);
    else if (item === 'click') await tapPixel(page, ...(besideTaps[nextShot(at)] ?? point));
    else if (item === 'line') await typeLine(page, text);
    else if (item === 'after') {
      // The runner's timed wait: the next key goes to the game's next wait for a key.
      await page.waitForFunction((n) => window.skarnfeld.keyWait > n, { timeout: 120000, polling: 50 }, lastKeyWait);
    } else if (item === 'key' && text === 'enter') {
      await page.waitForFunction(() => window.skarnfeld.keyWait > 0, { polling: 20 });
      lastKeyWait = await page.evaluate(() => window.skarnfeld.keyWait);
      await tapKey(page, 'Enter');
    } else if (item === '' || item.startsWith('#')) continue;
    else throw new Error(`no phone action for: ${line}`);
    // The second strike is fought with the phone turned.
    if (line === 'expect Proceed with second strike ?') await page.setViewport(landscape);
  }
}

// From the welcome picture to the Top 10 of the menu, which must show the war's entry.
async function checkTopTen(page, shots, when) {
  await waitForText(page, 'Version');
  await tapKey(page, 'Enter');
  await waitForText(page, 'Enter number of option');
  await typeLine(page, '5');
  await waitForText(page, 'The Top 10');
  let top10;
  for (const started = Date.now(); Date.now() - started < 10000;) {
    top10 = await canvasImage(page);
    if (pixelDifference(top10, seen.top10) === 0) break;
  }
  const differing = pixelDifference(top10, seen.top10);
  if (differing !== 0) writePng(join(shots, `top10_${when.replace(/ /g, '_')}.actual.png`), top10);
  check(differing === 0, `${when}, the Top 10 shows the war's entry`);
}

// The build's version and file list, as the service worker of `site` holds them.
function builtSite(site) {
  return JSON.parse(/^const BUILD = (.*);$/m.exec(readFileSync(join(site, 'sw.js'), 'utf8'))[1]);
}

// The service worker has kept the whole site: with no network and no server at all the
// game starts again and shows the same Top 10.
async function playOffline(page, server, shots) {
  const build = builtSite(siteDir);
  const cached = await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    const names = await caches.keys();
    return { names, files: (await (await caches.open(names[0])).keys()).length };
  });
  check(cached.names.join() === `skarnfeld-${build.version}` && cached.files === build.files.length,
        `the build's cache holds the whole site (${cached.names}, ${cached.files} files)`);
  // Chromium finds nothing that keeps the site from being added to a home screen.
  const cdp = await page.createCDPSession();
  const manifest = await cdp.send('Page.getAppManifest');
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  check(manifest.errors.length === 0 && installabilityErrors.length === 0,
        `the site is installable ${JSON.stringify([manifest.errors, installabilityErrors])}`);
  await page.setOfflineMode(true);
  await server.close();
  await page.reload();
  await page.waitForFunction(() => window.skarnfeld?.state === 'running');
  await checkTopTen(page, shots, 'offline');
}

// A new build on the same origin replaces the cached one on the next visit, the visit
// after that plays it, and the Top 10 is still there.
async function updateSite(page, port, shots) {
  const next = mkdtempSync(join(tmpdir(), 'skarnfeld-next-build-'));
  cpSync(siteDir, next, { recursive: true });
  writeFileSync(join(next, 'page.js'), readFileSync(join(next, 'page.js'), 'utf8') + "window.buildMark = 'next';\n");
  execFileSync(join(sourceDir, 'tools/build/web/offline'), [next]);
  const cacheName = `skarnfeld-${builtSite(next).version}`;
  await page.setOfflineMode(false);
  const server = await serveFolder(next, { port });
  try {
    await page.reload();
    const replaced = await page
      .waitForFunction((name) => caches.keys().then((names) => names.join() === name), { timeout: 90000 }, cacheName)
      .then(() => true, () => false);
    check(replaced, 'the next visit replaces the cache with the new build\'s');
    await page.reload();
    await page.waitForFunction(() => window.skarnfeld?.state === 'running');
    check(await page.evaluate(() => window.buildMark) === 'next', 'the visit after that plays the new build');
    await checkTopTen(page, shots, 'after the update');
  } finally {
    await new Promise((done) => server.close(done));
    rmSync(next, { recursive: true });
  }
}

test('a war by taps and the phone keyboard, the layout, then offline and a new build', { timeout: 600000 }, async () => {
  const shots = await runHeadless(script, { seed: 1, mouse: true, limit: 2000 });
  const server = await startServer(siteDir);
  const port = Number(new URL(server.url).port);
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    await page.emulate({ userAgent: 'Mozilla/5.0 (Linux; Android 13; Phone) Mobile', viewport: portrait });
    // The page's clock and timers run `speed` times as fast, so that the war, whose flights
    // and replays keep to the clock, takes a fraction of its real time.
    await page.evaluateOnNewDocument((speed) => {
      const now = performance.now.bind(performance);
      performance.now = () => now() * speed;
      const setTimer = window.setTimeout.bind(window);
      window.setTimeout = (work, milliseconds = 0, ...rest) => setTimer(work, milliseconds / speed, ...rest);
    }, speed);
    await openGame(browser, server.url, { seed: 1 }, { page });

    const tall = await checkLayout(page, 'portrait 360 x 640');
    check(tall[0] === 360 && tall[1] === 270, `portrait: the screen takes the full width (${tall})`);
    const tallHint = await turnHint(page);
    check(tallHint.shown && tallHint.lines === 1 && tallHint.below && tallHint.bottom <= portrait.height,
          `portrait: one line under the screen says to turn the phone (${JSON.stringify(tallHint)})`);
    await page.setViewport(landscape);
    const wide = await checkLayout(page, 'landscape 640 x 360');
    check(Math.round(wide[0]) === 480 && Math.round(wide[1]) === 360,
          `landscape: the screen is the largest 4:3 box beside the keys (${wide})`);
    check(!(await turnHint(page)).shown, 'landscape: no hint to turn the phone');
    // Every button says what it does, to a screen reader too.
    const buttons = await pageButtons(page);
    const unnamed = buttons.filter((b) => !/\w+ \w+/.test(b.label ?? '') || (b.shown && b.name !== b.label));
    check(unnamed.length === 0, `every button has a label that says what it does ${JSON.stringify(unnamed)}`);
    check(buttons.filter((b) => b.shown && b.text === '\u2328').length === 1, 'the keyboard button shows');
    await page.setViewport(portrait);

    await playScript(page, shots);
    check(/^ 1 .*Anna/m.test(seen.top10Text), 'the war put its player first in the Top 10');
    await page.waitForFunction(() => window.skarnfeld.state === 'ended');
    await playOffline(page, server, shots);
    await updateSite(page, port, shots);
    check(page.consoleErrors.length === 0, `no errors on the page ${page.consoleErrors.join('; ')}`);
  } finally {
    await browser.close();
    await server.close().catch(() => {});
    rmSync(browser.profileDir, { recursive: true, force: true });
  }
  assert.deepEqual(failures, []);
});
