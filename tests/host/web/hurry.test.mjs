// Hurrying a strike on the page: Tab held on the canvas, or the phone's Hurry button held,
// runs the game's clock four times as fast. The strike shows every line, contact times
// and all, in the same order as unhurried and ends with the same totals as the headless
// runner's, in well under half the time it takes unhurried.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchBrowser, openGame, playScript, runHeadless, startServer, waitForText } from './harness.mjs';
import { launchClicks, targetClicks } from './plans.mjs';

const contactTime = 'T \\+ \\d+:\\d\\d';
const planned = `
expect Version
key enter
expect Enter number of option
line 1
expect Enter cities to launch from
${launchClicks}
expect Target Select
${targetClicks}
`;
const totals = 'expect Total Neatral Deaths are\nshot totals';

let server, browser, shots;
before(async () => {
  [server, browser, shots] = await Promise.all([startServer(), launchBrowser(),
    runHeadless(planned + totals, { seed: 1, mouse: true })]);
});
after(async () => {
  await browser?.close();
  await server?.close();
});

// Plans the first strike, then times it from its countdown to the totals and notes the
// rows it shows, with Tab held on the canvas all along when `hurried`; checks the totals
// against the runner's.
async function fightStrike(hurried) {
  const page = await openGame(browser, server.url, { seed: 1 });
  await playScript(page, planned);
  // Every report and total the strike prints, in the order they first appear (the
  // reports scroll, so each is known by its words, not its row).
  await page.evaluate(() => {
    window.rowsSeen = [];
    window.skarnfeld.addEventListener('frame', () => {
      for (const row of window.skarnfeld.screenText().split('\n')) {
        const line = row.trim();
        if (/Contact at|Total/.test(line) && !window.rowsSeen.includes(line)) window.rowsSeen.push(line);
      }
    });
  });
  const started = Date.now();
  if (hurried) {
    await page.keyboard.down('Tab');
    assert.equal(await page.evaluate(() => window.skarnfeld.hurried), true);
  }
  await waitForText(page, 'Total Neatral Deaths are', 300000);
  const seconds = (Date.now() - started) / 1000;
  if (hurried) await page.keyboard.up('Tab');
  // The screen's text can be ahead of the frames shown: the rows are whole once a frame
  // has shown the totals.
  await page.waitForFunction(() => window.rowsSeen.some((row) => row.startsWith('Total Neatral')));
  const rows = await page.evaluate(() => window.rowsSeen);
  await playScript(page, 'shot totals', { shots, ignore: contactTime, textOnly: ['totals'] });
  assert.equal(await page.evaluate(() => window.skarnfeld.hurried), false);
  assert.deepEqual(page.consoleErrors, []);
  await page.close();
  return { seconds, rows };
}

test('Tab held through a strike shows the same lines and brings its totals in well under half the time', async () => {
  const hurried = await fightStrike(true);
  const unhurried = await fightStrike(false);
  console.log(`countdown to totals: ${hurried.seconds.toFixed(1)} s hurried, ${unhurried.seconds.toFixed(1)} s unhurried`);
  assert.ok(hurried.seconds < 0.45 * unhurried.seconds, `${hurried.seconds} s hurried against ${unhurried.seconds} s`);
  assert.ok(unhurried.rows.filter((row) => /Contact at T \+ \d+:\d\d/.test(row)).length >= 9,
    `the reports are among the rows: ${unhurried.rows.join('; ')}`);
  assert.deepEqual(hurried.rows, unhurried.rows);
});

test('Tab hurries only while held on the canvas; Shift+Tab and losing the focus end it', async () => {
  const page = await openGame(browser, server.url, { seed: 1 });
  const state = () => page.evaluate(() => ({
    hurried: window.skarnfeld.hurried, onCanvas: document.activeElement === window.skarnfeld.canvas,
  }));
  await page.keyboard.down('Tab');
  assert.deepEqual(await state(), { hurried: true, onCanvas: true });
  await page.keyboard.up('Tab');
  assert.deepEqual(await state(), { hurried: false, onCanvas: true });
  // Held, then the focus goes elsewhere: the hurry ends with it.
  await page.keyboard.down('Tab');
  await page.evaluate(() => document.getElementById('fullscreen').focus());
  assert.deepEqual(await state(), { hurried: false, onCanvas: false });
  await page.keyboard.up('Tab');
  // Shift+Tab leaves the canvas for the page's controls.
  await page.evaluate(() => window.skarnfeld.canvas.focus());
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  assert.deepEqual(await state(), { hurried: false, onCanvas: false });
  // Off the canvas Tab moves the focus and hurries nothing.
  await page.keyboard.down('Tab');
  assert.equal((await state()).hurried, false);
  await page.keyboard.up('Tab');
  await page.close();
});

test('a touch screen shows a Hurry button that hurries while it is held', async () => {
  const page = await browser.newPage();
  await page.emulate({ userAgent: 'Mozilla/5.0 (Linux; Android 13; Phone) Mobile',
    viewport: { width: 640, height: 360, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true } });
  await openGame(browser, server.url, { seed: 1 }, { page });
  const button = await page.$('button[aria-label="Hold to hurry the strike"]');
  assert.ok(button, 'the Hurry button is on the page');
  const box = await button.boundingBox();
  assert.ok(box && box.width > 0, 'the Hurry button shows');
  assert.equal(await button.evaluate((element) => element.textContent), 'Hurry');
  await page.touchscreen.touchStart(box.x + box.width / 2, box.y + box.height / 2);
  assert.equal(await page.evaluate(() => window.skarnfeld.hurried), true);
  await page.touchscreen.touchEnd();
  assert.equal(await page.evaluate(() => window.skarnfeld.hurried), false);
  await page.close();
});
