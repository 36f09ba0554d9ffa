// Korvinelda's service worker: the page, its script, its WebAssembly, the manifest and the
// icons kept in a cache named after the build, so the game starts and plays with no
// network at all. A new build is a new worker with a cache of its own: it fetches every
// file afresh while the old one keeps serving, takes over at the next start of the page
// (never under a game in progress) and throws the old cache away.
const BUILD = '@BUILD@';
const CACHE = 'korvinelda-' + BUILD;
const FILES = ['./', 'index.html', 'index.js', 'index.wasm', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', (event) => {
  // Straight from the network, past any copy the browser's own cache may hold.
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' })))));
});

// The page asks a waiting new build to take over when it starts, before the game runs.
self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith('korvinelda-') && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

// The game's own files from the cache (whatever the page's query says: ?seed=, ?trace);
// anything else, or a file the cache lacks, from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    caches.open(CACHE)
      .then((cache) => cache.match(request, { ignoreSearch: true }))
      .then((hit) => hit || fetch(request)));
});
