// Keeps the whole site in a cache named after its build, so that the game starts again
// with no network. The build puts BUILD (its version and file list) in front of this.
// Only caches whose names start with "skarnfeld-" are ever deleted; the Top 10 lives in
// IndexedDB, which this worker never opens.
const CACHE = 'skarnfeld-' + BUILD.version;

self.addEventListener('install', (event) => {
  // The files come from the server, not from the HTTP cache, so that a new build is
  // cached whole; a failed download keeps the cache of the build before.
  event.waitUntil(
    caches
      .open(CACHE)
      .then((cache) => cache.addAll(BUILD.files.map((file) => new Request(file, { cache: 'reload' }))))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) =>
        Promise.all(
          names
            .filter((name) => name.startsWith('skarnfeld-') && name !== CACHE)
            .map((name) => caches.delete(name)),
        ),
      )
      .then(() => self.clients.claim()),
  );
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // The query (such as ?seed=N) picks no other file.
  event.respondWith(
    caches
      .open(CACHE)
      .then((cache) => cache.match(request, { ignoreSearch: true }))
      .then((cached) => cached || fetch(request)),
  );
});
