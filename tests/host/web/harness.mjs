// The web edition's test harness: serves the built site, starts headless Chromium,
// loads the page, drives the game and compares the canvas with the headless runner's
// shots of the same script and seed. Tests and the figures script import it.
import { execFile } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, writeFileSync, mkdirSync, cpSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';
import puppeteer from 'puppeteer-core';

import { serveFolder } from '../../../tools/build/web/static_server.mjs';

export const sourceDir = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
export const siteDir = process.env.SKARNFELD_SITE ?? join(sourceDir, 'build/web/site');

// --- Server and browser ------------------------------------------------------------

// Serves the site on a free port; { url, close }.
export async function startServer(folder = siteDir) {
  if (!existsSync(join(folder, 'index.html'))) throw new Error(`no site in ${folder}: run tools/build/web/build`);
  const server = await serveFolder(folder, { port: 0 });
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((done) => server.close(done)),
  };
}

// Chromium from $CHROMIUM or the PATH.
export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    for (const folder of (process.env.PATH ?? '').split(delimiter)) {
      const candidate = join(folder, name);
      if (folder && existsSync(candidate)) return candidate;
    }
  }
  throw new Error('Chromium not found: install it or set CHROMIUM');
}

// Headless Chromium with a fresh profile; `userDataDir` keeps one across launches.
export async function launchBrowser({ userDataDir, args = [] } = {}) {
  const profile = userDataDir ?? mkdtempSync(join(tmpdir(), 'skarnfeld-chromium-'));
  const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--autoplay-policy=no-user-gesture-required', ...args];
  if (process.getuid?.() === 0) flags.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(),
    headless: true,
    userDataDir: profile,
    args: flags,
    defaultViewport: { width: 960, height: 760 },
  });
  browser.profileDir = profile;
  return browser;
}

// Opens the game with URL parameters ({ seed: 1, mouse: 0 }) and waits until it runs.
// `beforeLoad(page)` may prepare the page first (evaluateOnNewDocument).
export async function openGame(browser, baseUrl, params = {}, { beforeLoad, page } = {}) {
  page = page ?? (await browser.newPage());
  page.consoleErrors = [];
  page.on('pageerror', (error) => page.consoleErrors.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') page.consoleErrors.push(message.text());
  });
  if (beforeLoad) await beforeLoad(page);
  const query = new URLSearchParams(Object.entries(params).map(([k, v]) => [k, String(v)]));
  await page.goto(`${baseUrl}${query.size ? '?' + query : ''}`);
  await page.waitForFunction(() => window.skarnfeld?.state === 'running', { timeout: 20000 });
  return page;
}

// --- Looking at the page -----------------------------------------------------------

export const screenText = (page) => page.evaluate(() => window.skarnfeld.screenText());

// Waits until the screen's text contains `text` (in one row, as the runner's expect).
export async function waitForText(page, text, timeout = 120000) {
  try {
    await page.waitForFunction(
      (wanted) => window.skarnfeld.screenText().split('\n').some((row) => row.includes(wanted)),
      { timeout, polling: 50 }, text);
  } catch (error) {
    throw new Error(`"${text}" did not appear; the screen shows:\n${await screenText(page)}`);
  }
}

// Every button of the page as { text, label (its aria-label), shown, name }: the name is
// what the browser's accessibility tree gives screen readers, for the buttons shown.
export async function pageButtons(page) {
  const buttons = [];
  for (const button of await page.$$('button')) {
    const { text, label, shown } = await button.evaluate((element) => ({
      text: element.textContent.trim(),
      label: element.getAttribute('aria-label'),
      shown: element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden',
    }));
    const node = shown ? await page.accessibility.snapshot({ root: button, interestingOnly: false }) : null;
    buttons.push({ text, label, shown, name: node?.name ?? null });
  }
  return buttons;
}

// The hint to turn the phone: { shown, lines, below (under the canvas), top, bottom }.
export const turnHint = (page) => page.evaluate(() => {
  const hint = document.getElementById('turn-hint');
  const box = hint?.getBoundingClientRect();
  if (!box || box.height === 0) return { shown: false };
  const screen = window.skarnfeld.canvas.getBoundingClientRect();
  const lineHeight = parseFloat(getComputedStyle(hint).lineHeight);
  return { shown: true, text: hint.textContent, lines: Math.round(box.height / lineHeight),
    below: box.top >= screen.bottom, top: box.top, bottom: box.bottom };
});

