// The offline worker: keeps this build's files in a cache named for the build's content, so the game
// plays without a network once it has been visited. Online, each file comes from the server as usual
// (a repeat visit is answered by "not modified", costing next to nothing); offline, from the cache. A
// new build is a new worker with a new cache; activating it removes the caches of older builds.
"use strict";
const CACHE = "frostrun-__FROSTRUN_BUILD__";
const FILES = __FROSTRUN_FILES__;

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches.open(CACHE)
      .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: "no-cache" }))))
      .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith("frostrun-") && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  const name = url.pathname.startsWith(scope.pathname) ? url.pathname.slice(scope.pathname.length) : null;
  const file = name === "" ? "./" : name;
  if (request.mode !== "navigate" && !FILES.includes(file)) return;
  event.respondWith(
    fetch(request).catch(() =>
      caches.open(CACHE)
        .then((cache) => cache.match(request.mode === "navigate" ? "./" : request, { ignoreSearch: true }))
        .then((cached) => cached || Promise.reject(new Error("offline and not cached: " + url.pathname)))));
});
