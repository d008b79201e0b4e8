// Frame time of the web build in the busiest combat scene flown by the autopilot, at 1280x720 and
// on a phone's screen, in headless Chromium with frame pacing off so a frame starts as soon as
// the last one is done (`--paced`: at the browser's own 60 Hz). Prints, for each size, the time
// between frames, the time the game's own frame callback takes, and that time with the frame's
// drawing finished, waited for by reading one pixel back (mean, median, 95th percentile, longest,
// frames over 16.7 ms). Each size runs in a fresh browser. The scene is drawn at the screen's
// own pixels (`--adaptive`: at the share the game chooses when frames run long).
// `node tests/web/measure-frames.mjs [FRAMES] [--paced] [--adaptive]` after `./run web`'s build; not part of the suite.
import puppeteer from "puppeteer-core";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { serve } from "../../web/serve.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const site = process.env.SKYSHELL_WEB_DIR || join(root, "build", "web");
const frames = Number(process.argv.slice(2).find((a) => /^\d+$/.test(a)) || 600);
const paced = process.argv.includes("--paced");
const adaptive = process.argv.includes("--adaptive");
const sizes = [
  { name: "1280x720", viewport: { width: 1280, height: 720, deviceScaleFactor: 1 } },
  { name: "phone 844x390 at 3 device pixels",
    viewport: { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true } },
];

// Wraps the page's animation-frame callbacks to time each one, and records when each frame began.
// After the callback one pixel is read back: the browser draws a frame's calls later, in its GPU
// process, and only a read waits for them (gl.finish() there is a flush), so the time to the read
// is the frame's whole work, as the native window's present with llvmpipe is. The read also keeps
// the page from queueing frames ahead of the GPU process.
function timeFrames() {
  const original = window.requestAnimationFrame.bind(window);
  window.frameLog = { starts: [], work: [], finished: [] };
  let gl = null;
  const pixel = new Uint8Array(4);
  window.requestAnimationFrame = (callback) => original((stamp) => {
    const begin = performance.now();
    window.frameLog.starts.push(begin);
    try {
      callback(stamp);
    } finally {
      window.frameLog.work.push(performance.now() - begin);
      gl = gl || document.getElementById("canvas").getContext("webgl2");
      if (gl) gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
      window.frameLog.finished.push(performance.now() - begin);
    }
  });
}

function summary(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mean = values.reduce((sum, v) => sum + v, 0) / values.length;
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * q))];
  const over = values.filter((v) => v > 1000 / 60).length;
  return { mean, median: at(0.5), p95: at(0.95), max: sorted[sorted.length - 1], over };
}

const args = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
              "--mute-audio"];
if (!paced) args.push("--disable-frame-rate-limit", "--disable-gpu-vsync");
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
const server = await serve(site, 0);
const url = `http://127.0.0.1:${server.address().port}/?scene=MainAndroid&autopilot&seed=3`;
try {
  // Each size in a browser of its own, so neither inherits the other's warmed caches.
  for (const size of sizes) {
    const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
                                             headless: true, args });
    const page = await browser.newPage();
    await page.setViewport(size.viewport);
    await page.evaluateOnNewDocument(timeFrames);
    await page.goto(url);
    await page.waitForFunction(() => window.skyshell && window.skyshell.startedAt, { timeout: 90000 });
    // The scene at the screen's own pixels, as the native window draws it (a slow page would
    // otherwise draw fewer of them on its own).
    if (!adaptive) await page.evaluate(() => Module._skyshellFixRenderScale(1));
    // Past the loading and the first seconds of the fight.
    await new Promise((done) => setTimeout(done, 3000));
    const from = await page.evaluate(() => window.frameLog.starts.length);
    await page.waitForFunction((n) => window.frameLog.starts.length >= n, { timeout: 600000, polling: 200 },
                               from + frames + 1);
    const log = await page.evaluate(() => window.frameLog);
    const starts = log.starts.slice(from, from + frames + 1);
    const between = starts.slice(1).map((t, i) => t - starts[i]);
    const work = log.work.slice(from, from + frames);
    const finished = log.finished.slice(from, from + frames);
    const canvas = await page.evaluate(() => {
      const c = document.getElementById("canvas");
      return `${c.width}x${c.height}`;
    });
    const state = await page.evaluate(() => window.skyshell.state());
    console.log(`  scene drawn at ${state.renderScale} of the screen's pixels`);
    const show = (s) => `mean ${s.mean.toFixed(2)} ms, median ${s.median.toFixed(2)} ms, 95% ${s.p95.toFixed(2)} ms, ` +
                        `longest ${s.max.toFixed(1)} ms, ${s.over} over 16.7 ms`;
    console.log(`${size.name} (canvas ${canvas}), ${frames} frames, ending in ${state.scene} at ${state.time.toFixed(1)} s\n  between frames: ${show(summary(between))}` +
                `\n  frame callback: ${show(summary(work))}\n  callback and one pixel read back: ${show(summary(finished))}`);
    await browser.close();
  }
} finally {
  server.closeAllConnections?.();
  await new Promise((done) => server.close(done));
}