// The canvas as { width, height, pixels: 0xRRGGBB per pixel }.
export async function canvasImage(page) {
  const { width, height, data } = await page.evaluate(() => {
    const canvas = window.skarnfeld.canvas;
    const image = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    return { width: image.width, height: image.height, data: Array.from(image.data) };
  });
  const pixels = new Uint32Array(width * height);
  for (let i = 0; i < pixels.length; ++i) {
    pixels[i] = (data[4 * i] << 16) | (data[4 * i + 1] << 8) | data[4 * i + 2];
  }
  return { width, height, pixels };
}

// --- PNG files (the runner's shots) ------------------------------------------------

// Reads an 8-bit non-interlaced PNG (indexed, grey, RGB or RGBA) into 0xRRGGBB pixels.
export function readPng(path) {
  const file = readFileSync(path);
  let at = 8;
  let width = 0, height = 0, type = 0, palette = null;
  const data = [];
  while (at < file.length) {
    const length = file.readUInt32BE(at);
    const name = file.toString('latin1', at + 4, at + 8);
    const body = file.subarray(at + 8, at + 8 + length);
    if (name === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      type = body[9];
      if (body[8] !== 8 || body[12] !== 0) throw new Error(`${path}: unsupported PNG`);
    } else if (name === 'PLTE') palette = body;
    else if (name === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const channels = { 0: 1, 2: 3, 3: 1, 6: 4 }[type];
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? rows[y * stride + x - channels] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      const p = a + b - c;
      const paeth = Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c) ? a
        : Math.abs(p - b) <= Math.abs(p - c) ? b : c;
      const predictor = [0, a, b, (a + b) >> 1, paeth][filter];
      rows[y * stride + x] = (line[x] + predictor) & 0xFF;
    }
  }
  const pixels = new Uint32Array(width * height);
  for (let i = 0; i < pixels.length; ++i) {
    const v = rows.subarray(i * channels, (i + 1) * channels);
    if (type === 3) pixels[i] = (palette[3 * v[0]] << 16) | (palette[3 * v[0] + 1] << 8) | palette[3 * v[0] + 2];
    else if (type === 0) pixels[i] = v[0] * 0x010101;
    else pixels[i] = (v[0] << 16) | (v[1] << 8) | v[2];
  }
  return { width, height, pixels };
}

// Writes 0xRRGGBB pixels as an RGB PNG (for a failed comparison's actual image).
export function writePng(path, { width, height, pixels }) {
  const { deflateSync, crc32 } = zlibForPng;
  const raw = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const p = pixels[y * width + x];
      raw.writeUIntBE(p, y * (width * 3 + 1) + 1 + 3 * x, 3);
    }
  }
  const chunk = (name, body) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(body.length);
    head.write(name, 4, 'latin1');
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])) >>> 0);
    return Buffer.concat([head, body, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 2;
  writeFileSync(path, Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]),
    chunk('IHDR', header), chunk('IDAT', deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]));
}
const zlibForPng = await import('node:zlib').then((zlib) => ({
  deflateSync: zlib.deflateSync,
  crc32: zlib.crc32 ?? crc32Table,
}));
function crc32Table(bytes) {
  let crc = ~0;
  for (const byte of bytes) {
    crc ^= byte;
    for (let k = 0; k < 8; ++k) crc = (crc >>> 1) ^ (0xEDB88320 & -(crc & 1));
  }
  return ~crc;
}

// Number of pixels that differ, or -1 when the sizes differ.
export function pixelDifference(a, b) {
  if (a.width !== b.width || a.height !== b.height) return -1;
  let differing = 0;
  for (let i = 0; i < a.pixels.length; ++i) if (a.pixels[i] !== b.pixels[i]) ++differing;
  return differing;
}

// --- Scripts in the headless runner's language, played in both -----------------

// The items of a runner script: { item, text } with the text kept exactly.
export function parseScript(script) {
  const items = [];
  for (const raw of script.split('\n')) {
    const line = raw.replace(/\r$/, '');
    if (!line.trim() || line.trim().startsWith('#')) continue;
    const space = line.indexOf(' ');
    items.push(space < 0 ? { item: line, text: '' } : { item: line.slice(0, space), text: line.slice(space + 1) });
  }
  return items;
}

