// A phone's first visit over a slow mobile link: the page served through a link of 1.6 Mbit/s
// with 150 ms round trips (throttled here, at the server's side, so the browser's own caching and
// compression are what a player gets), in a fresh browser each run. Prints, for each run, the
// time from the navigation to the game's first drawn frame, the bytes that crossed the link and
// the requests, then the median.
// `node tests/web/first-visit.mjs [RUNS] [--uncompressed]` after `./run web`'s build; not part of
// the suite.
import puppeteer from "puppeteer-core";
import { mkdtemp, rm } from "node:fs/promises";
import { createServer, connect } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { serve } from "../../web/serve.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const site = process.env.SKYSHELL_WEB_DIR || join(root, "build", "web");
const runs = Number(process.argv.slice(2).find((a) => /^\d+$/.test(a)) || 3);
const compress = !process.argv.includes("--uncompressed");
const bytesPerSecond = 1.6e6 / 8;
const roundTrip = 150;
const piece = 1460 * 8;  // sent a few packets at a time, so links share the rate fairly

// One link for all the page's connections: what the server sends queues for the link's rate,
// and every byte in either direction arrives half a round trip later. A new connection waits a
// round trip first, as its handshake would.
function throttle(upstreamPort) {
  let linkFree = 0;
  const counted = { bytes: 0, connections: 0 };
  const later = (ms, work) => setTimeout(work, Math.max(0, ms));
  const proxy = createServer((client) => {
    counted.connections += 1;
    const opened = Date.now();
    const server = connect(upstreamPort, "127.0.0.1");
    client.on("data", (data) => later(opened + roundTrip - Date.now() + roundTrip / 2, () => server.write(data)));
    server.on("data", (data) => {
      for (let at = 0; at < data.length; at += piece) {
        const part = data.subarray(at, at + piece);
        const now = Date.now();
        linkFree = Math.max(linkFree, now) + (part.length / bytesPerSecond) * 1000;
        counted.bytes += part.length;
        later(linkFree + roundTrip / 2 - now, () => client.write(part));
      }
    });
    const close = () => later(linkFree + roundTrip / 2 - Date.now() + 1, () => { client.end(); server.end(); });
    server.on("end", close);
    client.on("end", () => server.end());
    server.on("error", () => client.destroy());
    client.on("error", () => server.destroy());
  });
  return new Promise((done) => proxy.listen(0, "127.0.0.1", () => done({ proxy, counted })));
}

const args = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
              "--mute-audio"];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
const phone = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };

const server = await serve(site, 0, "127.0.0.1", { compress });
const times = [];
try {
  for (let run = 0; run < runs; ++run) {
    const { proxy, counted } = await throttle(server.address().port);
    let requests = 0;
    const onRequest = () => { requests += 1; };
    server.on("request", onRequest);
    const profile = await mkdtemp(join(tmpdir(), "skyshell-first-visit-"));
    const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
                                             headless: true, args, userDataDir: profile });
    const page = await browser.newPage();
    await page.setViewport(phone);
    await page.goto(`http://127.0.0.1:${proxy.address().port}/`, { waitUntil: "domcontentloaded", timeout: 120000 });
    // Timed in the page, from the navigation's start to the end of the first frame the game drew.
    const firstFrame = await (await page.waitForFunction(
        () => window.skyshell && window.skyshell.startedAt && window.skyshell.state().frames >= 1 && performance.now(),
        { polling: "raf", timeout: 120000 })).jsonValue();
    // The offline copy's downloads, if any, come after: counted once it is done.
    await page.waitForFunction(async () => (await navigator.serviceWorker.ready).active, { timeout: 120000 });
    await new Promise((done) => setTimeout(done, 1000));
    times.push(firstFrame);
    console.log(`run ${run + 1}: first frame after ${(firstFrame / 1000).toFixed(2)} s; by the offline copy's end ` +
                `${(counted.bytes / 1e6).toFixed(2)} MB over the link, ${requests} requests, ` +
                `${counted.connections} connections`);
    await browser.close();
    server.off("request", onRequest);
    await new Promise((done) => proxy.close(done));
    await rm(profile, { recursive: true, force: true });
  }
} finally {
  server.closeAllConnections?.();
  await new Promise((done) => server.close(done));
}
const sorted = [...times].sort((a, b) => a - b);
console.log(`${compress ? "compressed" : "uncompressed"}, 1.6 Mbit/s, ${roundTrip} ms round trip: median first frame ` +
            `${(sorted[Math.floor(sorted.length / 2)] / 1000).toFixed(2)} s over ${runs} runs`);
