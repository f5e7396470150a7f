// A small static file server for the site folder, used by tools/build/web/serve and the tests.
// It sends a file's precompressed copy (NAME.br, else NAME.gz, from tools/build/web/compress)
// to a browser that accepts it, as nginx's gzip_static and brotli_static do, unless the copy
// is older than the file.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.txt': 'text/plain; charset=utf-8',
};

// The encodings of an Accept-Encoding header that it accepts (a q of 0 refuses one).
export function acceptedEncodings(header = '') {
  const accepted = new Set();
  for (const part of header.split(',')) {
    const [name, ...parameters] = part.trim().toLowerCase().split(';');
    const q = parameters.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (name && !(q && Number(q.slice(2)) === 0)) accepted.add(name);
  }
  return accepted;
}

const encodings = [['br', '.br'], ['gzip', '.gz']];

// The precompressed copy of `file` to send for `header`, as { encoding, path }, or null.
async function compressedCopy(file, header) {
  const accepted = acceptedEncodings(header);
  const original = await stat(file);
  for (const [encoding, suffix] of encodings) {
    if (!accepted.has(encoding) && !accepted.has('*')) continue;
    const copy = await stat(file + suffix).catch(() => null);
    if (copy?.isFile() && copy.mtimeMs >= original.mtimeMs) return { encoding, path: file + suffix };
  }
  return null;
}

// Serves `folder` at http://host:port/; resolves to the listening server once it listens.
// `compressed: false` sends every file as it is, as a server without precompression would.
export function serveFolder(folder, { port = 8080, host = '127.0.0.1', compressed = true } = {}) {
  const root = resolve(folder);
  const server = createServer(async (request, response) => {
    try {
      const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
      let file = normalize(join(root, path));
      if (file !== root && !file.startsWith(root + sep)) throw new Error('outside');
      if ((await stat(file)).isDirectory()) file = join(file, 'index.html');
      const copy = compressed ? await compressedCopy(file, request.headers['accept-encoding']) : null;
      const body = await readFile(copy ? copy.path : file);
      response.writeHead(200, {
        'Content-Type': types[extname(file)] ?? 'application/octet-stream',
        'Content-Length': body.length,
        'Cache-Control': 'no-cache',
        ...(compressed ? { Vary: 'Accept-Encoding' } : {}),
        ...(copy ? { 'Content-Encoding': copy.encoding } : {}),
      });
      response.end(request.method === 'HEAD' ? undefined : body);
    } catch {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('Not found\n');
    }
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, host, () => done(server));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const options = process.argv.slice(2).filter((argument) => argument.startsWith('--'));
  const [folder = 'build/web/site', port = '8080'] = process.argv.slice(2).filter((a) => !a.startsWith('--'));
  const server = await serveFolder(folder, { port: Number(port), compressed: !options.includes('--uncompressed') });
  console.log(`Serving ${folder} at http://127.0.0.1:${server.address().port}/`);
}
