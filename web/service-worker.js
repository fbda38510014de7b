// Offline play: the page, the program and the resource bundle are cached when the
// worker installs; pictures and sounds as they are fetched, and all of them once the
// game is running (the page asks with a "warm" message).
//
// Every file but the few with fixed names (the page, resources.json, the manifest)
// carries a digest of its content in its name, so it is answered from the cache
// first: a new build is new names. The fixed names are asked of the network first,
// so a returning visitor gets the new build's page and listing, and the cache only
// when offline. The build writes its version below, a digest of every file cached,
// so every build is a new worker to the browser: it installs beside the old one,
// takes over, and drops the old cache.
'use strict';

const VERSION = '@VERSION@';
const CACHE = 'dustvale-' + VERSION;
const FIXED = new Set(['./', 'index.html', 'resources.json', 'manifest.webmanifest']);

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const listing = await (await fetch('resources.json', { cache: 'no-cache' })).json();
    const cache = await caches.open(CACHE);
    // Versioned files may come from the browser's cache, where the page just put
    // them: the shell is sent once. Fixed names are checked with the server.
    await cache.addAll(listing.shell.map((f) => new Request(f, { cache: FIXED.has(f) ? 'no-cache' : 'default' })));
    await cache.put('resources.json', new Response(JSON.stringify(listing),
                                                   { headers: { 'Content-Type': 'application/json' } }));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('dustvale-') && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('message', (event) => {
  if (!event.data || !event.data.warm) return;
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    const listed = await cache.match('resources.json');
    if (!listed) return;
    for (const file of (await listed.json()).served) {
      if (!(await cache.match(file))) await cache.add(file).catch(() => {});
    }
  })());
});

async function networkFirst(request, key) {
  const cache = await caches.open(CACHE);
  try {
    const res = await fetch(request, { cache: 'no-cache' });
    if (res.ok) await cache.put(key, res.clone());
    return res;
  } catch (e) {
    const hit = await cache.match(key, { ignoreSearch: true });
    if (hit) return hit;
    throw e;
  }
}

async function cacheFirst(request, key, keep) {
  const cache = await caches.open(CACHE);
  const hit = await cache.match(key, { ignoreSearch: true });
  if (hit) return hit;
  const res = await fetch(request);
  if (res.ok && keep) await cache.put(key, res.clone());
  return res;
}

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  // Only the game's own files; the publisher's server is always asked.
  if (event.request.method !== 'GET' || url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  if (!url.pathname.startsWith(scope.pathname)) return;
  const key = url.pathname.slice(scope.pathname.length) || './';
  if (key === 'service-worker.js') return;
  event.respondWith(FIXED.has(key) ? networkFirst(event.request, key)
                                   : cacheFirst(event.request, key, !url.search));
});
