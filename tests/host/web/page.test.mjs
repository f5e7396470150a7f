// The page in headless Chromium: a strike planned with the mouse, the printout, the end
// of the game with its restart, and a browser that refuses storage.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import {
  launchBrowser, openGame, pageButtons, playScript, runHeadless, screenText, startServer, turnHint,
  waitForText,
} from './harness.mjs';
import { launchClicks, targetClicks } from './plans.mjs';

// A hit's time of contact is read from the real clock from a start rounded to the
// second, so it may differ from the runner's by a second; the shots ignore it.
const contactTime = 'T \\+ \\d+:\\d\\d';
// A strike's trails are drawn in steps that the speed calibration sets from the clock
// polls a machine manages in 0.75 s, so the map after a flight differs in its dots; the
// shots after a flight compare the text.

let server, browser;
before(async () => {
  [server, browser] = await Promise.all([startServer(), launchBrowser()]);
});
after(async () => {
  await browser?.close();
  await server?.close();
});

test('a strike planned with mouse clicks flies as in the runner', async () => {
  const script = `
expect Version
key enter
expect Enter number of option
line 1
expect Enter cities to launch from
shot launch
${launchClicks}
expect Target Select
shot target
${targetClicks}
expect Total Neatral Deaths are
shot totals
`;
  const [shots, page] = await Promise.all([runHeadless(script, { seed: 2, mouse: true }),
    openGame(browser, server.url, { seed: 2 }, { beforeLoad: recordAudioSchedule })]);
  await playScript(page, script, { shots, ignore: contactTime, textOnly: ['totals'] });

  // The speaker's tones reach Web Audio with the runner's frequencies and exact lengths.
  const scheduled = scheduledTones(await page.evaluate(() => window.audioSchedule));
  const expected = readFileSync(join(shots, 'sound.log'), 'latin1').trim().split('\n').map((line) => {
    const [, frequency, ticks] = line.split(' ').map(Number);
    return { frequency, seconds: ticks / 18.2 };
  });
  assert.equal(scheduled.length, expected.length);
  scheduled.forEach((tone, i) => {
    assert.equal(tone.frequency, expected[i].frequency, `tone ${i}`);
    assert.ok(Math.abs(tone.seconds - expected[i].seconds) < 1e-4, `tone ${i} lasts ${tone.seconds} s`);
    if (i > 0) assert.ok(tone.start >= scheduled[i - 1].end - 1e-9, `tone ${i} overlaps the one before`);
  });
  await page.close();
});

// Records what the page asks of Web Audio's parameters: the oscillator's frequency
// (values of 20 Hz and more) and the gain that gates each tone.
const recordAudioSchedule = (page) => page.evaluateOnNewDocument(() => {
  window.audioSchedule = [];
  const set = AudioParam.prototype.setValueAtTime;
  AudioParam.prototype.setValueAtTime = function (value, time) {
    window.audioSchedule.push([value, time]);
    return set.call(this, value, time);
  };
});

function scheduledTones(calls) {
  const tones = [];
  let frequency = 0;
  for (let i = 0; i < calls.length; ++i) {
    const [value, time] = calls[i];
    if (value >= 20) {
      frequency = value;
      continue;
    }
    const end = calls[++i][1];
    tones.push({ frequency: value > 0 ? frequency : 0, start: time, end, seconds: end - time });
  }
  return tones;
}

test('the city list prints as the runner prints it, for download and in a print view', async () => {
  const script = 'expect Version\nkey enter\nexpect Enter number of option\nline 4\nexpect Enter number of option\n';
  const [shots, page] = await Promise.all([runHeadless(script), openGame(browser, server.url, { seed: 1 })]);
  const printout = page.evaluate(() => new Promise((done) => {
    window.skarnfeld.addEventListener('printout', (event) => done(event.detail.lines));
  }));
  await playScript(page, script);
  const lines = await printout;
  assert.equal(lines.length, 153);
  assert.equal(lines.map((line) => line + '\n').join(''), readFileSync(join(shots, 'printer.txt'), 'latin1'));

  const download = await page.evaluate(async () => {
    const link = document.getElementById('printer-download');
    return { name: link.download, text: await (await fetch(link.href)).text() };
  });
  assert.equal(download.name, 'PRINTER.TXT');
  assert.equal(download.text, lines.map((line) => line + '\n').join(''));

  await page.click('#printer-view');
  const view = await page.evaluate(() => {
    const text = document.getElementById('printout-text');
    return { shown: !document.getElementById('printout').hidden, text: text.textContent,
      font: getComputedStyle(text).fontFamily };
  });
  assert.ok(view.shown);
  assert.equal(view.text, download.text);
  assert.match(view.font, /mono/i);
  await page.close();
});

