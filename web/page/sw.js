// The game's offline copy. The cache is named after this build's files: a new build installs
// a new cache and removes the old one, so players never mix two builds.
const CACHE = "@CACHE_NAME@";
// What the page fetches before the game starts, and what it may fetch later (the browser asks for
// the manifest and icons when it pleases, through caches of its own).
const GAME = ["skyshell.js", "skyshell.wasm"];
const EXTRAS = ["manifest.webmanifest", "icon-192.png", "icon-512.png"];

// The page registers this worker once the game runs, so the files it fetched are in the
// browser's HTTP cache: copying them from there ("force-cache") downloads nothing again. The
// page itself is taken from the address it was opened at, and kept as "./" and "index.html". The
// manifest and icons are copied only if the HTTP cache has them; otherwise the first time the
// page asks for them through this worker.
async function fill(cache) {
  const fromHttpCache = (url, mode) => fetch(new Request(url, { cache: mode, mode: "same-origin" })).then((response) => {
    if (!response.ok) throw new Error(`${url}: ${response.status}`);
    return response;
  });
  const pages = await self.clients.matchAll({ type: "window", includeUncontrolled: true });
  const opened = pages.map((page) => new URL(page.url)).find((url) => url.origin === location.origin);
  const page = await fromHttpCache(opened ? opened.href : "./", "force-cache");
  await cache.put("index.html", page.clone());
  await cache.put("./", page);
  await Promise.all(GAME.map((file) => fromHttpCache(file, "force-cache").then((response) => cache.put(file, response))));
  await Promise.all(EXTRAS.map((file) => fromHttpCache(file, "only-if-cached")
                                             .then((response) => cache.put(file, response))
                                             .catch(() => {})));
}

const ours = (url) => url.origin === location.origin &&
                      [...GAME, ...EXTRAS].some((file) => url.pathname.endsWith("/" + file));

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then(fill).then(() => self.skipWaiting()));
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
      cache.match(event.request, { ignoreSearch: true }).then((hit) => hit || fetch(event.request).then((response) => {
        // One of ours the copy lacked: kept from now on.
        if (response.ok && ours(new URL(event.request.url))) event.waitUntil(cache.put(event.request, response.clone()));
        return response;
      }))));
});
