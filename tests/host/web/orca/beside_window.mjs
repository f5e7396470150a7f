// The window's --speech with Orca running beside it, on the same private desktop and
// speech-dispatcher (desktop.mjs): the window has no accessibility objects and passes
// Orca no keys, so Orca says nothing while it has the focus and the game's own voice is
// the only one, each line and each typed key once. Needs the window's game, from
// $SKARNFELD_GAME or build/test/skarnfeld (./test builds it); without it the test is skipped.
import assert from 'node:assert/strict';
import { cpSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { spawnSync } from 'node:child_process';
import { test } from 'node:test';

import { sourceDir } from '../harness.mjs';
import { Desktop } from './desktop.mjs';

const game = process.env.SKARNFELD_GAME ?? join(sourceDir, 'build', 'test', 'skarnfeld');
const results = join(sourceDir, 'build', 'orca');
const pause = (ms) => new Promise((done) => setTimeout(done, ms));

// Whether SDL's disk audio output (16-bit mono samples at 48 kHz) holds a whole tone: sound,
// then a rest longer than a square wave has inside a tone. The welcome picture waits for
// a key once its beep is over; a key before it is not taken for it.
function toneEnded(file) {
  if (!existsSync(file)) return false;
  const raw = readFileSync(file);
  const rest = 0.005 * 48000;
  let started = false;
  let quiet = 0;
  for (let at = 0; at + 1 < raw.length; at += 2) {
    if (raw.readInt16LE(at) !== 0) {
      started = true;
      quiet = 0;
    } else if (started && ++quiet > rest) return true;
  }
  return false;
}

// What the game says, in order, through its --speech.
const spoken = ['Vorhaxa:', 'Skarnfeld', 'Main Menu', '6. Quit', 'Enter number of option', '5',
  'Enter number of option 5', 'The Top 10', 'Enter number of option', '6', 'Enter number of option 6',
  'Do you really want to quit (Y/N) ?', 'y'];

test('the window\'s --speech with Orca beside it: one voice for each thing', { skip: !existsSync(game) && `no ${game}`, timeout: 90000 }, async () => {
  const work = join(results, 'window');
  rmSync(work, { recursive: true, force: true });
  mkdirSync(work, { recursive: true });
  const desktop = new Desktop(join(work, 'desktop'));
  // The game's folder and its sound in the desktop's, where its user may write.
  const folder = join(desktop.work, 'game');
  cpSync(join(sourceDir, 'data'), folder, { recursive: true, filter: (path) => !/TOP10\.DAT$/.test(path) });
  desktop.give(folder);
  let start = 0;
  try {
    await desktop.startDesktop();
    await desktop.startOrca();
    start = desktop.messages().length;
    const audio = join(desktop.work, 'audio.raw');
    const window = desktop.start('game', game, ['--speech', '--no-mouse', '--folder', folder],
      { env: { SDL_VIDEODRIVER: 'x11', SDL_AUDIODRIVER: 'disk', SDL_DISKAUDIOFILE: audio } });
    const said = () => desktop.messages({ clients: true }).slice(start);
    const byGame = () => said().filter(([, client]) => client === 'skarnfeld').map(([text]) => text);
    const until = async (holds, what) => {
      const deadline = Date.now() + 60000;
      while (!holds()) {
        assert.ok(Date.now() < deadline && window.exitCode === null, `${what}: ${JSON.stringify(byGame())}`);
        await pause(50);
      }
    };
    // Until the game has said `text` `count` times.
    const waitForGame = (text, count = 1) => until(() => byGame().filter((line) => line.includes(text)).length >= count,
      `the game says "${text}"`);
    await waitForGame('Skarnfeld team');
    // The window found once it shows: SDL may replace its first one.
    const found = spawnSync('xdotool', ['search', '--onlyvisible', '--name', 'Vorhaxa: Skarnfeld'], { env: desktop.env });
    spawnSync('xdotool', ['windowactivate', '--sync', found.stdout.toString().trim().split('\n').at(-1)], { env: desktop.env });
    await until(() => toneEnded(audio), 'the welcome beep ends');
    desktop.key('Return');
    await waitForGame('Enter number of option');
    desktop.type('5');
    desktop.key('Return');
    await waitForGame('The Top 10');
    desktop.key('Return');
    await waitForGame('Enter number of option 5');
    // The menu again, its question asked a second time.
    await until(() => byGame().filter((line) => /Enter number of option\s*$/.test(line)).length >= 2,
      'the menu asks again');
    desktop.type('6');
    desktop.key('Return');
    await waitForGame('Do you really want to quit');
    desktop.type('y');
    desktop.key('Return');
    await waitForGame('Do you really want to quit (Y/N) ? y');

    let at = 0;
    const lines = byGame();
    for (const text of spoken) {
      while (at < lines.length && !lines[at].includes(text)) ++at;
      assert.ok(at < lines.length, `the game says "${text}" in its place: ${JSON.stringify(lines)}`);
      ++at;
    }
    for (const key of ['5', '6', 'y']) assert.equal(lines.filter((text) => text === key).length, 1, `"${key}" is said once`);
    const byOrca = said().filter(([, client]) => client !== 'skarnfeld').map(([text]) => text);
    assert.ok(!byOrca.some((text) => spoken.some((line) => text.includes(line))),
      `Orca says none of the game's text or keys: ${JSON.stringify(byOrca)}`);
  } finally {
    const transcript = desktop.messages({ clients: true }).slice(start);
    writeFileSync(join(results, 'window.txt'),
      transcript.map(([text, client]) => `${client === 'skarnfeld' ? 'game' : 'orca'}: ${text}\n`).join(''));
    await desktop.stop();
  }
});
