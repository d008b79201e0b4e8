// Frame time of the web build in the busiest combat scene flown by the autopilot, at 1280x720 and
// on a phone's screen, in headless Chromium with frame pacing off so a frame starts as soon as
// the last one is done (`--paced`: at the browser's own 60 Hz). Each frame's drawing is waited
// for by reading one pixel back, so a frame's time is its whole work.
//
// By default both sides play on the game's fixed frame delta: frame k shows the same moment of
// the same fight however long the frames take, and the scene is drawn at the screen's own pixels.
// `--adaptive` is the player's run instead: the wall clock, and the render scale the game picks.
// `--native` runs the desktop window (build/release/skyshell under xvfb-run) at the same canvas
// size, seed and frames right after each browser run and prints the ratio; `--rounds N` repeats
// the pairs. `--cores LIST` (taskset's form, 0-7) puts both on the same cores: the native run is
// started under taskset, and every process of the browser is moved there once the page runs
// (Chromium gives its GPU process all cores whatever it was started on). llvmpipe starts a
// thread for each core it may use, SwiftShader one for each core of the machine;
// `--native-threads N` sets llvmpipe's count (LP_NUM_THREADS) to compare like with like.
// `node tests/web/measure-frames.mjs [FRAMES] [--native] [--rounds N] [--cores LIST] [--native-threads N]
//   [--paced] [--adaptive] [--only phone|1280x720]`
// after `./run web`'s build; not part of the suite.
import puppeteer from "puppeteer-core";
import { spawnSync } from "node:child_process";
import { existsSync } from "node:fs";
import { loadavg } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { serve } from "../../web/serve.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const site = process.env.SKYSHELL_WEB_DIR || join(root, "build", "web");
const program = process.env.SKYSHELL_NATIVE || join(root, "build", "release", "skyshell");
const argv = process.argv.slice(2);
const option = (name) => {
  const at = argv.indexOf(name);
  return at >= 0 ? argv[at + 1] : undefined;
};
const frames = Number(argv.find((a, i) => /^\d+$/.test(a) && !argv[i - 1]?.startsWith("--")) || 600);
const paced = argv.includes("--paced");
const adaptive = argv.includes("--adaptive");
const native = argv.includes("--native");
const rounds = Number(option("--rounds") || 1);
const only = option("--only");
const cores = option("--cores");
const nativeThreads = option("--native-threads");
// As the native window's profile: the first frames (loading, shaders, the first uploads) left out.
const startFrames = 120;
const sizes = [
  { name: "1280x720", viewport: { width: 1280, height: 720, deviceScaleFactor: 1 } },
  { name: "phone", viewport: { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true } },
].filter((size) => !only || size.name === only);

// Wraps the page's animation-frame callbacks (the game's main loop is the only one) to time each.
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
const show = (s) => `mean ${s.mean.toFixed(2)} ms, median ${s.median.toFixed(2)} ms, 95% ${s.p95.toFixed(2)} ms, ` +
                    `longest ${s.max.toFixed(1)} ms, ${s.over} over 16.7 ms`;
const load = () => loadavg()[0].toFixed(1);

const args = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
              "--mute-audio"];
if (!paced) args.push("--disable-frame-rate-limit", "--disable-gpu-vsync");
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");

// The browser's processes and every thread of theirs onto the given cores.
function pinBrowser(browser) {
  const pids = [browser.process().pid];
  for (let i = 0; i < pids.length; ++i) {
    const children = spawnSync("ps", ["-o", "pid=", "--ppid", String(pids[i])], { encoding: "utf8" }).stdout;
    pids.push(...children.split(/\s+/).filter(Boolean).map(Number));
  }
  for (const pid of pids) spawnSync("taskset", ["-a", "-p", "-c", cores, String(pid)], { stdio: "ignore" });
  return pids.length;
}

