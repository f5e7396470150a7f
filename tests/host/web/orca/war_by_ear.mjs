// A whole one-player war played by ear on the page, as a blind player plays it: Orca in
// Chromium on a private desktop (desktop.mjs) whose speech plays in real time, and a
// player who answers only once nothing has been said for a second and a half. NATO's war
// of tests/wars/nato.script with its second strike and Top 10 entry, and the mistakes a
// player makes: an unknown city, a city of the other side, a city picked twice, an own
// city as a target. From speech-dispatcher's log: every line the headless runner
// announces for the same keys heard whole or kept in the page's "Messages" (up to the
// second strike, whose hits follow from the time the player took), the last hit of the
// first strike heard within 5 s of its print, its totals heard whole, each refused
// answer said, and no silence over 4 s but while the missiles fly. A second run presses
// Enter as soon as the first strike's totals are printed: what the key cut short stays in
// "Messages".
// Each run's transcript, with the time of each utterance, goes to build/orca/war-N.txt.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import puppeteer from 'puppeteer-core';

import { runHeadless, sourceDir, startServer } from '../harness.mjs';
import { Desktop } from './desktop.mjs';

const results = join(sourceDir, 'build', 'orca');
const pause = (ms) => new Promise((done) => setTimeout(done, ms));
const quietBeforeAnswer = 1.5;  // seconds of silence the player waits for before a key
const hitDelay = 5;  // the longest from a hit's print to the end of its words
const longestSilence = 4;

const launchSites = ['Amsterdam', 'Anchorage', 'Ankara', 'Athens', 'Atlanta', 'Barcelona', 'Bergen', 'Birmingham',
  'Bonn', 'Boston'];
const sources = [...launchSites, 'SSBN Ohio', 'SSBN Michigan', 'SSBN Florida', 'SSBN Lafayette', 'SSBN Alabama'];
const targets = ['Moscow', 'Leningrad', 'Kiev', 'Minsk', 'Berlin', 'Warsaw', 'Prague', 'Budapest', 'Sofia',
  'Bucharest', 'Omsk', 'Tashkent', 'Baku', 'Riga', 'Odessa'];
const escaped = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

// The war as steps: [what the player waits to hear (a pattern of a message queued since
// the last step), what the player does, what the runner's script expects on the screen
// before the same keys]. `totals` marks the wait at a strike's totals.
function strike(mistakes) {
  const steps = [];
  let left = 10;
  let heard = /You have 10 launch sites left/;
  const refusal = (city) => new RegExp(`Not taken: ${city}`);
  if (mistakes) {
    steps.push([heard, { line: 'Xyzzy' }, 'Enter cities to launch from'], [refusal('Xyzzy'), { line: 'Kiev' }]);
    heard = refusal('Kiev');
  }
  for (const city of launchSites) {
    steps.push([heard, { line: city }, left === 10 && !mistakes ? 'Enter cities to launch from' : undefined]);
    heard = new RegExp(`\\b${--left} (launch sites? )?left|Target Select|Which city`);
    if (mistakes && city === 'Amsterdam') {
      // The same city again: the game says so itself and waits for a key.
      steps.push([heard, { line: city }], [/Press any key to continue/, { key: 'Return' }, 'Press any key to continue']);
    }
  }
  sources.forEach((source, k) => {
    // The first target question whole, the next ones as what changed ("Target for X ?").
    heard = new RegExp(`from ${escaped(source)} hit|Target for ${escaped(source)} \\?`);
    if (mistakes && k === 0) {
      steps.push([heard, { line: 'Paris' }, 'Target Select']);
      heard = refusal('Paris');
    }
    steps.push([heard, { line: targets[k] }, k === 0 && !mistakes ? 'Target Select' : undefined]);
  });
  // The totals wait for a key, the replay after them for another, with the help said.
  steps.push([/Total Neatral Deaths are/, { key: 'Return', totals: true }, 'Total Neatral Deaths are'],
    [/Press a key/, { key: 'Return' }, '1,010,101']);
  return steps;
}

