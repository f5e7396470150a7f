// The web edition on a phone, in headless Chromium: a whole one-player war played by taps
// and the phone's keyboard, the canvas compared with the headless runner's shots, the
// layout in portrait and landscape, then the site started again with no network.
// Usage: node tests/web/phone_test.mjs SITE_DIR HEADLESS_RUNNER OUT_DIR
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync, cpSync, rmSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { serveFolder } from '../../tools/web/static_server.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const [site, runner, out] = process.argv.slice(2).map((p) => resolve(p));
const script = readFileSync(join(root, 'tests/web/tap_war.script'), 'utf8').split('\n');
const portrait = { width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: false };
const landscape = { ...portrait, width: 640, height: 360, isLandscape: true };
const failures = [];

function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
}

// The headless runner plays the same script for the shots the canvas must match.
function referenceShots() {
  const dir = mkdtempSync(join(tmpdir(), 'skarnfeld-phone-'));
  for (const name of ['NATO.CTY', 'WTO.CTY', 'CITY.CTY', 'WELCOME.SGF', 'WORLD.SGF', 'CITYPIC.SGF'])
    cpSync(join(root, 'data', name), join(dir, name));
  const shots = join(out, 'headless');
  execFileSync(runner, ['--dir', dir, '--script', join(root, 'tests/web/tap_war.script'), '--out', shots,
                        '--mouse', '--seed', '1', '--limit', '2000']);
  rmSync(dir, { recursive: true });
  return shots;
}

// Waits until the canvas shows the shot pixel for pixel; writes what it shows on failure.
async function compareShot(page, shots, name) {
  const png = readFileSync(join(shots, `${name}.png`)).toString('base64');
  const same = await page
    .waitForFunction(async (data) => {
      const canvas = window.skarnfeld.canvas;
      const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${data}`)).blob());
      if (bitmap.width !== canvas.width || bitmap.height !== canvas.height) return false;
      const expected = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
      expected.drawImage(bitmap, 0, 0);
      const a = expected.getImageData(0, 0, bitmap.width, bitmap.height).data;
      const b = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
      return true;
    }, { timeout: 10000, polling: 100 }, png)
    .then(() => true, () => false);
  if (!same) {
    const actual = await page.evaluate(() => window.skarnfeld.canvas.toDataURL('image/png'));
    writeFileSync(join(out, `${name}.actual.png`), Buffer.from(actual.split(',')[1], 'base64'));
  }
  check(same, `canvas matches the headless shot ${name}`);
}

async function waitForText(page, text, timeout = 60000) {
  await page.waitForFunction((t) => window.skarnfeld.screenText().includes(t), { timeout, polling: 50 }, text);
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
    for (const element of document.querySelectorAll('#screen, #phone-keys button, #controls > :not([hidden])')) {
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

async function playScript(page, shots) {
  let point = [0, 0];
  let lastKeyWait = 0;
  for (const line of script) {
    const [item, ...rest] = line.split(' ');
    const text = rest.join(' ');
    if (item === 'expect') await waitForText(page, text);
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

mkdirSync(out, { recursive: true });
const shots = referenceShots();
let served = await serveFolder(site, { port: 0 });
const origin = `http://127.0.0.1:${served.address().port}`;
const profile = mkdtempSync(join(tmpdir(), 'skarnfeld-chromium-'));
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM ?? 'chromium',
  headless: true,
  userDataDir: profile,
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync', ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
});
try {
  const page = await browser.newPage();
  page.on('pageerror', (error) => check(false, `page error: ${error.message}`));
  await page.emulate({ userAgent: 'Mozilla/5.0 (Linux; Android 13; Phone) Mobile', viewport: portrait });
  await page.goto(`${origin}/?seed=1`);
  await page.waitForFunction(() => window.skarnfeld?.state === 'running');

  const tall = await checkLayout(page, 'portrait 360 x 640');
  check(tall[0] === 360 && tall[1] === 270, `portrait: the screen takes the full width (${tall})`);
  await page.setViewport(landscape);
  const wide = await checkLayout(page, 'landscape 640 x 360');
  check(wide[1] === 360 && wide[0] === 480, `landscape: the screen is the largest 4:3 box beside the keys (${wide})`);
  await page.setViewport(portrait);

  await playScript(page, shots);
  await page.waitForFunction(() => window.skarnfeld.state === 'ended');

  // The service worker has kept the whole site: the game starts with no network at all.
  const cached = await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    const names = await caches.keys();
    return { names, files: (await (await caches.open(names[0])).keys()).length };
  });
  check(cached.names.length === 1 && cached.files > 5, `one versioned cache holds the site (${JSON.stringify(cached)})`);
  await page.setOfflineMode(true);
  await new Promise((done) => served.close(done));
  await page.reload();
  await page.waitForFunction(() => window.skarnfeld?.state === 'running');
  await waitForText(page, 'Version');
  await tapKey(page, 'Enter');
  await waitForText(page, 'Enter number of option');
  await typeLine(page, '5');
  await waitForText(page, 'The Top 10');
  await compareShot(page, shots, 'top10');
} finally {
  await browser.close();
  served.close();
  rmSync(profile, { recursive: true, force: true });
}
if (failures.length) {
  console.log(`${failures.length} failed`);
  process.exit(1);
}
console.log('All phone tests passed');
