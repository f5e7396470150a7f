// The network war's parts for the browser tests: the real skarnfeld-server on 127.0.0.1 and
// a free port, the headless runner as the other player's machine, the server's frames as
// the page received them, and the casualty totals on a screen.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';

import { playScript, runnerFolder, runnerPath, screenText, sourceDir } from './harness.mjs';
import { typedNames } from './plans.mjs';

// The server of the runner's build: $SKARNFELD_SERVER, or the one beside the runner.
export function serverPath() {
  const path = process.env.SKARNFELD_SERVER ?? join(dirname(runnerPath()), 'skarnfeld-server');
  if (!existsSync(path)) throw new Error(`no skarnfeld-server at ${path}`);
  return path;
}

// Starts skarnfeld-server with a fresh store; with `web` it serves that folder's page too,
// `options` are more of its options, on `port` (0 for a free one). Resolves to { port, url
// (its WebSocket), page (its page's address), stop(), start() }, where start() starts it
// again, stopped, on the same port with the same store.
export async function startGameServer({ web, options = [], port: wanted = 0 } = {}) {
  const work = mkdtempSync(join(tmpdir(), 'skarnfeld-server-'));
  const args = ['--store', join(work, 'rooms.db'), '--data', join(sourceDir, 'data'), ...options];
  if (web) args.push('--web', web);
  let server = await listening([...args, '--listen', `127.0.0.1:${wanted}`]);
  const stop = () => new Promise((done) => {
    if (server.process.exitCode !== null) return done();
    server.process.once('exit', done);
    process.kill(server.process.pid, 'SIGTERM');
  });
  const { port } = server;
  return {
    port,
    url: `ws://127.0.0.1:${port}/ws`,
    page: `http://127.0.0.1:${port}/`,
    stop,
    start: async () => {
      server = await listening([...args, '--listen', `127.0.0.1:${port}`]);
    },
  };
}

// A port of 127.0.0.1 that nothing listens on now.
export function freePort() {
  return new Promise((done, fail) => {
    const probe = createServer();
    probe.on('error', fail);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => done(port));
    });
  });
}

// The server started with `args`, once it says where it listens: { process, port }.
function listening(args) {
  const server = spawn(serverPath(), args, { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((done, fail) => {
    let said = '';
    server.stdout.on('data', (data) => {
      said += data;
      const found = /listening on 127\.0\.0\.1:(\d+)/.exec(said);
      if (found) done({ process: server, port: Number(found[1]) });
    });
    server.on('exit', (code) => fail(new Error(`skarnfeld-server ended (${code}) before it listened: ${said}`)));
  });
}

// Runs `script` in the headless runner on a fresh copy of the game's data as a client of
// `server` joining `room`. Resolves to the folder of its shots once the script is done.
export function runNetworkClient(script, { server, room, seed = 2 }) {
  const { work, game, out } = runnerFolder('skarnfeld-client-', script);
  const args = ['--dir', game, '--script', join(work, 'script'), '--out', out, '--seed', String(seed),
    '--server', server, '--join', room];
  // The seats it takes are kept in a home of its own.
  const env = { ...process.env, HOME: work, XDG_STATE_HOME: join(work, 'state') };
  return new Promise((done, fail) => {
    const client = spawn(runnerPath(), args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
    let said = '';
    client.stdout.on('data', (data) => { said += data; });
    client.stderr.on('data', (data) => { said += data; });
    client.on('exit', (code) => {
      // A script that leaves the game running ends with the runner's limit (code 3).
      if (code === 0 || code === 3) done(out);
      else fail(new Error(`the headless client ended with ${code}: ${said}`));
    });
  });
}

// The messages the page received from the server over its WebSockets, parsed, as they come.
export async function receivedFrames(page) {
  const frames = [];
  const cdp = await page.createCDPSession();
  cdp.on('Network.webSocketFrameReceived', ({ response }) => {
    if (response.opcode === 1) frames.push(JSON.parse(response.payloadData));
  });
  await cdp.send('Network.enable');
  return frames;
}

// The totals under the world map, [NATO, WTO, neutral], from a screen's text; null without.
export function screenTotals(text) {
  const total = (side) => {
    const found = new RegExp(`Total +${side} +Deaths +are +([\\d,]+)`).exec(text);
    return found ? Number(found[1].replaceAll(',', '')) : null;
  };
  const totals = [total('NATO'), total('WTO'), total('Neatral')];
  return totals.includes(null) ? null : totals;
}

// The plans and steps of the wars the tests play.
export const natoSites = ['Amsterdam', 'Anchorage', 'Ankara', 'Athens', 'Atlanta', 'Barcelona', 'Bergen',
  'Birmingham', 'Bonn', 'Boston'];
export const natoTargets = ['Moscow', 'Leningrad', 'Kiev', 'Minsk', 'Berlin', 'Warsaw', 'Prague', 'Budapest', 'Sofia',
  'Bucharest', 'Omsk', 'Tashkent', 'Baku', 'Riga', 'Odessa'];
export const wtoSites = ['Alma-Ata', 'Ashkhabad', 'Baku', 'Berlin', 'Bucharest', 'Budapest', 'Cluj-Napoca',
  'Dnepropetrovsk', 'Donetsk', 'Dresden'];
export const wtoTargets = ['Washington', 'New York', 'London', 'Paris', 'Bonn', 'Rome', 'Chicago', 'Los Angeles', 'Madrid',
  'Ottawa', 'Brussels', 'Oslo', 'Houston', 'Munich', 'Toronto'];
// The second strike launches from cities the first left untouched.
export const natoSecondSites = ['Amsterdam', 'Anchorage', 'Ankara', 'Athens', 'Atlanta', 'Barcelona', 'Bergen',
  'Birmingham', 'Boston', 'Calgary'];
export const wtoSecondSites = ['Alma-Ata', 'Ashkhabad', 'Cluj-Napoca', 'Dnepropetrovsk', 'Donetsk', 'Dresden', 'Dushanbe',
  'Frunze', 'Gorky', 'Irkutsk'];

export const toTheMenu = 'expect Version\nkey enter\nexpect Enter number of option\nline 3\n';
export const plan = (sites, targets) =>
  `expect Enter cities to launch from\n${typedNames(sites)}\nexpect Target Select\n${typedNames(targets)}\n`;
// The totals wait for a key; 30 seconds of the game later the replay's closing wait has
// begun: 7.5 real seconds in a hurried page.
export const strike = (shot, seconds = 9) =>
  `expect Total Neatral Deaths are\nshot ${shot}\nkey enter\nafter ${seconds}\nkey enter\n`;
export const secondStrike = 'expect Proceed with second strike ?\nline y\n';
export const backAtTheMenu = 'expect Enter number of option\n';

// Plays runner-script items in the page, hurried as Tab held does (the strikes' hits and
// totals stay the same); its `shot` items are only kept as screen texts.
export async function play(page, script, texts = {}) {
  await page.focus('canvas');
  await page.evaluate(() => window.skarnfeld.hurry(true));
  const items = script.split('\n');
  let chunk = [];
  for (const item of [...items, 'shot end']) {
    if (!item.startsWith('shot ')) {
      chunk.push(item);
      continue;
    }
    await playScript(page, chunk.join('\n'));
    chunk = [];
    texts[item.slice(5)] = await screenText(page);
  }
  return texts;
}