const wholeWar = [
  [/Skarnfeld team/, { key: 'Return' }, 'Version'],
  [/Enter number of option/, { line: '1' }, 'Enter number of option'],
  ...strike(true),
  [/Proceed with second strike/, { line: 'y' }, 'Proceed with second strike ?'],
  ...strike(false),
  [/What is your name/, { line: 'Anna' }, 'What is your name ?'],
  [/The Top 10/, { key: 'Return' }, 'The Top 10'],
  [/Enter number of option/, { line: '6' }, 'Enter number of option'],
  [/Do you really want to quit/, { line: 'y' }, 'Do you really want to quit'],
];
// Up to the first strike's totals and the key that ends them.
const firstStrike = wholeWar.slice(0, wholeWar.findIndex(([, action]) => action.totals) + 1);

// The runner's script for the steps: each step's keys after what it expects on the screen.
function runnerScript(steps) {
  return steps.map(([, action, expected]) => (expected ? `expect ${expected}\n` : '') +
    (action.line !== undefined ? `line ${action.line}\n` : 'key enter\n')).join('');
}

// The runner's announcements for the steps, each line as printed, up to the first holding
// `through`, and the game time the war took (the clock at the last wait).
async function runnerLines(steps, through) {
  const out = await runHeadless(runnerScript(steps), { seed: 1 });
  const lines = [];
  for (const line of readFileSync(join(out, 'speech.txt'), 'latin1').split('\n')) {
    if (line.startsWith('  ')) lines.push(line.slice(2));
    else if (/^(line|prompt) /.test(line)) lines.push(line.slice(line.indexOf(' ') + 1));
  }
  const waits = readFileSync(join(out, 'waits.log'), 'utf8').trim().split('\n');
  const said = lines.map((text) => text.replace(/\s+/g, ' ').trim()).filter((text) => text);
  const end = through ? said.findIndex((text) => text.includes(through)) + 1 : said.length;
  return { lines: said.slice(0, end || said.length), gameTime: Number(waits.at(-1).split(' ')[0]) };
}

// A hit report as the page says it: its city, "again", its dead rounded.
const hitReport = /^(.+?) hit( again)?! .* ([\d,]+) (dead|additional deaths)!$/;
function shortHit(line) {
  const [, city, again = '', dead] = hitReport.exec(line) ?? [];
  if (!city) return null;
  const n = Number(dead.replace(/,/g, ''));
  const rounded = n < 1e3 ? n : n < 9995e2 ? `${Math.round(n / 1e3)} thousand` : `${Math.round(n / 1e5) / 10} million`;
  return `${city}${again}, ${rounded}`;
}

let server, expected;
before(async () => {
  mkdirSync(results, { recursive: true });
  server = await startServer();
  // The page's second strike follows from the time the player took at the waits before
  // it, which the runner does not take: the war is compared up to the second strike.
  expected = { whole: await runnerLines(wholeWar, 'Proceed with second strike ?'), first: await runnerLines(firstStrike) };
});
after(async () => {
  await server?.close();
});

// The page through Chromium's DevTools port: once it is there, each paragraph added to
// its "Messages" is kept with the time it was added (when the game printed it).
async function watchMessages(profile) {
  const portFile = join(profile, 'DevToolsActivePort');
  const deadline = Date.now() + 60000;
  while (!existsSync(portFile) || readFileSync(portFile, 'utf8').split('\n').length < 2) {
    if (Date.now() > deadline) throw new Error('Chromium opened no DevTools port');
    await pause(100);
  }
  const [port, path] = readFileSync(portFile, 'utf8').trim().split('\n');
  const browser = await puppeteer.connect({ browserWSEndpoint: `ws://127.0.0.1:${port}${path}`, defaultViewport: null });
  let page;
  while (!(page = (await browser.pages()).find((p) => p.url().includes('speech=1')))) {
    if (Date.now() > deadline) throw new Error('no page in Chromium');
    await pause(100);
  }
  await page.waitForSelector('#speech-messages', { timeout: 60000 });
  await page.evaluate(() => {
    const log = document.getElementById('speech-messages');
    window.messagesAt = [...log.children].map((p) => [p.textContent, Date.now() / 1000]);
    new MutationObserver((changes) => {
      for (const change of changes) {
        for (const p of change.addedNodes) window.messagesAt.push([p.textContent, Date.now() / 1000]);
      }
    }).observe(log, { childList: true });
  });
  return {
    // [text, seconds since the epoch] of each message.
    read: () => page.evaluate(() => window.messagesAt),
    close: () => browser.disconnect(),
  };
}

