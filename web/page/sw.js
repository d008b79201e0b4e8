// The game's offline copy. The cache is named after this build's files: a new build installs
// a new cache and removes the old one, so players never mix two builds.
const CACHE = "@CACHE_NAME@";
const FILES = ["manifest.webmanifest", "skyshell.js", "skyshell.wasm", "icon-192.png", "icon-512.png"];

// The page registers this worker once the game runs, so the files it fetched are in the
// browser's HTTP cache: copying them from there ("force-cache") downloads nothing again. The
// page itself is taken from the address it was opened at, and kept as "./" and "index.html".
async function fill(cache) {
  const fromHttpCache = (url) => fetch(new Request(url, { cache: "force-cache" })).then((response) => {
    if (!response.ok) throw new Error(`${url}: ${response.status}`);
    return response;
  });
  const pages = await self.clients.matchAll({ type: "window", includeUncontrolled: true });
  const opened = pages.map((page) => new URL(page.url)).find((url) => url.origin === location.origin);
  const page = await fromHttpCache(opened ? opened.href : "./");
  await cache.put("index.html", page.clone());
  await cache.put("./", page);
  await Promise.all(FILES.map((file) => fromHttpCache(file).then((response) => cache.put(file, response))));
}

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
      cache.match(event.request, { ignoreSearch: true }).then((hit) => hit || fetch(event.request))));
});
