// Prints the web edition's figures, each beside its baseline from the same run:
//   download  everything the page downloads, gzip-compressed (at most 400 KB)
//   welcome   from the start of the page load to the welcome picture (under 1 s)
//   idle      CPU of all the browser's processes at the main menu (under 1% of a core),
//             beside the same browser showing an empty page
//   frames    the longest gap between two frames during a strike's countdown and flight
//             (at most 50 ms), beside the same at the main menu
// Run with: tests/host/web/figures (builds the site first) or node tests/host/web/figures.mjs.
import { readFileSync, readdirSync } from 'node:fs';
import { gzipSync } from 'node:zlib';

import { launchBrowser, openGame, playScript, startServer } from './harness.mjs';

const pause = (ms) => new Promise((done) => setTimeout(done, ms));

// CPU seconds used so far by a process and all its descendants.
function treeCpuSeconds(rootPid) {
  const ticks = 100;  // USER_HZ on Linux
  const children = new Map();
  const cpu = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'latin1');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const parent = Number(fields[1]);
      cpu.set(Number(entry), (Number(fields[11]) + Number(fields[12])) / ticks);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch {
      // the process ended meanwhile
    }
  }
  let total = 0;
  const pending = [rootPid];
  while (pending.length) {
    const pid = pending.pop();
    total += cpu.get(pid) ?? 0;
    pending.push(...(children.get(pid) ?? []));
  }
  return total;
}

async function cpuShare(browser, seconds) {
  const pid = browser.process().pid;
  const before = treeCpuSeconds(pid);
  const start = performance.now();
  await pause(seconds * 1000);
  return (treeCpuSeconds(pid) - before) / ((performance.now() - start) / 1000);
}

// Records the time of every animation frame until stopped; resolves to the longest gap.
async function startFrameRecorder(page) {
  await page.evaluate(() => {
    window.frameTimes = [];
    const record = (time) => {
      window.frameTimes.push(time);
      if (!window.stopFrames) requestAnimationFrame(record);
    };
    window.stopFrames = false;
    requestAnimationFrame(record);
  });
  return async () => page.evaluate(() => {
    window.stopFrames = true;
    let longest = 0;
    for (let i = 1; i < window.frameTimes.length; ++i) {
      longest = Math.max(longest, window.frameTimes[i] - window.frameTimes[i - 1]);
    }
    return { longest, frames: window.frameTimes.length };
  });
}

const server = await startServer();
const browser = await launchBrowser();
const page = await browser.newPage();
const figures = [];
try {
  // What the page downloads, each file as a server would send it gzip-compressed.
  const downloads = new Map();
  page.on('response', async (response) => {
    if (response.url().startsWith(server.url) && response.status() === 200) {
      downloads.set(response.url(), gzipSync(await response.buffer(), { level: 9 }).length);
    }
  });
  await page.evaluateOnNewDocument(() => {
    const look = () => {
      if (window.skarnfeld?.screenText().includes('Version')) window.welcomeShown = performance.now();
      else setTimeout(look, 2);
    };
    look();
  });
  const welcomeTimes = [];
  for (let run = 0; run < 5; ++run) {
    await page.goto(`${server.url}?seed=1`);
    await page.waitForFunction(() => window.welcomeShown, { timeout: 20000 });
    welcomeTimes.push(await page.evaluate(() => window.welcomeShown));
  }
  await pause(500);
  const total = [...downloads.values()].reduce((a, b) => a + b, 0);
  for (const [url, size] of downloads) console.log(`  ${(size / 1024).toFixed(1).padStart(7)} KB  ${url}`);
  figures.push(['download, gzip', `${(total / 1024).toFixed(1)} KB`, 'limit 400 KB']);
  welcomeTimes.sort((a, b) => a - b);
  figures.push(['load to welcome, median of 5', `${welcomeTimes[2].toFixed(0)} ms`,
    `fastest ${welcomeTimes[0].toFixed(0)} ms, slowest ${welcomeTimes[4].toFixed(0)} ms; limit 1000 ms`]);

  // Idle at the main menu, a while after the last key, when the page's audio has gone quiet.
  await page.close();
  const game = await openGame(browser, server.url, { seed: 1, mouse: 0 });
  await playScript(game, 'expect Version\nkey enter\nexpect Enter number of option');
  await pause(5000);
  const idle = await cpuShare(browser, 20);

  // Frames: at the menu, then through a strike's countdown and flight.
  let stop = await startFrameRecorder(game);
  await pause(5000);
  const menuFrames = await stop();
  const names = (list) => list.map((name) => `line ${name}`).join('\n');
  await playScript(game, `line 1\nexpect Enter cities to launch from
${names(['Amsterdam', 'Anchorage', 'Ankara', 'Athens', 'Atlanta', 'Barcelona', 'Bergen', 'Birmingham', 'Bonn', 'Boston'])}
expect Target Select
${names(['Moscow', 'Leningrad', 'Kiev', 'Minsk', 'Berlin', 'Warsaw', 'Prague', 'Budapest', 'Sofia', 'Bucharest',
    'Omsk', 'Tashkent', 'Baku', 'Riga', 'Odessa'])}`);
  stop = await startFrameRecorder(game);
  await playScript(game, 'expect Total Neatral Deaths are');
  const strikeFrames = await stop();
  figures.push(['longest frame gap, countdown and flight', `${strikeFrames.longest.toFixed(1)} ms`,
    `${strikeFrames.frames} frames; at the menu ${menuFrames.longest.toFixed(1)} ms; limit 50 ms`]);

  // The baseline of the idle figure: the same browser with an empty page.
  await game.goto('about:blank');
  await pause(5000);
  const blank = await cpuShare(browser, 20);
  figures.push(['idle at the menu, all browser processes', `${(idle * 100).toFixed(2)} % of a core`,
    `empty page ${(blank * 100).toFixed(2)} %; limit 1 %`]);
} finally {
  await browser.close();
  await server.close();
}
for (const [name, value, context] of figures) console.log(`${name.padEnd(42)} ${value.padStart(18)}   (${context})`);
