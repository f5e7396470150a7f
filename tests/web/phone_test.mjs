// The web edition on a phone, in headless Chromium: a whole one-player war played by taps
// and the phone's keyboard, the canvas compared with the headless runner's shots, the
// layout in portrait and landscape, then the site started again with no network.
// The site is build/web/site (or $SKARNFELD_SITE), the runner build/test/skarnfeld-headless
// (or $SKARNFELD_HEADLESS); failed comparisons leave NAME.actual.png in build/web/phone_test.
import { execFileSync } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import {
  canvasImage, launchBrowser, openGame, pixelDifference, readPng, siteDir, sourceDir, startServer,
  waitForText, writePng,
} from './harness.mjs';
import { serveFolder } from '../../tools/web/static_server.mjs';

const runner = resolve(process.env.SKARNFELD_HEADLESS ?? join(sourceDir, 'build/test/skarnfeld-headless'));
const out = resolve(process.env.SKARNFELD_WEB_OUT ?? join(sourceDir, 'build/web/phone_test'));
const scriptFile = join(sourceDir, 'tests/web/tap_war.script');
const script = readFileSync(scriptFile, 'utf8').split('\n');
const portrait = { width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: false };
const landscape = { ...portrait, width: 640, height: 360, isLandscape: true };
const failures = [];
const speed = Number(process.env.SKARNFELD_PHONE_SPEED ?? 4);

function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
}

// The headless runner plays the same script for the shots the canvas must match.
function referenceShots() {
  const dir = mkdtempSync(join(tmpdir(), 'skarnfeld-phone-'));
  for (const name of ['NATO.CTY', 'WTO.CTY', 'CITY.CTY', 'WELCOME.SGF', 'WORLD.SGF', 'CITYPIC.SGF'])
    cpSync(join(sourceDir, 'data', name), join(dir, name));
  const shots = join(out, 'headless');
  execFileSync(runner, ['--dir', dir, '--script', scriptFile, '--out', shots,
                        '--mouse', '--seed', '1', '--limit', '2000']);
  rmSync(dir, { recursive: true });
  return shots;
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
  if (differing !== 0) writePng(join(out, `${name}.actual.png`), actual);
  check(differing === 0, `canvas matches the headless shot ${name}` + (differing ? ` (${differing} pixels differ)` : ''));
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

// A tap at pixel x, y of the screen mode; returns once the game has shown its effect.
async function tapPixel(page, x, y) {
  const point = await page.evaluate((x, y) => {
    const canvas = window.skarnfeld.canvas;
    const box = canvas.getBoundingClientRect();
    window.framesSeen = 0;
    window.skarnfeld.addEventListener('frame', () => window.framesSeen++, { once: true });
    return [box.left + (x + 0.5) * box.width / canvas.width, box.top + (y + 0.5) * box.height / canvas.height];
  }, x, y);
  await page.touchscreen.tap(...point);
  await page.waitForFunction(() => window.framesSeen > 0, { polling: 20 });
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

// A strike's flight runs on the page's real clock, so the contact times and the order of
// hits, and with them the scores, differ from the runner's virtual clock. The screens
// from the first casualty totals on are kept to compare with the page itself.
const afterStrike = new Set(['totals1', 'totals2', 'name', 'top10']);
const seen = {};

async function playScript(page, shots) {
  let point = [0, 0];
  let lastKeyWait = 0;
  const started = Date.now();
  for (const line of script) {
    if (process.env.TRACE) console.log(((Date.now() - started) / 1000).toFixed(1), line);
    const [item, ...rest] = line.split(' ');
    const text = rest.join(' ');
    if (item === 'expect') {
      // As the runner's next item waits for the game to wait, a tap waits for the screen
      // to be drawn.
      await waitForText(page, text, 120000);
      await settledCanvas(page);
    }
    else if (item === 'shot' && afterStrike.has(text)) {
      seen[text] = await settledCanvas(page);
      seen[`${text}Text`] = await page.evaluate(() => window.skarnfeld.screenText());
    }
    else if (item === 'shot') await compareShot(page, shots, text);
    else if (item === 'mouse') point = rest.map(Number);
    else if (item === 'click') await tapPixel(page, ...point);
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
async function checkTopTen(page, when) {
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
  if (differing !== 0) writePng(join(out, `top10 ${when}.actual.png`), top10);
  check(differing === 0, `${when}, the Top 10 shows the war's entry`);
}

mkdirSync(out, { recursive: true });
const shots = referenceShots();
const server = await startServer(siteDir);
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
  await page.setViewport(landscape);
  const wide = await checkLayout(page, 'landscape 640 x 360');
  check(Math.round(wide[1]) === 360 && Math.round(wide[0]) === 480, `landscape: the screen is the largest 4:3 box beside the keys (${wide})`);
  await page.setViewport(portrait);

  await playScript(page, shots);
  check(/^ 1 .*Anna/m.test(seen.top10Text), 'the war put its player first in the Top 10');
  await page.waitForFunction(() => window.skarnfeld.state === 'ended');

  // The service worker has kept the whole site: the game starts with no network at all.
  const build = JSON.parse(/^const BUILD = (.*);$/m.exec(readFileSync(join(siteDir, 'sw.js'), 'utf8'))[1]);
  const cached = await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    const names = await caches.keys();
    return { names, files: (await (await caches.open(names[0])).keys()).length };
  });
  check(cached.names.join() === `skarnfeld-${build.version}` && cached.files === build.files.length,
        `the build's cache holds the whole site (${cached.names}, ${cached.files} files)`);
  await page.setOfflineMode(true);
  await server.close();
  await page.reload();
  await page.waitForFunction(() => window.skarnfeld?.state === 'running');
  await checkTopTen(page, 'offline');

  // A new build on the same origin replaces the cached one on the next visit, and the
  // visit after that plays it, with the Top 10 still there.
  const next = mkdtempSync(join(tmpdir(), 'skarnfeld-next-build-'));
  cpSync(siteDir, next, { recursive: true });
  writeFileSync(join(next, 'page.js'), readFileSync(join(next, 'page.js'), 'utf8') + "window.buildMark = 'next';\n");
  execFileSync(join(sourceDir, 'tools/web/offline'), [next]);
  const nextBuild = JSON.parse(/^const BUILD = (.*);$/m.exec(readFileSync(join(next, 'sw.js'), 'utf8'))[1]);
  await page.setOfflineMode(false);
  const nextServer = await serveFolder(next, { port: Number(new URL(server.url).port) });
  try {
    await page.reload();
    await page.waitForFunction((name) => caches.keys().then((names) => names.join() === name), { timeout: 20000 },
                               `skarnfeld-${nextBuild.version}`);
    check(true, 'the next visit replaces the cache with the new build\'s');
    await page.reload();
    await page.waitForFunction(() => window.skarnfeld?.state === 'running');
    check(await page.evaluate(() => window.buildMark) === 'next', 'the visit after that plays the new build');
    await checkTopTen(page, 'after the update');
  } finally {
    await new Promise((done) => nextServer.close(done));
    rmSync(next, { recursive: true });
  }
  check(page.consoleErrors.length === 0, `no errors on the page ${page.consoleErrors.join('; ')}`);
} finally {
  await browser.close();
  await server.close().catch(() => {});
  rmSync(browser.profileDir, { recursive: true, force: true });
}
if (failures.length) {
  console.log(`${failures.length} failed`);
  process.exit(1);
}
console.log('All phone tests passed');
