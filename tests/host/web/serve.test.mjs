// The site's precompressed copies: the server sends the one the request accepts, with the
// file's type, its encoding and Vary, never a copy older than its file; and the whole
// site as a browser gets it stays within its budget.
import assert from 'node:assert/strict';
import { request } from 'node:http';
import { cpSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, utimesSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';

import { siteDir, startServer } from './harness.mjs';
import { acceptedEncodings } from '../../../tools/build/web/static_server.mjs';

// What a page without a server downloads with gzip, in bytes, at most (tests/host/web/size
// prints the figures).
const gzipBudget = 120 * 1024;
// The same for a page playing a friend through a server, with the link and its messages
// (200 KiB until the codec took the watchers' and the players' activity messages).
const friendBudget = 204 * 1024;

function get(url, acceptEncoding) {
  return new Promise((done, fail) => {
    const headers = acceptEncoding === undefined ? {} : { 'Accept-Encoding': acceptEncoding };
    request(url, { headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => done({ headers: response.headers, body: Buffer.concat(chunks) }));
    }).on('error', fail).end();
  });
}

const decoded = ({ headers, body }) =>
  headers['content-encoding'] === 'br' ? brotliDecompressSync(body)
    : headers['content-encoding'] === 'gzip' ? gunzipSync(body) : body;

test('Accept-Encoding is read with its q values', () => {
  assert.deepEqual([...acceptedEncodings('gzip, deflate, br')], ['gzip', 'deflate', 'br']);
  assert.deepEqual([...acceptedEncodings('br;q=0, gzip;q=0.5')], ['gzip']);
  assert.deepEqual([...acceptedEncodings('')], []);
});

test('each file goes out as brotli, gzip or as it is, whichever the request accepts', async () => {
  const server = await startServer();
  try {
    for (const [name, type] of [['engine.wasm', 'application/wasm'], ['engine.js', 'text/javascript; charset=utf-8'],
      ['', 'text/html; charset=utf-8']]) {
      const file = readFileSync(join(siteDir, name || 'index.html'));
      for (const [accept, encoding] of [['gzip, deflate, br', 'br'], ['gzip', 'gzip'], [undefined, undefined],
        ['br;q=0, identity', undefined]]) {
        const response = await get(server.url + name, accept);
        assert.equal(response.headers['content-encoding'], encoding, `${name || '/'} for ${accept}`);
        assert.equal(response.headers['content-type'], type);
        assert.equal(response.headers.vary, 'Accept-Encoding');
        assert.equal(Number(response.headers['content-length']), response.body.length);
        assert.ok(decoded(response).equals(file), `${name || '/'} for ${accept} decodes to the file`);
        if (encoding) assert.ok(response.body.length < file.length / 2, `${name || '/'} is compressed`);
      }
    }
  } finally {
    await server.close();
  }
});

test('a file changed after its copies were made goes out as it is', async () => {
  const site = mkdtempSync(join(tmpdir(), 'skarnfeld-stale-'));
  cpSync(siteDir, site, { recursive: true });
  const later = new Date(statSync(join(site, 'page.js.br')).mtimeMs + 5000);
  utimesSync(join(site, 'page.js'), later, later);
  const server = await startServer(site);
  try {
    const response = await get(`${server.url}page.js`, 'gzip, br');
    assert.equal(response.headers['content-encoding'], undefined);
    assert.ok(response.body.equals(readFileSync(join(site, 'page.js'))));
  } finally {
    await server.close();
    rmSync(site, { recursive: true });
  }
});

// What a page downloads with gzip: every file of the site with one of its two engines:
// for playing a friend the one with the link to a server (engine-net) and friend.js, else
// the other.
const friendFiles = /^(engine-net\.|friend\.js$)/;
function download(withLink) {
  let total = 0;
  for (const name of readdirSync(siteDir)) {
    if (/\.(gz|br)$/.test(name)) continue;
    if (withLink ? /^engine\./.test(name) : friendFiles.test(name)) continue;
    const copy = join(siteDir, `${name}.gz`);
    total += statSync(copy, { throwIfNoEntry: false })?.size ?? statSync(join(siteDir, name)).size;
  }
  return total;
}

test(`a page without a server downloads at most ${gzipBudget / 1024} KB with gzip`, () => {
  const total = download(false);
  assert.ok(total <= gzipBudget, `the page downloads ${(total / 1024).toFixed(1)} KB with gzip`);
});

test(`a page playing a friend downloads at most ${friendBudget / 1024} KB with gzip`, () => {
  const total = download(true);
  assert.ok(total > download(false), 'the engine with the link is the larger');
  assert.ok(total <= friendBudget, `the page downloads ${(total / 1024).toFixed(1)} KB with gzip`);
});
