// What still screens cost beside play, on a phone's screen in headless Chromium paced at 60 Hz:
// for the title, combat, the pause screen and the game-over screen, the CPU the browser's GPU
// process spends (SwiftShader draws there), the WebGL draw calls, and the bytes uploaded into
// buffers a frame. `node tests/web/measure-still.mjs [SECONDS]` after `./run web`'s build; not
// part of the suite.
import puppeteer from "puppeteer-core";
import { readFile, readdir } from "node:fs/promises";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { serve } from "../../web/serve.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const site = process.env.SKYSHELL_WEB_DIR || join(root, "build", "web");
const seconds = Number(process.argv[2] || 5);
const phone = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Counts WebGL draws and buffer uploads, and the animation frames they fall in.
function countGl() {
  window.glCount = { draws: 0, uploads: 0, frames: 0 };
  const proto = WebGL2RenderingContext.prototype;
  for (const name of ["drawArrays", "drawElements", "drawArraysInstanced", "drawElementsInstanced"]) {
    const original = proto[name];
    proto[name] = function (...args) { window.glCount.draws += 1; return original.apply(this, args); };
  }
  for (const name of ["bufferData", "bufferSubData"]) {
    const original = proto[name];
    proto[name] = function (...args) {
      const data = args[1];
      if (data && typeof data === "object" && "byteLength" in data) {
        // bufferData(target, view, usage, offset, length) in WebGL 2: the bytes actually sent.
        const length = name === "bufferData" ? args[4] : args[4];
        const size = data.BYTES_PER_ELEMENT || 1;
        window.glCount.uploads += length ? length * size : data.byteLength - (args[3] || 0) * size;
      }
      return original.apply(this, args);
    };
  }
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => raf((stamp) => { window.glCount.frames += 1; callback(stamp); });
}

// The GPU process among the browser's descendants (/usr/bin/chromium is a script that starts it).
async function gpuProcess(browser) {
  const parents = new Map(), gpu = [];
  for (const entry of await readdir("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const status = await readFile(`/proc/${entry}/status`, "utf8");
      parents.set(Number(entry), Number(/PPid:\s+(\d+)/.exec(status)[1]));
      // Chromium writes its arguments over its own, as one string.
      if ((await readFile(`/proc/${entry}/cmdline`, "utf8")).includes("--type=gpu-process"))
        gpu.push(Number(entry));
    } catch { /* gone */ }
  }
  const ours = (pid) => {
    for (let at = pid; at > 1; at = parents.get(at)) if (at === browser.process().pid) return true;
    return false;
  };
  return gpu.find(ours);
}

async function cpuSeconds(pid) {
  const fields = (await readFile(`/proc/${pid}/stat`, "utf8")).split(") ")[1].split(" ");
  return (Number(fields[11]) + Number(fields[12])) / 100;  // utime + stime in clock ticks
}

const args = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
              "--mute-audio"];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
const server = await serve(site, 0);
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true, args });
try {
  const page = await browser.newPage();
  await page.emulate({ viewport: phone, userAgent: "Mozilla/5.0 (Linux; Android 14; Pixel 8) Mobile" });
  await page.evaluateOnNewDocument(countGl);
  let gpu = null;
  const state = () => page.evaluate(() => window.skyshell.state());
  const tap = async (widget) => {
    const s = await state();
    const r = s.widgets[widget];
    await page.touchscreen.tap(r[0] + r[2] / 2, r[1] + r[3] / 2);
  };
  async function measure(name) {
    const before = await page.evaluate(() => ({ ...window.glCount }));
    const cpu = await cpuSeconds(gpu);
    await sleep(seconds * 1000);
    const after = await page.evaluate(() => ({ ...window.glCount }));
    const used = (await cpuSeconds(gpu)) - cpu;
    const frames = after.frames - before.frames;
    console.log(`${name.padEnd(16)} GPU process ${(used / seconds * 100).toFixed(0).padStart(4)}% CPU, ` +
                `${((after.draws - before.draws) / seconds).toFixed(0).padStart(5)} draws/s, ` +
                `${(frames / seconds).toFixed(0)} frames/s, ` +
                `${((after.uploads - before.uploads) / Math.max(frames, 1) / 1024).toFixed(1)} KiB uploaded a frame`);
    return used;
  }
  await page.goto(base + "?seed=3");
  await page.waitForFunction(() => window.skyshell && window.skyshell.startedAt, { timeout: 90000 });
  gpu = await gpuProcess(browser);
  if (!gpu) throw new Error("no GPU process found");
  await sleep(3000);
  await measure("title");
  await page.goto(base + "?scene=MainAndroid&seed=3");
  await page.waitForFunction(() => window.skyshell && window.skyshell.startedAt, { timeout: 90000 });
  await sleep(8000);  // past the welcome messages, the planes arriving
  const combat = await measure("combat");
  await tap("pauseButton");
  await sleep(1000);
  const paused = await measure("paused");
  await tap("resumeButton");
  await sleep(500);
  console.log(`pause screen: ${(paused / combat * 100).toFixed(1)}% of combat's GPU process CPU`);
} finally {
  await browser.close();
  server.closeAllConnections?.();
  await new Promise((done) => server.close(done));
}
