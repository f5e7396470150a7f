// The page played by ear with a real screen reader: Orca in Chromium on a private desktop
// (desktop.mjs), keys typed through the X server, and what reached speech-dispatcher
// compared with what the headless runner announces for the same keys. Three runs, each
// with a fresh Orca and browser, must say the same: the title once, the menu, the Top 10
// and the launch screen's 54 cities each whole and in print order, the question before the list,
// the help line, a typed city once and each typed key once, the check box's state, and
// how to play by ear again when the focus comes back to the game.
// Each run's transcript is written to build/orca/run-N.txt; a failing run keeps all its
// files (Orca's debug log, the speech log) in build/orca/run-N/.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { runHeadless, sourceDir, startServer } from '../harness.mjs';
import { Desktop } from './desktop.mjs';

// Three runs, or $SKARNFELD_ORCA_RUNS for a longer soak.
const runs = Number(process.env.SKARNFELD_ORCA_RUNS) || 3;
const results = join(sourceDir, 'build', 'orca');
const keys = `expect Version
key enter
expect Enter number of option
line 5
expect The Top 10
key enter
expect Enter number of option
line 1
expect You have 10 launch sites
line Paris
expect You have 9 launch sites
`;

// The runner's announcements for the same keys: [kind, [texts]], a list's entries as texts.
function announcements(speechFile) {
  const said = [];
  for (const line of readFileSync(speechFile, 'latin1').split('\n')) {
    if (line.startsWith('  ')) said.at(-1)[1].push(line.slice(2));
    else if (line) {
      const blank = line.indexOf(' ');
      said.push([line.slice(0, blank), line.slice(0, blank) === 'list' ? [] : [line.slice(blank + 1)]]);
    }
  }
  return said;
}

const collapsed = (text) => text.replace(/\s+/g, ' ').trim();

// What each screen says, one after the other: [name, first, last] names the screen whose
// lines run from the announcement that includes `first` to the next that includes `last`.
// Typed keys are left out.
function screenLines(said, bounds) {
  const screens = {};
  let from = 0;
  const includes = (wanted, i) => said[i][1].some((text) => text.includes(wanted));
  for (const [name, first, last] of bounds) {
    const start = said.findIndex((_, i) => i >= from && includes(first, i));
    const end = said.findIndex((_, i) => i >= start && includes(last, i));
    assert.ok(start >= 0 && end >= start, `the runner announces "${first}" ... "${last}"`);
    // The page says a screen's question before the list printed ahead of it.
    screens[name] = said.slice(start, end + 1).filter(([kind]) => kind !== 'typed' && kind !== 'erased')
      .sort(([a], [b]) => (a === 'list') - (b === 'list')).flatMap(([, texts]) => texts.map(collapsed)).filter((text) => text);
    from = end + 1;
  }
  return screens;
}

// Whether `message` is exactly `lines` in their order, with at most a pause (a stop) and
// a blank between two lines and after the last.
function speaksWhole(message, lines) {
  let at = 0;
  for (const line of lines) {
    if (!message.startsWith(line, at)) return false;
    at += line.length;
    if (message[at] === '.' && !/[.,:;!?]$/.test(line)) ++at;
    while (message[at] === ' ') ++at;
  }
  return at === message.length;
}

let server, desktop, expected;
before(async () => {
  rmSync(results, { recursive: true, force: true });
  mkdirSync(results, { recursive: true });
  server = await startServer();
  const said = announcements(join(await runHeadless(keys, { seed: 1, mouse: true }), 'speech.txt'));
  // The page's own how to play by ear comes first at load, the title after it.
  const page = readFileSync(join(sourceDir, 'host', 'web', 'site', 'index.html'), 'utf8');
  const howToPlay = collapsed(page.match(/<p id="play-by-ear" hidden>([^<]*)<\/p>/)[1]);
  expected = screenLines(said, [
    ['welcome', 'Version', 'Skarnfeld team'],
    ['menu', 'Loading Database', 'Enter number of option'],
    ['topTen', 'Enter number of option 5', 'The Top 10'],
    ['menuAgain', 'Vorhaxa:', 'Enter number of option'],
    ['launch', 'Enter number of option 1', 'You have 10 launch sites left'],
    ['picked', 'Paris', 'You have 9 launch sites left'],
  ]);
  expected.welcome.unshift(howToPlay);
  // A wait for a key says its help last, behind the screen's words.
  const keyHelp = 'Press a key, or tap, to go on';
  expected.welcome.push(keyHelp);
  expected.topTen.push(keyHelp);
  // A slot after the first says only what changed: the typed city and the count ("9 left."),
  // not the heading the launch screen said.
  expected.picked = expected.picked.filter((text, k) => k === 0 || !expected.launch.includes(text))
    .map((text) => text.replace(/^You have (\d+) launch sites? left to choose\.$/, '$1 left.'));
  desktop = new Desktop(join(results, 'desktop'));
  await desktop.startDesktop();
});
after(async () => {
  await desktop?.stop();
  await server?.close();
});

