// The page's service worker: keeps one build of the game for offline play.
//
// Installing caches every file of this build (names that carry their content's hash) and the
// page itself in a cache named after the build; activating deletes every other build's cache,
// so old and new files never mix. The page is asked from the network first (a new build shows
// at the next visit) and taken from the cache when there is no network; every other file of the
// build comes from the cache. The build's version and file list are written in by
// tools/web_site.py, so a new build is a new worker script, which the browser installs in place
// of this one.
'use strict';

const VERSION = '__LP_VERSION__';
const FILES = __LP_FILES__;
const PREFIX = 'lipchain-';
const CACHE = PREFIX + VERSION;
const PAGE = './';

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // The files come from the HTTP cache where the page has already loaded them.
    await cache.addAll([PAGE, ...FILES]);
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

function isPage(request, url) {
  return request.mode === 'navigate' || url.pathname.endsWith('/') || url.pathname.endsWith('/index.html');
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  if (isPage(request, url)) {
    event.respondWith((async () => {
      try {
        return await fetch(request);
      } catch (e) {
        const cache = await caches.open(CACHE);
        const page = await cache.match(PAGE);
        if (page) return page;
        throw e;
      }
    })());
    return;
  }
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const hit = await cache.match(request, { ignoreSearch: true });
    return hit || fetch(request);
  })());
});