async function browserRun(server, size) {
  // The fixed clock: the game ends itself after its frames (a picture is what asks for the fixed
  // delta; it stays in the page's scratch folder).
  const query = adaptive ? "" : `&frames=${startFrames + frames}&screenshot=frames.png`;
  const url = `http://127.0.0.1:${server.address().port}/?scene=MainAndroid&autopilot&seed=3${query}`;
  // Each run in a browser of its own, so none inherits another's warmed caches.
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
                                           headless: true, args });
  try {
    const page = await browser.newPage();
    await page.setViewport(size.viewport);
    await page.evaluateOnNewDocument(timeFrames);
    await page.goto(url);
    await page.waitForFunction(() => window.skyshell && window.skyshell.startedAt, { timeout: 90000 });
    if (cores) pinBrowser(browser);
    let from;
    if (adaptive) {
      // Past the loading and the first seconds of the fight, on the clock the player has.
      await new Promise((done) => setTimeout(done, 3000));
      from = await page.evaluate(() => window.frameLog.starts.length);
    } else {
      from = startFrames;
    }
    await page.waitForFunction((n) => window.frameLog.finished.length >= n, { timeout: 900000, polling: 200 },
                               from + frames);
    const log = await page.evaluate(() => window.frameLog);
    const state = await page.evaluate(() => window.skyshell.state());
    const canvas = await page.evaluate(() => {
      const c = document.getElementById("canvas");
      return { width: c.width, height: c.height };
    });
    const starts = log.starts.slice(from, from + frames);
    const between = starts.slice(1).map((t, i) => t - starts[i]);
    const finished = summary(log.finished.slice(from, from + frames));
    console.log(`browser ${size.name} (canvas ${canvas.width}x${canvas.height}), frames ${from} to ${from + frames}, ` +
                `${state.scene} at ${state.time.toFixed(1)} s, scene at ${state.renderScale} of the pixels, load ${load()}` +
                `\n  between frames: ${show(summary(between))}` +
                `\n  frame callback: ${show(summary(log.work.slice(from, from + frames)))}` +
                `\n  callback and one pixel read back: ${show(finished)}`);
    return { canvas, finished };
  } finally {
    await browser.close();
  }
}

// The desktop window on llvmpipe at the same size, seed and frames, its own profile read (the
// frames after the same start-up ones).
function nativeRun(canvas) {
  const screen = `${Math.max(canvas.width, 1280) + 64}x${Math.max(canvas.height, 720) + 64}x24`;
  const command = [program, "--scene", "MainAndroid", "--autopilot", "--seed", "3",
                   "--frames", String(startFrames + frames), "--size", `${canvas.width}x${canvas.height}`];
  // A picture at the end is what puts the window on the fixed frame delta, as the page.
  if (!adaptive) command.push("--screenshot", "/tmp/skyshell-measure-frames.png");
  const xvfb = ["xvfb-run", "-a", "-s", `-screen 0 ${screen}`, ...command];
  const env = { ...process.env, SDL_AUDIODRIVER: "none", SKYSHELL_PROFILE: "1" };
  if (nativeThreads) env.LP_NUM_THREADS = nativeThreads;
  const run = cores ? spawnSync("taskset", ["-c", cores, ...xvfb], { env, encoding: "utf8" })
                    : spawnSync(xvfb[0], xvfb.slice(1), { env, encoding: "utf8" });
  const line = (run.stderr || "").split("\n").find((l) => l.includes("frame profile")) || "";
  const figures = line.match(/mean ([\d.]+) ms \(median ([\d.]+), 95% ([\d.]+)/);
  if (run.status !== 0 || !figures)
    throw new Error(`the native window failed (${run.status}): ${run.stderr || run.error}`);
  console.log(`native ${canvas.width}x${canvas.height}, llvmpipe threads ${nativeThreads || "its own count"}, load ${load()}\n  ${line.replace(/^skyshell: /, "")}`);
  return { mean: Number(figures[1]), median: Number(figures[2]), p95: Number(figures[3]) };
}

if (native && !existsSync(program)) throw new Error(`no native program at ${program} (build build/release first)`);
const server = await serve(site, 0);
const pairs = [];
try {
  for (let round = 1; round <= rounds; ++round)
    for (const size of sizes) {
      const web = await browserRun(server, size);
      if (!native) continue;
      const own = nativeRun(web.canvas);
      const ratio = { size: size.name, mean: web.finished.mean / own.mean, p95: web.finished.p95 / own.p95 };
      pairs.push(ratio);
      console.log(`  browser against native: ${ratio.mean.toFixed(2)}x by the mean, ${ratio.p95.toFixed(2)}x by the 95%`);
    }
} finally {
  server.closeAllConnections?.();
  await new Promise((done) => server.close(done));
}
if (pairs.length > 1)
  for (const size of sizes) {
    const mine = pairs.filter((p) => p.size === size.name).map((p) => p.mean.toFixed(2));
    console.log(`${size.name}: browser against native by the mean, each round: ${mine.join(", ")}`);
  }