async function playByEar(desktop, run) {
  const heard = (from) => desktop.messages().slice(from);
  // Each key typed since `from` is echoed once: by Orca, or by the page with a stop.
  const echoedOnce = (from, typed) => {
    for (const key of typed) {
      const echoes = heard(from).filter((text) => text.replace(/\.$/, '') === key);
      assert.equal(echoes.length, 1, `the typed "${key}" is echoed once: ${JSON.stringify(echoes)}`);
    }
  };
  const screen = async (name, from) => {
    const lines = expected[name];
    const at = await desktop.waitToHear((text) => text.includes(lines.at(-1)) && text.includes(lines[0]),
      `the ${name} screen`, from);
    const message = desktop.messages()[at];
    assert.ok(speaksWhole(message, lines), `the ${name} screen is said whole and in order:\n${message}\n` +
      `--- the runner announces:\n${lines.join('\n')}`);
    assert.equal(heard(from).filter((text) => text === message).length, 1, `the ${name} screen is said once`);
    return at;
  };

  await desktop.startOrca();
  const start = desktop.messages().length;
  desktop.startChromium(`${server.url}?speech=1&seed=1`, join(desktop.work, `profile-${run}`));
  // At load: how to play by ear once, then the title with its version and credits, once,
  // in one announcement.
  await screen('welcome', start);
  for (const line of expected.welcome) {
    assert.equal(heard(start).filter((text) => text.includes(line)).length, 1, `"${line}" is said once`);
  }
  assert.ok(!heard(start).some((text) => /check box|push button|Text on the screen/.test(text)),
    'the page is not read through at load');

  // Enter at the title: the menu, its question last.
  let from = desktop.messages().length;
  desktop.key('Return');
  await screen('menu', from);

  // "5" and Enter reach the game without a screen-reader command: the Top 10, then the help.
  from = desktop.messages().length;
  desktop.type('5');
  desktop.key('Return');
  await screen('topTen', from);
  echoedOnce(from, '5');
  assert.ok(!heard(from).some((text) => /heading/i.test(text)), 'no key was taken as a heading command');

  from = desktop.messages().length;
  desktop.key('Return');
  await screen('menuAgain', from);
  from = desktop.messages().length;
  desktop.type('1');
  desktop.key('Return');
  await screen('launch', from);
  echoedOnce(from, '1');

  // A typed city: each key echoed once (by Orca), the city said once as the line it makes.
  from = desktop.messages().length;
  desktop.type('Paris');
  desktop.key('Return');
  await screen('picked', from);
  echoedOnce(from, 'Paris');
  assert.equal(heard(from).filter((text) => text.includes('Paris')).length, 1, 'the typed city is said once');

  // Shift+Tab leaves the game for the page's controls; the check box keeps the focus and
  // says its new state.
  from = desktop.messages().length;
  desktop.key('shift+Tab');
  await desktop.waitToHear((text) => text.startsWith("Announce the game's text to screen readers check box"),
    'the check box', from);
  from = desktop.messages().length;
  desktop.key('space');
  await desktop.waitToHear((text) => text === 'not checked', 'the check box unchecked', from);
  // Shift+Tab again is back on the game, which says again how to play by ear.
  from = desktop.messages().length;
  desktop.key('shift+Tab');
  await desktop.waitToHear((text) => text === expected.welcome[0], 'how to play by ear again', from);
  assert.ok(!heard(start).some((text) => text.includes('Keyboard input for the game')),
    'the phone\'s keyboard field is never reached');
}

for (let run = 1; run <= runs; ++run) {
  test(`run ${run} of ${runs}: the menu, the Top 10 and the launch screen by ear`, { timeout: 120000 }, async () => {
    const start = desktop.messages().length;
    let failure = null;
    try {
      await playByEar(desktop, run);
    } catch (error) {
      failure = error;
    } finally {
      await desktop.stopBrowserAndOrca();
    }
    const transcript = desktop.messages().slice(start).map((text, i) => `${i + 1}: ${text}\n`).join('');
    writeFileSync(join(results, `run-${run}.txt`), transcript);
    if (failure) {
      const kept = join(results, `run-${run}`);
      mkdirSync(kept, { recursive: true });
      for (const name of ['orca-debug.txt', 'orca.log', 'chromium.log', 'speech-dispatcher.log']) {
        const file = name === 'speech-dispatcher.log' ? desktop.speechLog : join(desktop.work, name);
        try {
          writeFileSync(join(kept, name), readFileSync(file));
        } catch {
          // not written
        }
      }
      console.log(`Orca said in run ${run} (build/orca/run-${run}.txt):\n${transcript}`);
      throw failure;
    }
  });
}
