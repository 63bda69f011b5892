'use strict';
// The site's service worker: every file of the site in one store, named for
// the release and the files' content, so that a new version of any file
// is a new store. make_site.js fills in the version and the files.
//
// A new worker stores its files, takes over at once and deletes the older
// stores of this copy of the site, and no other: another site, or another
// copy of this one, may be in another folder of the same server. Pages
// already open are not reloaded: the page is one file with everything it
// runs inside it, so a page of the old version goes on as it is, and the
// next page opened is the new one.
const storesHere = `fraction-calculators ${self.registration.scope} `;
const store = storesHere + '@VERSION@';
const files = @FILES@;

self.addEventListener('install', (event) => {
  // Past any copy the browser keeps, so that the store holds this version.
  event.waitUntil(caches.open(store)
    .then((cache) => cache.addAll(files.map((file) => new Request(file, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith(storesHere) && name !== store).map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The folder's own address is its index.html; a query or a hash (which
// a request's address keeps) never matters.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  url.search = '';
  url.hash = '';
  const stored = url.href === self.registration.scope ? new URL('index.html', url).href : request;
  event.respondWith(caches.open(store)
    .then((cache) => cache.match(stored, { ignoreSearch: true }))
    .then((response) => response || fetch(request)));
});
