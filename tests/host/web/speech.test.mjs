// The page's speech option in headless Chromium: with ?speech=1 the live region receives
// the menu, the refusals, each slot's change, the countdown's seconds, the hit reports short
// with their sides, the totals and then the help, and the replay's end in order, the messages
// every line whole and Ctrl+Up says them again, what the game prints
// before a wait in one update with the question before its list and no typed keys, the accessibility
// tree holds the text mirror of the screen and the game as an application, the focus
// starts on the game and the page's controls keep it, and the option is remembered.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchBrowser, openGame, startServer, waitForText } from './harness.mjs';

// European launch sites, targets near them and, for the submarines in the Atlantic,
// neutral cities in South America keep the flight short.
const LAUNCH = ['Amsterdam', 'Athens', 'Barcelona', 'Bergen', 'Birmingham', 'Bonn', 'Brussels',
  'Cardiff', 'Copenhagen', 'Frankfurt'];
const TARGETS = ['Berlin', 'Warsaw', 'Prague', 'Budapest', 'Leipzig', 'Dresden', 'Krakow',
  'Kosice', 'Sofia', 'Bucharest', 'Lima', 'Santiago', 'Lima', 'Rio de Janeiro', 'Sao Paulo'];

let server, browser;
before(async () => {
  server = await startServer();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

// Every announcement the live region receives, in order, kept beside the page's own
// trimming of old ones: heard holds [kind, text], updates the announcements of each
// element added to the region, updateStates the page's state when each came.
function listenToLiveRegion(page) {
  return page.evaluateOnNewDocument(() => {
    window.heard = [];
    window.updates = [];
    window.updateStates = [];
    document.addEventListener('DOMContentLoaded', () => {
      new MutationObserver((changes) => {
        for (const change of changes) {
          for (const node of change.addedNodes) {
            // A message said again by the history keys is a paragraph of its own.
            const parts = node.children.length
              ? [...node.children].map((part) => [part.dataset.kind, part.textContent])
              : [['again', node.textContent]];
            window.updates.push(parts);
            window.updateStates.push(window.skarnfeld.state);
            window.heard.push(...parts);
          }
        }
      }).observe(document.getElementById('speech-live'), { childList: true });
    });
  });
}

const heard = (page) => page.evaluate(() => window.heard);

async function waitToHear(page, wanted, count = 1, timeout = 60000) {
  try {
    await page.waitForFunction((text, n) => window.heard.filter(([, t]) => t.includes(text)).length >= n,
      { timeout, polling: 50 }, wanted, count);
  } catch (error) {
    throw new Error(`"${wanted}" (${count}) was not announced; heard:\n${(await heard(page)).join('\n')}`);
  }
}

async function enter(page, text) {
  await page.evaluate((t) => {
    window.skarnfeld.type(t);
    window.skarnfeld.key('Enter');
  }, text);
}

function names(tree, found = []) {
  if (tree.name) found.push(tree.name.replace(/\s+/g, ' '));
  for (const child of tree.children ?? []) names(child, found);
  return found;
}

function findNode(tree, predicate) {
  if (predicate(tree)) return tree;
  for (const child of tree.children ?? []) {
    const node = findNode(child, predicate);
    if (node) return node;
  }
  return null;
}

test('the live region hears a war and the mirror holds the screen', { timeout: 300000 }, async () => {
  const page = await openGame(browser, server.url, { seed: 1, mouse: 0, speech: 1 },
    { beforeLoad: listenToLiveRegion });
  await waitForText(page, 'Version');
  await page.evaluate(() => window.skarnfeld.key('Enter'));
  await waitToHear(page, 'Enter number of option');
  await enter(page, '1');
  await waitToHear(page, 'You have 10 launch sites left to choose.');
  // At a typed line's wait, where Ctrl ends nothing, Ctrl+Up says the newest message
  // again, then the one before it (the cities), and Ctrl+Down the newest again.
  await page.focus('#screen');
  for (const [key, wanted, count] of [['ArrowUp', 'You have 10 launch sites', 2],
    ['ArrowUp', 'Vancouver. Washington.', 2], ['ArrowDown', 'You have 10 launch sites', 3]]) {
    await page.keyboard.down('Control');
    await page.keyboard.press(key);
    await page.keyboard.up('Control');
    await waitToHear(page, wanted, count);
  }
  // An answer the game does not take, and asks again without a word.
  await enter(page, 'Xyzzy');
  await waitToHear(page, 'Not taken: Xyzzy, not in the list.');
  // After an accepted slot only what changed; after a message screen the slot whole.
  await enter(page, LAUNCH[0]);
  await waitToHear(page, '9 left.');
  await enter(page, LAUNCH[0]);  // again: refused
  await waitToHear(page, 'Amsterdam already picked.');
  await page.evaluate(() => window.skarnfeld.key('Enter'));
  await waitToHear(page, 'You have 9 launch sites');
  for (let k = 1; k < LAUNCH.length; ++k) {
    await enter(page, LAUNCH[k]);
    if (k + 1 < LAUNCH.length) await waitToHear(page, `${LAUNCH.length - k - 1} left.`);
  }
  await waitToHear(page, 'Which city should the missiles launched from Amsterdam hit ?');
  for (let k = 0; k < TARGETS.length; ++k) {
    if (k) await waitToHear(page, 'Target for ', k);
    await enter(page, TARGETS[k]);
  }
  await waitToHear(page, 'Total Neatral Deaths are', 1, 240000);
  await waitToHear(page, 'Press a key, or tap, to go on.');
  assert.equal(await page.$eval('#help-line', (line) => line.getAttribute('aria-live')), 'off',
    'the help line does not say the help again');

  const texts = (await heard(page)).map(([, text]) => text);
  const at = (wanted) => texts.findIndex((text) => text.includes(wanted));
  const order = ['Main Menu', '6. Quit', 'Enter number of option', 'Not taken: Xyzzy',
    'Amsterdam already picked.', 'IGNITION !', 'Total  NATO  Deaths  are',
    'Total   WTO  Deaths  are', 'Total Neatral Deaths are'];
  for (let k = 1; k < order.length; ++k) {
    assert.ok(at(order[k - 1]) >= 0 && at(order[k - 1]) < at(order[k]),
      `"${order[k - 1]}" is announced before "${order[k]}":\n${texts.join('\n')}`);
  }
  // The hits are said short, the city, "again" and the dead rounded; the messages keep
  // each line whole, and a slot of the launch screen leaves out the heading said before.
  assert.deepEqual(texts.filter((text) => text.startsWith('Not taken')), ['Not taken: Xyzzy, not in the list.'],
    'only the refused answer is said to be refused, not the last target before the countdown');
  const hits = texts.filter((text) => /^[A-Z][A-Za-z .-]*( again)?, \d+( thousand|(\.\d)? million)?\.$/.test(text));
  assert.deepEqual(hits.filter((text) => !/^(NATO|WTO|Neutral) /.test(text)), [],
    'every hit names its city\'s side');
  assert.ok(hits.some((text) => text.startsWith('WTO Berlin')) && hits.some((text) => text.startsWith('Neutral Lima')),
    `the side is the city's own:\n${hits.join('\n')}`);
  assert.equal(hits.length, 30, `every missile's hit is reported once, short:\n${texts.join('\n')}`);
  assert.ok(at('IGNITION !') < texts.indexOf(hits[0]) && texts.indexOf(hits.at(-1)) < at('Total  NATO  Deaths  are'),
    'the hits come after the ignition and before the totals');
  const messages = await page.$$eval('#speech-messages p', (lines) => lines.map((line) => line.textContent));
  const fullHits = messages.filter((text) => /hit(!| again!) +Contact at T \+/.test(text));
  assert.equal(fullHits.length, 30, 'the messages keep every hit report whole');
  assert.deepEqual(fullHits.map((text) => text.replace(/ +hit.*/, '')),
    hits.map((text) => text.replace(/^\S+ /, '').replace(/( again)?, .*/, '')), 'in the order of the short ones');
  // The countdown's seconds are said between the last target and the ignition.
  const counted = Array.from({ length: 11 }, (_, k) => `${10 - k}.`);
  assert.deepEqual(texts.slice(at('IGNITION !') - 11, at('IGNITION !')), counted,
    `the countdown is said:\n${texts.join('\n')}`);
  assert.equal(texts.filter((text) => text.startsWith('Target for ')).length, TARGETS.length - 1,
    'each target slot after the first is said short');
  assert.equal(texts.filter((text) => text.startsWith('NATO, Enter cities to launch from')).length, 2,
    'the launch screen\'s heading is said at its first slot and after "already picked", not at each slot');
  assert.equal(messages.filter((text) => text.startsWith('NATO, Enter cities to launch from')).length, 11,
    'and kept in the messages for each time it was printed');

  const lists = (await heard(page)).filter(([kind]) => kind === 'list');
  assert.ok(lists.some(([, text]) => text.includes('Amsterdam') && text.includes('Washington')),
    'the launch cities are announced as one list');
  // The screen reader echoes typed keys itself; the region says what the game printed,
  // a stop after each line, each wait's lines in one update with its question before its list.
  assert.deepEqual((await heard(page)).filter(([kind]) => kind === 'typed' || kind === 'erased'), []);
  const updates = await page.evaluate(() => window.updates);
  const menu = updates.find((parts) => parts.some(([, text]) => text === 'Main Menu.'));
  assert.deepEqual(menu?.slice(-3), [['line', '5. See Top 10.'], ['line', '6. Quit.'],
    ['prompt', 'Enter number of option.']], `the menu is one update: ${JSON.stringify(menu)}`);
  const launch = updates.find((parts) => parts.some(([kind]) => kind === 'list'));
  assert.deepEqual(launch?.map(([kind]) => kind), ['line', 'line', 'line', 'list'],
    `the launch screen is one update, its question before its list: ${JSON.stringify(launch)}`);
  // The help for the key that ends the totals is queued behind them, in their update.
  const totals = updates.find((parts) => parts.some(([, text]) => text.startsWith('Total Neatral')));
  assert.deepEqual(totals?.slice(-2).map(([kind, text]) => [kind, text.slice(0, 13)]),
    [['line', 'Total Neatral'], ['key help', 'Press a key, ']], `the totals' update: ${JSON.stringify(totals)}`);

  // The mirror follows the screen at the next frame.
  await page.waitForFunction(() => document.getElementById('speech-mirror').textContent
    .includes('Total Neatral Deaths are'), { timeout: 30000 });
  const tree = await page.accessibility.snapshot();
  const mirror = findNode(tree, (node) => node.name === 'Text on the screen');
  assert.ok(mirror, 'the text mirror is in the accessibility tree');
  const mirrored = names(mirror);
  assert.ok(mirrored.some((name) => name.includes('Total NATO Deaths are')),
    `the mirror shows the totals on the screen: ${JSON.stringify(mirrored)}`);
  // The first update says how to play by ear, then the title and the help of its wait.
  assert.deepEqual(updates[0].map(([kind, text]) => [kind, text.slice(0, 31)]),
    [['help', 'Type your answers and press Ent'], ['line', 'Version 1.00D.'],
     ['line', 'Vorhaxa: Skarnfeld by the Skarn'], ['key help', 'Press a key, or tap, to go on.']],
    `the first update: ${JSON.stringify(updates[0])}`);
  assert.match(updates[0][0][1], /Shift\+Tab goes to it and to the page's other controls\.$/);
  // The game and its controls are one application; in it the canvas is an application of
  // its own, so that a screen reader leaves its keys alone.
  const whole = await page.accessibility.snapshot({ interestingOnly: false });
  const application = findNode(whole, (node) => node.role === 'application' && node.name === 'The game and its controls');
  const game = findNode(application ?? {}, (node) => node.role === 'application' && node.name === 'The game');
  assert.ok(game, 'the canvas is an application with its label, in the application of the page');
  assert.ok(findNode(application, (node) => node.name === "Announce the game's text to screen readers"),
    'the controls are in the application');
  assert.ok(findNode(tree, (node) => node.live === 'polite' &&
    names(node).some((name) => name.includes('Total Neatral Deaths are'))),
    'the announcements are in a polite live region');
  assert.ok(findNode(whole, (node) => node.role === 'log' && node.name === 'Messages'),
    'the messages are a log in the accessibility tree');

  // The key ends the totals; the instant replay is said to end at its last wait.
  await page.evaluate(() => window.skarnfeld.key('Enter'));
  await waitToHear(page, 'Replay ended.', 1, 60000);
  const replayed = (await heard(page)).map(([, text]) => text);
  assert.ok(replayed.indexOf('1,010,101.') < replayed.indexOf('Replay ended.'),
    `the replay ends after its town:\n${replayed.slice(-6).join('\n')}`);
});

test('the game has the focus, Shift+Tab reaches the controls, and a check box used from the keyboard keeps it',
  { timeout: 120000 }, async () => {
    const page = await openGame(browser, server.url, { seed: 1, speech: 1 });
    const focused = () => page.evaluate(() => document.activeElement.id);
    assert.equal(await focused(), 'screen', 'the game has the focus');
    assert.equal(await page.$eval('.phone-field', (field) => field.getClientRects().length), 0,
      'a desktop has no phone keyboard field to land on');
    const description = async () => {
      const tree = await page.accessibility.snapshot({ interestingOnly: false });
      return findNode(tree, (node) => node.role === 'application' && node.name === 'The game')?.description ?? '';
    };
    assert.equal(await description(), '', 'at load the live region, not the game, says how to play by ear');
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    assert.equal(await focused(), 'speech-on', 'Shift+Tab goes to the first control');
    assert.match(await description(), /^Type your answers and press Enter.*Shift\+Tab goes to it/,
      'once left, the game says how to play by ear when the focus comes back');
    await page.keyboard.press('Space');
    assert.equal(await focused(), 'speech-on', 'the check box keeps the focus');
    assert.equal(await page.$eval('#speech-on', (box) => box.checked), false);
    await page.keyboard.press('Space');
    await page.keyboard.press('Tab');
    assert.equal(await focused(), 'help-on');
    await page.keyboard.press('Space');
    assert.equal(await focused(), 'help-on', 'the help box keeps the focus');
    // Clicked, a control gives the keys back to the game.
    await page.click('#help-on');
    assert.equal(await focused(), 'screen');
    await page.click('#mute');
    assert.equal(await focused(), 'screen');
    await page.focus('#mute');
    await page.keyboard.press('Enter');
    assert.equal(await focused(), 'mute', 'the mute button keeps the focus when pressed from the keyboard');
    await page.evaluate(() => localStorage.clear());
    await page.close();
  });

test('a page slow to load says nothing before it is ready, then how to play and the title at once',
  { timeout: 120000 }, async () => {
    // An image held back for three seconds holds the page's load event back, while the
    // game starts and prints its title; a context of its own, so that no service worker
    // of an earlier page fetches the image.
    const context = await browser.createBrowserContext();
    const holdTheLoad = async (page) => {
      await listenToLiveRegion(page);
      await page.setRequestInterception(true);
      page.on('request', (request) => {
        if (!request.url().endsWith('/held.png')) return request.continue();
        setTimeout(() => request.respond({ status: 404, body: '' }), 3000);
      });
      await page.evaluateOnNewDocument(() => document.addEventListener('DOMContentLoaded', () => {
        const image = new Image();
        image.src = '/held.png';
        document.body.append(image);
      }));
    };
    const page = await openGame(browser, server.url, { seed: 1, speech: 1 },
      { beforeLoad: holdTheLoad, page: await context.newPage() });
    await waitToHear(page, 'Vorhaxa: Skarnfeld by the Skarnfeld team');
    const { updates, updateStates } = await page.evaluate(() => ({
      updates: window.updates, updateStates: window.updateStates }));
    assert.deepEqual(updateStates, ['running'], 'nothing went out while the page loaded');
    assert.deepEqual(updates[0].map(([kind]) => kind), ['help', 'line', 'line', 'key help']);
    await context.close();
  });

test('the option is off without ?speech=1 and remembered once set', { timeout: 120000 }, async () => {
  const page = await openGame(browser, server.url, { seed: 1 }, { beforeLoad: listenToLiveRegion });
  await waitForText(page, 'Version');
  await page.evaluate(() => window.skarnfeld.key('Enter'));
  await waitForText(page, 'Enter number of option');
  await waitToHear(page, 'Type your answers and press Enter');
  assert.deepEqual((await heard(page)).map(([kind]) => kind), ['help'],
    'while the option is off only how to play by ear is announced');
  assert.equal(await page.$eval('#help-line', (line) => line.getAttribute('aria-live')), 'polite',
    'and the help line says the help');
  await page.click('#speech-on');
  await page.reload();
  await page.waitForFunction(() => window.skarnfeld?.state === 'running');
  await waitForText(page, 'Version');
  await page.evaluate(() => window.skarnfeld.key('Enter'));
  await waitToHear(page, 'Enter number of option');
  assert.equal(await page.$eval('#speech-on', (box) => box.checked), true);
  await page.close();
});
