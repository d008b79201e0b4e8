// The game's offline copy. The cache is named after this build's files: a new build installs
// a new cache and removes the old one, so players never mix two builds.
const CACHE = "@CACHE_NAME@";
const FILES = ["./", "index.html", "manifest.webmanifest", "skyshell.js", "skyshell.wasm", "icon-192.png",
               "icon-512.png"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
                      .then((names) => Promise.all(names.filter((name) => name !== CACHE).map((name) => caches.delete(name))))
                      .then(() => self.clients.claim()));
});

// The game's own files come from the cache; the query (scene, seed, ...) does not change them.
self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith(caches.open(CACHE).then((cache) =>
      cache.match(event.request, { ignoreSearch: true }).then((hit) => hit || fetch(event.request))));
});
