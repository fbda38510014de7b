// Offline play: the page, the program and the resource bundle are cached when the
// worker installs; pictures and sounds as they are fetched, and all of them once the
// game is running (the page asks with a "warm" message). Answers come from the cache
// first. The build writes its version below, so every build is a new worker to the
// browser: it installs beside the old one, takes over, and drops the old cache.
'use strict';

const VERSION = '@VERSION@';
const CACHE = 'dustvale-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const listing = await (await fetch('resources.json', { cache: 'no-store' })).json();
    const cache = await caches.open(CACHE);
    await cache.addAll(listing.shell.map((f) => new Request(f, { cache: 'no-store' })));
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

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  // Only the game's own files; the publisher's server is always asked.
  if (event.request.method !== 'GET' || url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  if (!url.pathname.startsWith(scope.pathname)) return;
  const key = url.pathname.slice(scope.pathname.length) || './';
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const hit = await cache.match(key, { ignoreSearch: true });
    if (hit) return hit;
    const res = await fetch(event.request);
    if (res.ok && !url.search) cache.put(key, res.clone());
    return res;
  })());
});
