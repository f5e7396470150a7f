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

import { serveFolder } from '../../tools/web/static_server.mjs';

export const sourceDir = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const siteDir = process.env.SKARNFELD_SITE ?? join(sourceDir, 'build/web/site');

// --- Server and browser ------------------------------------------------------------

// Serves the site on a free port; { url, close }.
export async function startServer(folder = siteDir) {
  if (!existsSync(join(folder, 'index.html'))) throw new Error(`no site in ${folder}: run tools/web/build`);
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
export async function waitForText(page, text, timeout = 30000) {
  try {
    await page.waitForFunction(
      (wanted) => window.skarnfeld.screenText().split('\n').some((row) => row.includes(wanted)),
      { timeout, polling: 50 }, text);
  } catch (error) {
    throw new Error(`"${text}" did not appear; the screen shows:\n${await screenText(page)}`);
  }
}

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
