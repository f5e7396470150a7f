// Prints the web edition's figures, each beside its baseline from the same run:
//   download  everything the page downloads, gzip-compressed (at most 400 KB)
//   welcome   from the start of the page load to the welcome picture (under 1 s)
//   3G        the same on an emulated 3G line (1.6 Mbit/s down, 750 kbit/s up, 150 ms),
//             with the precompressed copies (under 1.5 s), beside the site sent uncompressed
//   idle      CPU of all the browser's processes at the main menu (under 1% of a core),
//             beside the same browser showing an empty page
//   frames    the longest gap between two frames during a strike's countdown and flight
//             (at most 50 ms), beside the same at the main menu
// Run with: tests/host/web/figures (builds the site first) or node tests/host/web/figures.mjs.
import { readFileSync, readdirSync } from 'node:fs';
import { gzipSync } from 'node:zlib';

import { launchBrowser, openGame, playScript, siteDir, startServer } from './harness.mjs';
import { serveFolder } from '../../../tools/build/web/static_server.mjs';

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

// Time from the start of the page load to the welcome picture, in a fresh profile on an
// emulated 3G line, and the bytes that went over it; served compressed or not.
const line3g = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 };
async function welcomeOn3g(browser, compressed) {
  const server = await serveFolder(siteDir, { port: 0, compressed });
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
    await cdp.send('Network.emulateNetworkConditions', line3g);
    let bytes = 0;
    const encodings = new Set();
    cdp.on('Network.responseReceived', ({ response }) => {
      const encoding = Object.entries(response.headers).find(([name]) => name.toLowerCase() === 'content-encoding');
      encodings.add(encoding ? encoding[1] : 'identity');
    });
    cdp.on('Network.loadingFinished', ({ encodedDataLength }) => { bytes += encodedDataLength; });
    await page.evaluateOnNewDocument(() => {
      const look = () => {
        if (window.skarnfeld?.screenText().includes('Version')) window.welcomeShown = performance.now();
        else setTimeout(look, 2);
      };
      look();
    });
    await page.goto(`http://127.0.0.1:${server.address().port}/?seed=1`);
    await page.waitForFunction(() => window.welcomeShown, { timeout: 60000 });
    const welcome = await page.evaluate(() => window.welcomeShown);
    await pause(300);
    return { welcome, bytes, encodings: [...encodings].sort().join(' ') };
  } finally {
    await context.close();
    await new Promise((done) => server.close(done));
  }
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

  // On 3G, precompressed beside uncompressed, taken in turns: the median of 3 of each.
  const on3g = { true: [], false: [] };
  for (let run = 0; run < 3; ++run) {
    for (const compressed of [false, true]) on3g[compressed].push(await welcomeOn3g(browser, compressed));
  }
  const median = (runs) => runs.slice().sort((a, b) => a.welcome - b.welcome)[1];
  const [plain, packed] = [median(on3g.false), median(on3g.true)];
  const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;
  figures.push(['3G load to welcome, precompressed', `${packed.welcome.toFixed(0)} ms`,
    `${kb(packed.bytes)} sent (${packed.encodings}); uncompressed ${plain.welcome.toFixed(0)} ms, ` +
    `${kb(plain.bytes)} sent; median of 3; limit 1500 ms`]);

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
