// The page's speech option in headless Chromium: with ?speech=1 the live region receives
// the menu, a refusal, the hit reports and the totals in order, the accessibility tree
// holds the text mirror of the screen, and the option is remembered when set in the page.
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
// trimming of old ones: [kind, text].
function listenToLiveRegion(page) {
  return page.evaluateOnNewDocument(() => {
    window.heard = [];
    document.addEventListener('DOMContentLoaded', () => {
      new MutationObserver((changes) => {
        for (const change of changes) {
          for (const node of change.addedNodes) window.heard.push([node.dataset.kind, node.textContent]);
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

test('the live region hears a war and the mirror holds the screen', { timeout: 80000 }, async () => {
  const page = await openGame(browser, server.url, { seed: 1, mouse: 0, speech: 1 },
    { beforeLoad: listenToLiveRegion });
  await waitForText(page, 'Version');
  await page.evaluate(() => window.skarnfeld.key('Enter'));
  await waitToHear(page, 'Enter number of option');
  await enter(page, '1');
  await waitToHear(page, 'You have 10 launch sites left to choose.');
  await enter(page, LAUNCH[0]);
  await waitToHear(page, 'You have 9 launch sites');
  await enter(page, LAUNCH[0]);  // again: refused
  await waitToHear(page, 'Amsterdam already picked.');
  await page.evaluate(() => window.skarnfeld.key('Enter'));
  await waitToHear(page, 'You have 9 launch sites', 2);
  for (let k = 1; k < LAUNCH.length; ++k) {
    await enter(page, LAUNCH[k]);
    if (k + 1 < LAUNCH.length) await waitToHear(page, `You have ${LAUNCH.length - k - 1} launch site`);
  }
  for (let k = 0; k < TARGETS.length; ++k) {
    await waitToHear(page, 'Which city should the missiles launched from', k + 1);
    await enter(page, TARGETS[k]);
  }
  await waitToHear(page, 'Total Neatral Deaths are', 1, 70000);

  const texts = (await heard(page)).map(([, text]) => text);
  const at = (wanted) => texts.findIndex((text) => text.includes(wanted));
  const order = ['Main Menu', '6. Quit', 'Enter number of option', 'Amsterdam already picked.',
    'Contact at T +', 'Total  NATO  Deaths  are', 'Total   WTO  Deaths  are',
    'Total Neatral Deaths are'];
  for (let k = 1; k < order.length; ++k) {
    assert.ok(at(order[k - 1]) >= 0 && at(order[k - 1]) < at(order[k]),
      `"${order[k - 1]}" is announced before "${order[k]}":\n${texts.join('\n')}`);
  }
  const hits = texts.filter((text) => /hit(!| again!) +Contact at T \+/.test(text));
  assert.equal(hits.length, 30, 'every missile\'s hit is reported once');
  assert.ok(texts.indexOf(hits.at(-1)) < at('Total  NATO  Deaths  are'), 'the hits come before the totals');
  const lists = (await heard(page)).filter(([kind]) => kind === 'list');
  assert.ok(lists.some(([, text]) => text.includes('Amsterdam') && text.includes('Washington')),
    'the launch cities are announced as one list');

  // The mirror follows the screen at the next frame.
  await page.waitForFunction(() => document.getElementById('speech-mirror').textContent
    .includes('Total Neatral Deaths are'), { timeout: 5000 });
  const tree = await page.accessibility.snapshot();
  const mirror = findNode(tree, (node) => node.name === 'Text on the screen');
  assert.ok(mirror, 'the text mirror is in the accessibility tree');
  const mirrored = names(mirror);
  assert.ok(mirrored.some((name) => name.includes('Total NATO Deaths are')),
    `the mirror shows the totals on the screen: ${JSON.stringify(mirrored)}`);
  assert.ok(findNode(tree, (node) => ['img', 'image'].includes(node.role) &&
    node.name === "The game's screen"), 'the canvas is an image with its label');
  assert.ok(findNode(tree, (node) => node.live === 'polite' &&
    names(node).some((name) => name.includes('Total Neatral Deaths are'))),
    'the announcements are in a polite live region');
});

test('the option is off without ?speech=1 and remembered once set', { timeout: 30000 }, async () => {
  const page = await openGame(browser, server.url, { seed: 1 }, { beforeLoad: listenToLiveRegion });
  await waitForText(page, 'Version');
  await page.evaluate(() => window.skarnfeld.key('Enter'));
  await waitForText(page, 'Enter number of option');
  assert.deepEqual(await heard(page), [], 'nothing is announced while the option is off');
  await page.click('#speech-on');
  await page.reload();
  await page.waitForFunction(() => window.skarnfeld?.state === 'running');
  await waitForText(page, 'Version');
  await page.evaluate(() => window.skarnfeld.key('Enter'));
  await waitToHear(page, 'Enter number of option');
  assert.equal(await page.$eval('#speech-on', (box) => box.checked), true);
  await page.close();
});
