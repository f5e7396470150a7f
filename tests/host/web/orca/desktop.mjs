// A private desktop for a real screen reader: Xvfb, a D-Bus session with the AT-SPI bus,
// openbox, a PulseAudio of its own with a null sink that plays sound in real time,
// speech-dispatcher logging every message it is given (log level 5) with the espeak-ng
// module playing through it, Orca, and Chromium with its accessibility on. Each program
// runs in a process group of its own and is stopped by its id. Orca refuses to start
// beside another Orca of the same user (and --replace would end that one), so run as root
// the whole desktop runs as a throwaway user of its own, removed at the end; otherwise
// it is kept apart by its own HOME, XDG_RUNTIME_DIR and buses.
import { spawn, spawnSync } from 'node:child_process';
import { chownSync, existsSync, mkdirSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const pause = (ms) => new Promise((done) => setTimeout(done, ms));

async function waitFor(predicate, what, seconds) {
  const deadline = Date.now() + seconds * 1000;
  for (;;) {
    const value = predicate();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out after ${seconds} s waiting for ${what}`);
    await pause(50);
  }
}

// The texts speech-dispatcher queued, in order, from its log: Orca's SSML without its
// tags and entities, and without the blank it ends a key's name with. With `clients`,
// [text, client]: the name the connection that sent it gave itself ("orca", "skarnfeld"),
// told by the connection's number that the log puts before what each one sends.
export function queuedMessages(logFile, { clients = false } = {}) {
  if (!existsSync(logFile)) return [];
  const log = readFileSync(logFile, 'utf8');
  const entities = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" };
  const names = new Map();
  let sender = null;
  const queued = [];
  const pattern = /(\d+):DATA:\|SET SELF CLIENT_NAME [^:\s|]*:([^:\s|]*)|(\d+):DATA:\||Queueing message \|(.*?)\| with priority \d/gs;
  for (const [, named, name, connection, ssml] of log.matchAll(pattern)) {
    if (named) names.set(named, name);
    else if (connection) sender = connection;
    else {
      const text = ssml.replace(/<[^>]*>/g, '').replace(/&(amp|lt|gt|quot|apos);/g, (_, n) => entities[n]).trim();
      queued.push(clients ? [text, names.get(sender) ?? ''] : text);
    }
  }
  return queued;
}

// The speech-dispatcher log's events in order, each with its time in seconds since the
// epoch: ['queued', text, priority], ['said', text] when handed to the voice, ['end'] or
// ['stop'] when the voice finished it or was cut short.
export function speechEvents(logFile) {
  if (!existsSync(logFile)) return [];
  const log = readFileSync(logFile, 'utf8');
  const entities = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" };
  const plain = (ssml) => ssml.replace(/<[^>]*>/g, '').replace(/&(amp|lt|gt|quot|apos);/g, (_, n) => entities[n])
    .replace(/\s+/g, ' ').trim();
  const pattern = /^\[\w+ (\w+) +(\d+) ([\d:]+) (\d+) : (\d+)\]|Queueing message \|(.*?)\| with priority (\d)|Command sent to output module: \|<speak>(.*?)<\/speak>\||from output module[^|]*\|70[23] (END|STOP)/gms;
  const events = [];
  let when = 0;
  for (const [, month, day, clock, year, micro, queued, priority, said, ended] of log.matchAll(pattern)) {
    if (month) when = Date.parse(`${month} ${day} ${year} ${clock}`) / 1000 + Number(micro) / 1e6;
    else if (queued !== undefined) events.push(['queued', plain(queued), Number(priority), when]);
    else if (said !== undefined) events.push(['said', plain(said), when]);
    else events.push([ended.toLowerCase(), when]);
  }
  return events;
}

// What the voice said, in order: { text, start, end, whole } (end null while it speaks).
export function utterances(logFile) {
  const said = [];
  for (const event of speechEvents(logFile)) {
    if (event[0] === 'said') said.push({ text: event[1], start: event[2], end: null, whole: false });
    else if ((event[0] === 'end' || event[0] === 'stop') && said.at(-1)?.end === null) {
      said.at(-1).end = event[1];
      said.at(-1).whole = event[0] === 'end';
    }
  }
  return said;
}

// A user of the desktop's own, created for it as root: [uid, gid, name]; null when not root.
function throwawayUser(home) {
  if (process.geteuid?.() !== 0) return null;
  const name = `skarnfeld-ear-${process.pid}-${Date.now() % 100000}`;
  const made = spawnSync('useradd', ['--system', '--no-create-home', '--user-group', '--home-dir', home,
    '--shell', '/usr/sbin/nologin', name], { encoding: 'utf8' });
  if (made.status !== 0) throw new Error(`useradd ${name}: ${made.stderr}`);
  const id = (flag) => Number(spawnSync('id', [flag, name], { encoding: 'utf8' }).stdout);
  return [id('-u'), id('-g'), name];
}

// The ids of the processes that run as `uid`.
function processesOf(uid) {
  const pids = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const status = readFileSync(`/proc/${entry}/status`, 'utf8');
      if (Number(status.match(/^Uid:\s+(\d+)/m)?.[1]) === uid) pids.push(Number(entry));
    } catch {
      // ended meanwhile
    }
  }
  return pids;
}

// Gives `path` and everything in it to `uid`.
function chownTree(path, uid, gid) {
  chownSync(path, uid, gid);
  if (!statSync(path).isDirectory()) return;
  for (const entry of readdirSync(path)) chownTree(join(path, entry), uid, gid);
}

export class Desktop {
  constructor(work) {
    this.work = work;
    this.home = join(work, 'home');
    this.groups = [];  // process ids of the groups started, the last first to stop
    // Afresh: a socket left from a run before would be taken for a server started.
    rmSync(work, { recursive: true, force: true });
    mkdirSync(this.home, { recursive: true });
    mkdirSync(join(work, 'run'), { recursive: true, mode: 0o700 });
    this.env = {
      PATH: process.env.PATH, HOME: this.home, XDG_RUNTIME_DIR: join(work, 'run'),
      LANG: 'C.UTF-8',
    };
    this.speechLog = join(work, 'speechd-log', 'speech-dispatcher.log');
    this.user = throwawayUser(this.home);
    if (this.user) {
      chownTree(work, this.user[0], this.user[1]);
      process.once('exit', () => this.removeUser());
    }
    // Options that run a program as the desktop's user.
    this.as = this.user ? { uid: this.user[0], gid: this.user[1] } : {};
  }

  // Gives `path` and everything in it to the desktop's user, for its programs to write.
  give(path) {
    if (this.user) chownTree(path, this.user[0], this.user[1]);
  }

  // Starts `command` in a process group of its own, its output into NAME.log.
  start(name, command, args, { stdout = 'log', env = {} } = {}) {
    const log = join(this.work, `${name}.log`);
    writeFileSync(log, '');
    const out = stdout === 'pipe' ? 'pipe' : 'ignore';
    const child = spawn(command, args,
      { env: { ...this.env, ...env }, detached: true, stdio: ['ignore', out, 'pipe'], ...this.as });
    child.stderr.on('data', (data) => writeFileSync(log, data, { flag: 'a' }));
    child.on('error', (error) => writeFileSync(log, `${error}\n`, { flag: 'a' }));
    this.groups.push(child.pid);
    return child;
  }

  async startXvfb() {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp', '-noreset'],
      { env: this.env, detached: true, stdio: ['ignore', 'ignore', 'ignore', 'pipe'], ...this.as });
    this.groups.push(xvfb.pid);
    let number = '';
    xvfb.stdio[3].on('data', (data) => { number += data; });
    await waitFor(() => number.endsWith('\n'), 'Xvfb', 10);
    this.env.DISPLAY = `:${number.trim()}`;
  }

  async startSessionBus() {
    const bus = this.start('dbus', 'dbus-daemon', ['--session', '--nofork', '--print-address=1'], { stdout: 'pipe' });
    let address = '';
    bus.stdout.on('data', (data) => { address += data; });
    await waitFor(() => address.includes('\n'), 'the D-Bus session', 10);
    this.env.DBUS_SESSION_BUS_ADDRESS = address.trim();
    // The accessibility bus, which Orca and Chromium's accessibility meet on.
    this.start('at-spi', '/usr/libexec/at-spi-bus-launcher', ['--launch-immediately']);
  }

  // A PulseAudio of the desktop's own whose null sink plays in real time, so that speech
  // cut short shows in speech-dispatcher's log.
  async startPulseAudio() {
    const socket = join(this.work, 'pulse.sock');
    this.start('pulseaudio', 'pulseaudio', ['-n', '--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=no',
      '-L', 'module-null-sink', '-L', `module-native-protocol-unix socket=${socket}`]);
    await waitFor(() => existsSync(socket), 'PulseAudio', 30);
    this.env.PULSE_SERVER = `unix:${socket}`;
  }

  async startSpeechDispatcher() {
    const config = join(this.work, 'speechd');
    mkdirSync(join(config, 'modules'), { recursive: true });
    mkdirSync(join(this.work, 'speechd-log'), { recursive: true });
    writeFileSync(join(config, 'speechd.conf'), 'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\n' +
      `DefaultModule espeak-ng\nAudioOutputMethod "pulse"\nAudioPulseServer "${this.env.PULSE_SERVER}"\n`);
    writeFileSync(join(config, 'modules', 'espeak-ng.conf'), readFileSync('/etc/speech-dispatcher/modules/espeak-ng.conf'));
    if (this.user) chownTree(this.work, this.user[0], this.user[1]);
    const socket = join(this.work, 'speechd.sock');
    this.start('speech-dispatcher', 'speech-dispatcher',
      ['-s', '-t', '0', '-l', '5', '-C', config, '-L', join(this.work, 'speechd-log'), '-c', 'unix_socket', '-S', socket]);
    await waitFor(() => existsSync(socket), 'speech-dispatcher', 10);
    this.env.SPEECHD_ADDRESS = `unix_socket:${socket}`;
  }

  // Everything but the screen reader and the browser, which each run starts afresh.
  async startDesktop() {
    await this.startXvfb();
    await this.startSessionBus();
    this.start('openbox', 'openbox', ['--sm-disable']);
    await this.startPulseAudio();
    await this.startSpeechDispatcher();
  }

  messages(options) {
    return queuedMessages(this.speechLog, options);
  }

  utterances() {
    return utterances(this.speechLog);
  }

  // Waits until a message queued after the first `from` matches `predicate`; its index.
  async waitToHear(predicate, what, from = 0, seconds = 30) {
    const found = await waitFor(() => {
      const index = this.messages().findIndex((text, i) => i >= from && predicate(text));
      return index >= 0 ? index + 1 : 0;
    }, `Orca to say ${what}`, seconds);
    return found - 1;
  }

  // Orca with a fresh configuration, its debug log in orca-debug.txt; resolves once it spoke.
  // Not --replace, which would end every other Orca of the same user.
  async startOrca() {
    const from = this.messages().length;
    this.orca = this.start('orca', 'orca', [`--debug-file=${join(this.work, 'orca-debug.txt')}`]);
    await this.waitToHear((text) => text === 'Screen reader on.', '"Screen reader on."', from, 30);
  }

  // Chromium on `url` with a fresh profile, its accessibility on and nothing fetched
  // from the network; --no-sandbox only under root or the throwaway user made by it, where
  // its sandbox cannot run. `debugging` opens the DevTools port (its number in the
  // profile's DevToolsActivePort) for reading the page.
  startChromium(url, profile, { debugging = false } = {}) {
    mkdirSync(profile, { recursive: true });
    rmSync(join(profile, 'DevToolsActivePort'), { force: true });  // a port of a Chromium before
    if (this.user) chownSync(profile, this.user[0], this.user[1]);
    const flags = ['--force-renderer-accessibility', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run', '--no-default-browser-check',
      '--disable-gpu', '--password-store=basic', '--window-position=0,0', '--window-size=1200,900',
      `--user-data-dir=${profile}`];
    if (process.geteuid?.() === 0) flags.push('--no-sandbox');
    if (debugging) flags.push('--remote-debugging-port=0', '--remote-debugging-address=127.0.0.1');
    this.chromium = this.start('chromium', process.env.CHROMIUM ?? 'chromium', [...flags, url]);
  }

  // Keys through the X server, as a keyboard types them, to the window that has the focus.
  key(...names) {
    spawnSync('xdotool', ['key', '--delay', '80', ...names], { env: this.env, ...this.as });
  }

  type(text) {
    spawnSync('xdotool', ['type', '--delay', '80', text], { env: this.env, ...this.as });
  }

  // Ends this run's Chromium and Orca.
  async stopBrowserAndOrca() {
    for (const child of [this.chromium, this.orca]) {
      if (!child) continue;
      this.groups.splice(this.groups.indexOf(child.pid), 1);
      await stopGroup(child.pid);
    }
    this.chromium = this.orca = null;
  }

  async stop() {
    for (const pid of this.groups.reverse()) await stopGroup(pid);
    this.groups = [];
    this.removeUser();
  }

  // Ends what still runs as the desktop's user (a D-Bus service that left its group), each
  // by its id, and removes the user; also when the test ends before stop().
  removeUser() {
    if (!this.user) return;
    const [uid, , name] = this.user;
    this.user = null;
    const deadline = Date.now() + 10000;
    for (let left = processesOf(uid); left.length && Date.now() < deadline; left = processesOf(uid)) {
      for (const pid of left) {
        try {
          process.kill(pid, 'SIGKILL');
        } catch {
          // gone
        }
      }
      Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 50);
    }
    spawnSync('userdel', [name]);
  }
}

// Ends the process group `pid` leads: TERM, then KILL for what is left after 3 s.
async function stopGroup(pid) {
  const alive = () => {
    try {
      process.kill(-pid, 0);
      return true;
    } catch {
      return false;
    }
  };
  try {
    process.kill(-pid, 'SIGTERM');
  } catch {
    return;
  }
  const deadline = Date.now() + 3000;
  while (alive() && Date.now() < deadline) await pause(50);
  if (alive()) process.kill(-pid, 'SIGKILL');
}
