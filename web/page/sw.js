// The page's service worker: keeps one build's files so the game starts and plays without a network.
//
// Every build has its own cache, filled whole when the worker installs (a failed download fails the install, and
// the worker before it stays in charge with its own complete cache). Once the new one is active, the caches of
// earlier builds are deleted. The published names carry their content's hash, so a cached file is always right;
// only index.html is asked of the network first, so a new build is found, and the cached one (of this worker's
// build) answers when the network does not.
//
// make-dist replaces the next line with the build's id and its files.
const Build = { id: 'unbuilt', files: [] };
const CacheName = 'tarrowick-' + Build.id;
const Prefix = 'tarrowick-';
const NetworkWaitMs = 4000;  // a connection that answers nothing for this long counts as none

const scope = new URL(self.registration.scope);
const relative = (url) => (url.pathname.startsWith(scope.pathname) ? url.pathname.slice(scope.pathname.length) : null);
const known = new Set(Build.files);

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CacheName);
    // Hashed files never change, so the browser's own cache may answer; index.html must be this build's.
    await cache.addAll(Build.files.filter((f) => f !== 'index.html'));
    await cache.add(new Request('index.html', { cache: 'no-cache' }));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith(Prefix) && name !== CacheName) await caches.delete(name);
    await self.clients.claim();
  })());
});

async function fromNetworkFirst(request) {
  const cache = await caches.open(CacheName);
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), NetworkWaitMs);
  try {
    const response = await fetch(request, { signal: controller.signal });
    // A page of a newer build is passed on but not kept: this cache holds this build only.
    if (response.ok) return response;
    const cached = await cache.match('index.html');
    return cached || response;
  } catch (e) {
    const cached = await cache.match('index.html');
    if (cached) return cached;
    throw e;
  } finally {
    clearTimeout(timer);
  }
}

async function fromCacheFirst(request, name) {
  const cache = await caches.open(CacheName);
  const cached = await cache.match(name);
  if (cached) return cached;
  const response = await fetch(request);
  if (response.ok) await cache.put(name, response.clone());
  return response;
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;  // the statistics records go straight to the network
  const url = new URL(request.url);
  if (url.origin !== scope.origin) return;
  const name = relative(url);
  if (name === null) return;
  if (request.mode === 'navigate' || name === '' || name === 'index.html') {
    event.respondWith(fromNetworkFirst(request));
  } else if (known.has(name)) {
    event.respondWith(fromCacheFirst(request, name));
  }
});
