// A whole one-player war in the browser with a mouse, the first strike planned by clicks
// and the second by typed names, scored into the Top 10, which is still there after a reload. Every screen that
// the script and the seed decide is compared pixel for pixel with the headless runner's.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import {
  launchBrowser, openGame, playScript, runHeadless, screenText, startServer, waitForText,
} from './harness.mjs';
import { launchClicks, targetClicks, typedNames as lines } from './plans.mjs';

// A hit's time of contact is read from the real clock from a start rounded to the
// second, so it may differ from the runner's by a second; the shots ignore it.
const contactTime = 'T \\+ \\d+:\\d\\d';
// A strike's trails are drawn in steps that the speed calibration sets from the clock
// polls a machine manages in 0.75 s, so the map after a flight differs in its dots; the
// shots after a flight compare the text.

const launchSites = ['Amsterdam', 'Anchorage', 'Ankara', 'Athens', 'Atlanta', 'Barcelona', 'Bergen',
  'Birmingham', 'Bonn', 'Boston'];
const targets = ['Moscow', 'Leningrad', 'Kiev', 'Minsk', 'Berlin', 'Warsaw', 'Prague', 'Budapest', 'Sofia',
  'Bucharest', 'Omsk', 'Tashkent', 'Baku', 'Riga', 'Odessa'];

// Up to the second strike's countdown everything follows from the script and the seed.
// The ignition's flicker draws random dots for as long as four seconds of the clock
// allow, so from the first countdown on the computer's second plan depends on the
// machine's speed: the shots stop before that plan shows.
const untilSecondStrike = `
expect Version
shot welcome
key enter
expect Enter number of option
shot menu
line 1
expect Enter cities to launch from
shot launch_first
${launchClicks}
expect Target Select
shot target_first
${targetClicks}
expect Total Neatral Deaths are
shot totals_first
key enter
after 30
key enter
expect Proceed with second strike ?
shot proceed
line y
expect Enter cities to launch from
shot launch_second
${lines(launchSites)}
expect Target Select
shot target_second
${lines(targets)}
`;

const rest = `
expect Total Neatral Deaths are
key enter
after 30
key enter
expect What is your name ?
line Anna
expect The Top 10
`;

let server, browser, shots;
before(async () => {
  [server, browser, shots] = await Promise.all([startServer(), launchBrowser(),
    runHeadless(untilSecondStrike + rest, { seed: 1, mouse: true })]);
});
after(async () => {
  await browser?.close();
  await server?.close();
});

test('a war planned by clicks and by typing, its score in the Top 10 and the Top 10 after a reload', async () => {
  const page = await openGame(browser, server.url, { seed: 1 });
  await playScript(page, untilSecondStrike, { shots, ignore: contactTime, textOnly: ['totals_first'] });
  await playScript(page, rest);
  const scored = (await screenText(page)).match(/Anna\s+(\d+)/);
  assert.ok(scored, `Anna is not in the Top 10:\n${await screenText(page)}`);
  assert.deepEqual(page.consoleErrors, []);

  await page.reload();
  await page.waitForFunction(() => window.skarnfeld?.state === 'running');
  await playScript(page, 'expect Version\nkey enter\nexpect Enter number of option\nline 5\nexpect The Top 10');
  assert.match(await screenText(page), new RegExp(`Anna\\s+${scored[1]}\\b`));
});