// Plays `steps` by ear. What the player waits for and never hears (within two minutes
// of the key before) is looked up in "Messages", as a player walks them back, and is
// a failure.
async function play(desktop, page, steps, { hurryTotals }) {
  const unsaid = [];
  let from = desktop.messages().length;
  for (const [heard, action] of steps) {
    try {
      await desktop.waitToHear((text) => heard.test(text), String(heard), from, 120);
    } catch (error) {
      if (!(await page.read()).some(([text]) => heard.test(text))) throw error;
      unsaid.push(`${heard} never said, only in "Messages"`);
    }
    if (!(action.totals && hurryTotals)) {
      // Nothing said for a second and a half, and nothing left to say.
      await waitForQuiet(desktop, quietBeforeAnswer, 300);
    }
    from = desktop.messages().length;
    if (action.line !== undefined) {
      desktop.type(action.line);
      desktop.key('Return');
    } else desktop.key(action.key);
  }
  return unsaid;
}

async function waitForQuiet(desktop, seconds, deadline) {
  const until = Date.now() + deadline * 1000;
  for (;;) {
    const said = desktop.utterances();
    const last = said.at(-1);
    const queued = desktop.messages();
    const handed = last && queued.length && said.some((u) => u.text === queued.at(-1));
    if (last && last.end !== null && handed && Date.now() / 1000 - last.end >= seconds) return;
    if (Date.now() > until) throw new Error(`no ${seconds} s of quiet within ${deadline} s`);
    await pause(100);
  }
}

// Whether `words` were heard whole: in an utterance the voice finished.
const heardWhole = (said, words) => said.some((u) => u.whole && u.text.includes(words));

function checkWar(said, messages, { lines }, { hurried }) {
  const failures = [];
  const kept = messages.map(([text]) => text.replace(/\s+/g, ' '));
  // Every line heard whole (a hit report in its short form) or kept in "Messages".
  const missing = lines.filter((line) => !heardWhole(said, shortHit(line) ?? line) &&
    !kept.some((text) => text.includes(line)));
  if (missing.length) failures.push(`neither heard whole nor in "Messages": ${JSON.stringify(missing)}`);
  // Each strike's last hit heard within `hitDelay` of its print.
  const strikes = [];
  lines.forEach((line, k) => {
    if (shortHit(line) && !shortHit(lines[k - 1] ?? '')) strikes.push([]);
    if (shortHit(line)) strikes.at(-1).push(line);
  });
  const delays = strikes.map((hits) => {
    const words = shortHit(hits.at(-1));
    const printed = messages.filter(([text]) => text.replace(/\s+/g, ' ').includes(hits.at(-1)))
      .map(([, when]) => when).at(-1);
    const ended = said.find((u) => u.whole && u.text.includes(words) && u.end >= printed)?.end;
    return { words, delay: printed && ended ? ended - printed : null };
  });
  for (const { words, delay } of hurried ? delays.slice(0, -1) : delays) {
    if (delay === null || delay > hitDelay) {
      failures.push(`the last hit "${words}" heard ${delay === null ? 'never' : `${delay.toFixed(1)} s after its print`}`);
    }
  }
  if (!hurried) {
    const totals = lines.filter((line) => line.startsWith('Total '));
    const cut = totals.filter((line) => !heardWhole(said, line));
    if (cut.length) failures.push(`totals not heard whole: ${JSON.stringify(cut)}`);
  }
  return { failures, delays };
}

