// Offline play: the page, the program and the resource bundle are cached when the
// worker installs; pictures and sounds as they are fetched, and all of them once the
// game is running (the page asks with a "warm" message). Answers come from the cache
// first; a new build (another version in resources.json) replaces the old cache.
'use strict';

const CURRENT = 'dustvale-current';

async function listing() {
  const res = await fetch('resources.json', { cache: 'no-store' });
  return res.json();
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const l = await listing();
    const cache = await caches.open('dustvale-' + l.version);
    await cache.addAll(l.shell);
    await (await caches.open(CURRENT)).put('version', new Response(l.version));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    const current = await (await caches.open(CURRENT)).match('version');
    const version = current ? await current.text() : '';
    for (const name of await caches.keys()) {
      if (name !== CURRENT && name !== 'dustvale-' + version) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

async function versionCache() {
  const current = await (await caches.open(CURRENT)).match('version');
  return caches.open('dustvale-' + (current ? await current.text() : 'unknown'));
}

self.addEventListener('message', (event) => {
  if (!event.data || !event.data.warm) return;
  event.waitUntil((async () => {
    const l = await listing().catch(() => null);
    if (!l) return;
    const cache = await versionCache();
    for (const file of l.served) {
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
    const cache = await versionCache();
    const hit = await cache.match(key === '' ? './' : key, { ignoreSearch: true });
    if (hit) return hit;
    const res = await fetch(event.request);
    if (res.ok && !url.search) cache.put(key, res.clone());
    return res;
  })());
});