// The runner: $SKARNFELD_HEADLESS, or the one tools/build/web/test builds.
export function runnerPath() {
  const path = process.env.SKARNFELD_HEADLESS ?? join(sourceDir, 'build/web/native/skarnfeld-headless');
  if (!existsSync(path)) throw new Error(`no headless runner at ${path}`);
  return path;
}

// Runs `script` in the headless runner on a fresh copy of the game's data; resolves to
// the folder with its shots, sound.log and printer.txt. A script that leaves the game
// running ends with the runner's limit (code 3), which counts as done.
// A work folder for one run of the runner: `game`, a fresh copy of the game's data, an
// empty `out` and the script in `script`.
export function runnerFolder(prefix, script) {
  const work = mkdtempSync(join(tmpdir(), prefix));
  const game = join(work, 'game');
  const out = join(work, 'out');
  cpSync(join(sourceDir, 'data'), game, {
    recursive: true,
    filter: (path) => !/(TOP10\.DAT|PRINTER\.TXT|\.png)$/.test(path),
  });
  mkdirSync(out);
  writeFileSync(join(work, 'script'), script);
  return { work, game, out };
}

export function runHeadless(script, { seed = 1, mouse = false, limit = 3600 } = {}) {
  const { work, game, out } = runnerFolder('skarnfeld-runner-', script);
  const args = ['--dir', game, '--script', join(work, 'script'), '--out', out, '--seed', String(seed),
    '--limit', String(limit), ...(mouse ? ['--mouse'] : [])];
  return new Promise((done, fail) => {
    execFile(runnerPath(), args, (error, stdout, stderr) => {
      if (error && error.code !== 3) fail(new Error(`runner failed (${error.code}): ${stderr}`));
      else done(out);
    });
  });
}

const cp437High = '\u00c7\u00fc\u00e9\u00e2\u00e4\u00e0\u00e5\u00e7\u00ea\u00eb\u00e8\u00ef\u00ee\u00ec' +
  '\u00c4\u00c5\u00c9\u00e6\u00c6\u00f4\u00f6\u00f2\u00fb\u00f9\u00ff\u00d6\u00dc\u00a2\u00a3\u00a5' +
  '\u20a7\u0192\u00e1\u00ed\u00f3\u00fa\u00f1\u00d1\u00aa\u00ba\u00bf\u2310\u00ac\u00bd\u00bc\u00a1' +
  '\u00ab\u00bb\u2591\u2592\u2593\u2502\u2524\u2561\u2562\u2556\u2555\u2563\u2551\u2557\u255d\u255c' +
  '\u255b\u2510\u2514\u2534\u252c\u251c\u2500\u253c\u255e\u255f\u255a\u2554\u2569\u2566\u2560\u2550' +
  '\u256c\u2567\u2568\u2564\u2565\u2559\u2558\u2552\u2553\u256b\u256a\u2518\u250c\u2588\u2584\u258c' +
  '\u2590\u2580\u03b1\u00df\u0393\u03c0\u03a3\u03c3\u00b5\u03c4\u03a6\u0398\u03a9\u03b4\u221e\u03c6' +
  '\u03b5\u2229\u2261\u00b1\u2265\u2264\u2320\u2321\u00f7\u2248\u00b0\u2219\u00b7\u221a\u207f\u00b2' +
  '\u25a0\u00a0';
// A runner's NAME.txt (code page 437) as the text screenText() gives.
export function readShotText(path) {
  return [...readFileSync(path)].map((b) => (b < 128 ? String.fromCharCode(b) : cp437High[b - 128])).join('');
}

const runnerKeys = {
  enter: 'Enter', esc: 'Escape', backspace: 'Backspace', tab: 'Tab', up: 'ArrowUp', down: 'ArrowDown',
  left: 'ArrowLeft', right: 'ArrowRight', shift: 'Shift',
};
for (let n = 1; n <= 12; ++n) runnerKeys[`f${n}`] = `F${n}`;

const pause = (ms) => new Promise((done) => setTimeout(done, ms));

