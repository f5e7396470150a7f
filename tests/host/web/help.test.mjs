// The help around the screen on the page, in headless Chromium: the line under the
// picture after three quiet seconds of a wait for a key or a typed line (none at a pick),
// never on the picture nor moving it, a click or a tap taken as Enter at a wait for any
// key, the volume and mute, and the check box and ?plain=1 that turn the help off.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import {
  expectShot, launchBrowser, openGame, playScript, runHeadless, screenText, startServer, waitForText,
  waitSettled,
} from './harness.mjs';

const keyHelp = 'Press a key, or tap, to go on';
const lineHelp = 'Type your answer and press Enter';
const waitKinds = { none: 0, key: 1, line: 2, pick: 3 };
const pause = (ms) => new Promise((done) => setTimeout(done, ms));

let server, browser;
before(async () => {
  [server, browser] = await Promise.all([startServer(), launchBrowser()]);
});
after(async () => {
  await browser?.close();
  await server?.close();
});

// Records on the page's clock what the host says the game waits for and each change of
// the help line: helpLog holds ['wait', kind] and ['line', text] with their milliseconds.
const recordHelp = (page) => page.evaluateOnNewDocument(() => {
  window.helpLog = [];
  document.addEventListener('DOMContentLoaded', () => {
    const told = Module.web.inputAwaited;
    Module.web.inputAwaited = (kind) => {
      window.helpLog.push(['wait', kind, performance.now()]);
      told(kind);
    };
    const line = document.getElementById('help-line');
    if (!line) return;
    new MutationObserver(() => window.helpLog.push(['line', line.textContent, performance.now()]))
      .observe(line, { childList: true, characterData: true, subtree: true });
  });
});

// The help line's text and whether it lies under the canvas, clear of it; null without one.
const helpLine = (page) => page.evaluate(() => {
  const line = document.getElementById('help-line');
  if (!line) return null;
  const box = line.getBoundingClientRect(), screen = window.skarnfeld.canvas.getBoundingClientRect();
  return { text: line.textContent, under: box.top >= screen.bottom, shown: box.height > 0 };
});

async function waitForHelp(page, text) {
  try {
    await page.waitForFunction((text) => document.getElementById('help-line')?.textContent === text,
      { timeout: 60000, polling: 50 }, text);
  } catch (error) {
    throw new Error(`the help line did not say "${text}": ${JSON.stringify(await helpLine(page))}`);
  }
}

// Milliseconds from the start of the last wait before the line said `text` until it did,
// and the kind of that wait.
async function quietBefore(page, text) {
  const log = await page.evaluate(() => window.helpLog);
  const shown = log.findLastIndex(([what, value]) => what === 'line' && value === text);
  const [, kind, started] = log.slice(0, shown).findLast(([what]) => what === 'wait');
  return { kind, quiet: log[shown][2] - started };
}

test('the help line says how to go on after three quiet seconds of a key or a line, goes at a key, never shows at a pick', async () => {
  const script = 'expect Version\nshot welcome\nkey enter\nexpect Enter number of option\nshot menu\nline 1\n' +
    'expect Enter cities to launch from\nmouse 4 52\nclick\nshot highlight\n';
  const [shots, page] = await Promise.all([runHeadless(script, { seed: 1, mouse: true }),
    openGame(browser, server.url, { seed: 1 }, { beforeLoad: recordHelp })]);

  // The welcome waits for any key.
  await waitForText(page, 'Version');
  await waitForHelp(page, keyHelp);
  const atKey = await quietBefore(page, keyHelp);
  assert.equal(atKey.kind, waitKinds.key);
  assert.ok(atKey.quiet >= 2990, `the line showed after ${atKey.quiet} ms`);
  assert.deepEqual(await helpLine(page), { text: keyHelp, under: true, shown: true });
  // The picture is the game's own while the line shows.
  await expectShot(page, shots, 'welcome');
  await page.keyboard.press('Enter');
  assert.equal((await helpLine(page)).text, '', 'the line goes at a key');

  // The menu waits for a typed line.
  await waitForText(page, 'Enter number of option');
  await waitForHelp(page, lineHelp);
  const atLine = await quietBefore(page, lineHelp);
  assert.equal(atLine.kind, waitKinds.line);
  assert.ok(atLine.quiet >= 2990, `the line showed after ${atLine.quiet} ms`);
  await expectShot(page, shots, 'menu');
  await page.keyboard.type('1');
  assert.equal((await helpLine(page)).text, '', 'the line goes at a typed key');
  await page.keyboard.press('Enter');

  // The launch sites are picked with the mouse: no line however long the game waits, and
  // a click picks as in the runner.
  await waitForText(page, 'Enter cities to launch from');
  await waitSettled(page);
  await pause(3500);
  assert.equal((await helpLine(page)).text, '');
  const log = await page.evaluate(() => window.helpLog);
  assert.equal(log.findLast(([what]) => what === 'wait')[1], waitKinds.pick);
  assert.deepEqual(log.filter(([what, text]) => what === 'line' && text).map(([, text]) => text), [keyHelp, lineHelp]);
  await playScript(page, 'mouse 4 52\nclick\nshot highlight', { shots });
  assert.deepEqual(page.consoleErrors, []);
  await page.close();
});

