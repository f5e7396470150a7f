// The network war's parts for the browser tests: the real skarnfeld-server on 127.0.0.1 and
// a free port, the headless runner as the other player's machine, the server's frames as
// the page received them, and the casualty totals on a screen.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';

import { runnerFolder, runnerPath, sourceDir } from './harness.mjs';

// The server of the runner's build: $SKARNFELD_SERVER, or the one beside the runner.
export function serverPath() {
  const path = process.env.SKARNFELD_SERVER ?? join(dirname(runnerPath()), 'skarnfeld-server');
  if (!existsSync(path)) throw new Error(`no skarnfeld-server at ${path}`);
  return path;
}

// Starts skarnfeld-server with a fresh store; with `web` it serves that folder's page too.
// Resolves to { port, url (its WebSocket), page (its page's address), stop(), start() },
// where start() starts it again, stopped, on the same port with the same store.
export async function startGameServer({ web } = {}) {
  const work = mkdtempSync(join(tmpdir(), 'skarnfeld-server-'));
  const args = ['--store', join(work, 'rooms.db'), '--data', join(sourceDir, 'data')];
  if (web) args.push('--web', web);
  let server = await listening([...args, '--listen', '127.0.0.1:0']);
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