// Waits until the game has taken all input and waits for more.
export async function waitSettled(page, timeout = 120000) {
  await page.waitForFunction(() => window.skarnfeld.settled, { timeout, polling: 20 });
}

// The client position of the centre of pixel x, y of the screen mode.
async function clientPoint(page, x, y) {
  return page.evaluate((x, y) => {
    const canvas = window.skarnfeld.canvas;
    const box = canvas.getBoundingClientRect();
    return [box.left + (x + 0.5) * box.width / canvas.width, box.top + (y + 0.5) * box.height / canvas.height];
  }, x, y);
}

// Blanks the text cells where `pattern` matches, in the image and in the text.
function maskCells(image, text, pattern) {
  if (!pattern) return { image, text };
  const rows = text.split('\n');
  const pixels = image.pixels.slice();
  const cellHeight = image.height / rows.length;
  const masked = rows.map((row, r) => row.replace(new RegExp(pattern, 'g'), (match, at) => {
    for (let y = Math.floor(r * cellHeight); y < Math.floor((r + 1) * cellHeight); ++y) {
      pixels.fill(0, y * image.width + 8 * at, y * image.width + 8 * (at + match.length));
    }
    return '#'.repeat(match.length);
  }));
  return { image: { ...image, pixels }, text: masked.join('\n') };
}

// Waits until the canvas equals the runner's shot `name` pixel for pixel and the
// screen's text equals its text. `ignore` (a RegExp source) names text that the real
// clock decides, compared nowhere; `textOnly` compares the text alone. On a mismatch
// writes NAME.actual.png into `shots`.
export async function expectShot(page, shots, name, { ignore, textOnly = false, timeout = 30000 } = {}) {
  const expected = maskCells(readPng(join(shots, `${name}.png`)), readShotText(join(shots, `${name}.txt`)), ignore);
  const deadline = Date.now() + timeout;
  for (;;) {
    const shown = await canvasImage(page);
    const actual = maskCells(shown, await screenText(page), ignore);
    const differing = textOnly ? 0 : pixelDifference(actual.image, expected.image);
    const text = actual.text;
    const expectedText = expected.text;
    if (differing === 0 && text === expectedText) return;
    if (Date.now() > deadline) {
      writePng(join(shots, `${name}.actual.png`), shown);
      throw new Error(`shot ${name}: ${differing < 0 ? 'another size' : differing + ' pixels differ'}` +
        `${text === expectedText ? '' : `, text differs:\n${text}\n--- expected:\n${expectedText}`}` +
        ` (actual image in ${shots}/${name}.actual.png)`);
    }
    await pause(50);
  }
}

// Plays a runner script in the page with real key and mouse events. Each input item
// follows once the game has taken the input before it and waits again, as in the runner;
// `shot` compares with the runner's shot in `shots` (ignoring what `ignore` matches, and
// by text alone for the names in `textOnly`); `after S` waits S real seconds.
export async function playScript(page, script, { shots, ignore, textOnly = [] } = {}) {
  let lastItem = Date.now();
  let timed = false;
  for (const { item, text } of parseScript(script)) {
    if (item === 'after') {
      const seconds = Number(text);
      await pause(Math.max(0, lastItem + seconds * 1000 - Date.now()));
      timed = true;
      continue;
    }
    const givesInput = ['type', 'line', 'key', 'mouse', 'click'].includes(item);
    if ((givesInput || item === 'shot') && !timed) await waitSettled(page);
    timed = false;
    if (item === 'expect') await waitForText(page, text);
    else if (item === 'shot') await expectShot(page, shots, text, { ignore, textOnly: textOnly.includes(text) });
    else if (item === 'type' || item === 'line') {
      await page.keyboard.type(text);
      if (item === 'line') await page.keyboard.press('Enter');
    } else if (item === 'key') {
      const key = runnerKeys[text.toLowerCase()];
      if (!key) throw new Error(`unknown key ${text}`);
      await page.keyboard.press(key);
    } else if (item === 'mouse') {
      const [x, y] = text.trim().split(/\s+/).map(Number);
      await page.mouse.move(...(await clientPoint(page, x, y)));
    } else if (item === 'click') {
      await page.mouse.down();
      await page.mouse.up();
    } else throw new Error(`unknown script item ${item}`);
    lastItem = Date.now();
  }
}