// Where the canvas and the help line lie on the page, and the page's pixels over the canvas.
async function pictureOnPage(page) {
  const { screen, line } = await page.evaluate(() => {
    const rect = (element) => {
      const { x, y, width, height } = element.getBoundingClientRect();
      return { x, y, width, height };
    };
    return { screen: rect(window.skarnfeld.canvas), line: rect(document.getElementById('help-line')) };
  });
  const pixels = await page.screenshot({ clip: screen, encoding: 'base64' });
  return { screen, line, pixels };
}

const overlap = (a, b) => a.width > 0 && a.height > 0 && a.x < b.x + b.width && b.x < a.x + a.width &&
  a.y < b.y + b.height && b.y < a.y + a.height;

test('the help line lies off the picture and leaves it as it was, on a desktop page and a phone either way up', async () => {
  const phone = { deviceScaleFactor: 2, isMobile: true, hasTouch: true };
  const layouts = [
    { what: 'a desktop page of 960 x 760', viewport: { width: 960, height: 760 } },
    { what: 'a desktop page of 1024 x 768', viewport: { width: 1024, height: 768 } },
    { what: 'a phone upright', viewport: { width: 360, height: 640, ...phone } },
    { what: 'a phone turned', viewport: { width: 640, height: 360, ...phone } },
  ];
  for (const { what, viewport } of layouts) {
    const page = await browser.newPage();
    if (viewport.isMobile) {
      await page.emulate({ userAgent: 'Mozilla/5.0 (Linux; Android 13; Phone) Mobile', viewport });
    } else {
      await page.setViewport(viewport);
    }
    await openGame(browser, server.url, { seed: 1 }, { page });
    await waitForText(page, 'Version');
    await waitSettled(page);
    await waitForHelp(page, keyHelp);
    const withLine = await pictureOnPage(page);
    assert.ok(!overlap(withLine.line, withLine.screen), `${what}: the line ${JSON.stringify(withLine.line)} ` +
      `lies on the picture ${JSON.stringify(withLine.screen)}`);
    // The check box takes the line away while the game still waits at the welcome.
    await page.$eval('#help-on', (box) => box.click());
    await waitForHelp(page, '');
    const without = await pictureOnPage(page);
    assert.deepEqual(without.screen, withLine.screen, `${what}: the picture moved with the line`);
    assert.ok(without.pixels === withLine.pixels, `${what}: the picture's pixels changed with the line`);
    assert.match(await screenText(page), /Version/);
    await page.evaluate(() => localStorage.clear());
    await page.close();
  }
});

test('a click at the welcome goes on as Enter', async () => {
  const page = await openGame(browser, server.url, { seed: 1 });
  await waitForText(page, 'Version');
  await waitSettled(page);
  const box = await (await page.$('#screen')).boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  await waitForText(page, 'Enter number of option', 60000);
  await page.close();
});