// The silences between utterances longer than `longestSilence`: [seconds, said before,
// said after]; but for those before a hit report, while the missiles fly and the game
// prints nothing.
const saysHit = (text) => /^[A-Z][A-Za-z .-]*( again)?, \d/.test(text);
function silences(said) {
  const gaps = [];
  for (let k = 1; k < said.length; ++k) {
    if (saysHit(said[k].text)) continue;
    const gap = said[k].start - (said[k - 1].end ?? said[k - 1].start);
    if (gap > longestSilence) gaps.push([gap, said[k - 1].text.slice(-60), said[k].text.slice(0, 60)]);
  }
  return gaps;
}

const runs = [
  { name: 'a whole war, listening to everything', steps: () => wholeWar, lines: () => expected.whole, hurried: false },
  { name: 'Enter at the first strike\'s totals at once', steps: () => firstStrike, lines: () => expected.first,
    hurried: true },
];

runs.forEach(({ name, steps, lines, hurried }, k) => {
  test(`war by ear ${k + 1}: ${name}`, { timeout: 45 * 60 * 1000 }, async () => {
    const work = join(results, `war-${k + 1}`);
    const desktop = new Desktop(join(work, 'desktop'));
    const profile = join(desktop.work, 'profile');
    let said = null;
    let start = 0;
    let messages = [];
    let unsaid = [];
    try {
      await desktop.startDesktop();
      await desktop.startOrca();
      start = desktop.utterances().length;
      const began = Date.now() / 1000;
      desktop.startChromium(`${server.url}?speech=1&seed=1`, profile, { debugging: true });
      const page = await watchMessages(profile);
      try {
        unsaid = await play(desktop, page, steps(), { hurryTotals: hurried });
        // What follows the last key, up to the runner's last line: the goodbye, or the
        // replay the key started.
        const last = lines().lines.at(-1);
        const deadline = Date.now() + 300000;
        while (!(messages = await page.read()).some(([text]) => text.replace(/\s+/g, ' ').includes(last))) {
          assert.ok(Date.now() < deadline, `"${last}" never in "Messages"`);
          await pause(200);
        }
        await waitForQuiet(desktop, quietBeforeAnswer, 300);
        messages = await page.read();
      } finally {
        page.close();
      }
      const took = Date.now() / 1000 - began;
      said = desktop.utterances().slice(start);
      const { failures, delays } = checkWar(said, messages, lines(), { hurried });
      failures.push(...unsaid);
      if (!hurried) {
        for (const city of ['Xyzzy', 'Kiev', 'Paris']) {
          if (!heardWhole(said, `Not taken: ${city}`)) failures.push(`the refusal of ${city} not heard whole`);
        }
        if (!heardWhole(said, 'Amsterdam already picked')) failures.push('"Amsterdam already picked." not heard whole');
        for (const [gap, before, next] of silences(said)) {
          failures.push(`${gap.toFixed(1)} s of silence between "${before}" and "${next}"`);
        }
      }
      console.log(`${name}: ${took.toFixed(0)} s by ear, the runner's game time ${lines().gameTime.toFixed(0)} s` +
        ` (${(took / lines().gameTime).toFixed(1)} times); ` +
        delays.map(({ words, delay }) => `last hit "${words}" heard ${delay === null ? 'never' : `after ${delay.toFixed(1)} s`}`)
          .join('; '));
      assert.deepEqual(failures, [], `${name}:\n${failures.join('\n')}`);
    } finally {
      said ??= desktop.utterances().slice(start);
      await desktop.stop();
      const first = said[0]?.start ?? 0;
      writeFileSync(join(results, `war-${k + 1}.txt`), said.map((u) =>
        `${(u.start - first).toFixed(1)}-${u.end === null ? '?' : (u.end - first).toFixed(1)} ` +
        `${u.whole ? 'whole' : 'CUT  '} ${u.text}\n`).join(''));
      if (existsSync(desktop.speechLog)) writeFileSync(join(work, 'speech-dispatcher.log'), readFileSync(desktop.speechLog));
    }
  });
});