test('quitting ends the game on the page and the button starts it again', async () => {
  const page = await openGame(browser, server.url, { seed: 1 });
  await playScript(page, 'expect Version\nkey enter\nexpect Enter number of option\nline 6\nexpect Do you really want to quit\nline y');
  await page.waitForFunction(() => window.skarnfeld.state === 'ended');
  assert.equal(await page.$eval('#ended', (element) => element.hidden), false);
  const blank = await page.evaluate(() => {
    const { canvas } = window.skarnfeld;
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    return pixels.every((value, i) => (i % 4 === 3 ? value === 255 : value === 0));
  });
  assert.ok(blank, 'the canvas still shows the game');
  await page.click('#restart');
  await waitForText(page, 'Version', 60000);
  await playScript(page, 'key enter\nexpect Enter number of option');
  await page.close();
});

test('without storage the game plays and says so under the canvas', async () => {
  const page = await openGame(browser, server.url, { seed: 1 }, {
    beforeLoad: (page) => page.evaluateOnNewDocument(() => {
      IDBFactory.prototype.open = () => { throw new DOMException('Storage refused', 'SecurityError'); };
    }),
  });
  await playScript(page, 'expect Version\nkey enter\nexpect Enter number of option\nline 5\nexpect The Top 10');
  assert.match(await page.$eval('#notice', (element) => element.textContent), /kept for this session/);
  // The folder is a plain one in memory: the fsyncs of the Top 10's atomic replace do not
  // try the refused storage (they would fail with a device error).
  assert.equal(await page.evaluate(() => FS.lookupPath('/game').node.mount.type === IDBFS), false);
  await page.close();
});

test('the keys the game uses reach it and are kept from the browser', async () => {
  const page = await openGame(browser, server.url, { seed: 1 });
  await playScript(page, 'expect Version\nkey enter\nexpect Enter number of option');
  await page.evaluate(() => {
    window.keptKeys = {};
    window.addEventListener('keydown', (event) => { window.keptKeys[event.key] = event.defaultPrevented; });
  });
  // Backspace edits the typed line: "9" erased, "5" shows the Top 10.
  await playScript(page, 'type 9\nkey backspace\nline 5\nexpect The Top 10');
  await playScript(page, 'key enter\nexpect Enter number of option');
  for (const key of ['F1', 'F10', 'ArrowUp', 'ArrowLeft', 'Escape', 'Tab']) await page.keyboard.press(key);
  await page.keyboard.type(' ');
  assert.deepEqual(await page.evaluate(() => window.keptKeys), {
    Backspace: true, 9: true, 5: true, Enter: true, F1: true, F10: true, ArrowUp: true, ArrowLeft: true,
    Escape: true, Tab: true, ' ': true,
  });
  await page.close();
});

test('a desktop shows no phone keys, and every button says what it does', async () => {
  const page = await openGame(browser, server.url, { seed: 1 });
  assert.equal(await page.evaluate(() => navigator.maxTouchPoints), 0);
  const buttons = await pageButtons(page);
  assert.deepEqual(buttons.filter((b) => b.shown).map((b) => b.text), ['Full screen', 'Mute']);
  assert.ok(buttons.some((b) => b.text === '\u2328'), 'the keyboard button is on the page');
  assert.equal((await turnHint(page)).shown, false);
  for (const button of buttons) {
    assert.match(button.label ?? '', /\w+ \w+/, `the label of "${button.text}"`);
    if (button.shown) assert.equal(button.name, button.label);
  }
  await page.close();
});