test('?plain=1 and the check box turn the help off, and the box is remembered', async () => {
  const page = await openGame(browser, server.url, { seed: 1, plain: 1 });
  assert.equal(await page.$eval('#help-on', (box) => box.checked), false);
  await waitForText(page, 'Version');
  await waitSettled(page);
  await pause(3500);
  assert.equal((await helpLine(page)).text, '', 'no line with ?plain=1');
  // A click is the mouse's again: the welcome stays.
  const box = await (await page.$('#screen')).boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  await pause(500);
  assert.match(await screenText(page), /Version/);
  assert.equal(await page.evaluate(() => window.skarnfeld.awaited), 'key');

  // Checked in the page, the help is back at once and is remembered.
  await page.click('#help-on');
  await waitForHelp(page, keyHelp);
  assert.equal(await page.evaluate(() => localStorage.getItem('skarnfeld.help')), '1');
  await page.click('#help-on');
  assert.equal((await helpLine(page)).text, '', 'unchecked, the line goes');
  await page.reload();
  await page.waitForFunction(() => window.skarnfeld?.state === 'running');
  assert.equal(await page.$eval('#help-on', (box) => box.checked), false, 'remembered off');
  await waitForText(page, 'Version');
  await waitSettled(page);
  await pause(3500);
  assert.equal((await helpLine(page)).text, '');
  // The next tests share the browser's storage.
  await page.evaluate(() => localStorage.clear());
  await page.close();
});

// Records the links between Web Audio's nodes and what the page asks of their parameters,
// so that the test reads the gain the speaker's sound passes last and the tones' times.
const recordAudio = (page) => page.evaluateOnNewDocument(() => {
  window.audioLinks = [];
  window.audioSchedule = [];
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (target, ...rest) {
    window.audioLinks.push([this, target]);
    return connect.call(this, target, ...rest);
  };
  const set = AudioParam.prototype.setValueAtTime;
  AudioParam.prototype.setValueAtTime = function (value, time) {
    window.audioSchedule.push([value, time]);
    return set.call(this, value, time);
  };
});

// The gain of the node that feeds the speakers, and the volume controls as shown.
const sound = (page) => page.evaluate(() => {
  const [last] = window.audioLinks.find(([, target]) => target instanceof AudioDestinationNode);
  // An AudioParam holds single precision: 0.3 reads back as 0.30000001192092896.
  return { gain: Math.round(last.gain?.value * 1e6) / 1e6, volume: document.getElementById('volume')?.value,
    muted: document.getElementById('mute')?.getAttribute('aria-pressed') };
});

test('the volume and mute set the gain and are remembered across a reload; muted, the tones keep their times', async () => {
  const page = await openGame(browser, server.url, { seed: 1 }, { beforeLoad: recordAudio });
  assert.deepEqual(await sound(page), { gain: 1, volume: '100', muted: 'false' });
  await page.focus('#volume');
  for (let i = 0; i < 7; ++i) await page.keyboard.press('ArrowLeft');
  assert.deepEqual(await sound(page), { gain: 0.3, volume: '30', muted: 'false' });
  await page.click('#mute');
  assert.deepEqual(await sound(page), { gain: 0, volume: '30', muted: 'true' });

  await page.reload();
  await page.waitForFunction(() => window.skarnfeld?.state === 'running');
  assert.deepEqual(await sound(page), { gain: 0, volume: '30', muted: 'true' });
  // The start's beep (800 Hz for 4.55 ticks) is gated as it is with the sound on.
  await page.waitForFunction(() => window.audioSchedule.length >= 3);
  const [[frequency], [open, start], [shut, end]] = await page.evaluate(() => window.audioSchedule);
  assert.deepEqual([frequency, open, shut], [800, 0.1, 0]);
  assert.ok(Math.abs(end - start - 4.55 / 18.2) < 1e-4, `the beep lasts ${end - start} s`);

  await page.click('#mute');
  assert.deepEqual(await sound(page), { gain: 0.3, volume: '30', muted: 'false' });
  await page.reload();
  await page.waitForFunction(() => window.skarnfeld?.state === 'running');
  assert.deepEqual(await sound(page), { gain: 0.3, volume: '30', muted: 'false' });
  await page.evaluate(() => localStorage.clear());
  await page.close();
});

test('on a phone a tap at the welcome goes on, and the keyboard button still brings up the keyboard', async () => {
  const page = await browser.newPage();
  await page.emulate({ userAgent: 'Mozilla/5.0 (Linux; Android 13; Phone) Mobile',
    viewport: { width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true } });
  await openGame(browser, server.url, { seed: 1 }, { page });
  await waitForText(page, 'Version');
  await waitSettled(page);
  const [keyboard] = await page.$$('#phone-keys .phone-keyboard');
  await keyboard.tap();
  assert.equal(await page.evaluate(() => document.activeElement?.className), 'phone-field');
  const box = await (await page.$('#screen')).boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  await waitForText(page, 'Enter number of option', 60000);
  await page.close();
});
