// The web build in headless Chromium, played by touch on a phone's screen: the title, a combat
// game steered and fired with two fingers at once, pause and exit, the race, settings and high
// scores kept across a reload, and the game loading and playing with the network gone.
// Run by `./run test` after `./run web`'s build; screenshots go to build/web-tests/.
import puppeteer from "puppeteer-core";
import { spawnSync } from "node:child_process";
import { existsSync } from "node:fs";
import { mkdir, readFile, rm, writeFile } from "node:fs/promises";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { serve } from "../../web/serve.mjs";
import { stored, storedFileTests } from "./stored-files.mjs";
import { sleep, waitForState } from "./polling.mjs";
import { newPage } from "./targets.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const root = join(here, "..", "..");
const site = process.env.SKYSHELL_WEB_DIR || join(root, "build", "web");
const shots = process.env.SKYSHELL_WEB_SHOTS || join(root, "build", "web-tests");
// A phone held sideways (a 6.1-inch screen's CSS size and pixel ratio).
const phone = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };


class Game {
  constructor(page, client) {
    this.page = page;
    this.client = client;
  }
  state() { return this.page.evaluate(() => window.skyshell.state()); }
  async open(url) {
    const started = Date.now();
    await this.page.goto(url);
    await this.page.waitForFunction(() => window.skyshell && window.skyshell.startedAt, { timeout: 90000 });
    // The first frame is drawn once the game has run one.
    await this.waitFor((s) => s.frames >= 1, "a first frame", 30000);
    return Date.now() - started;
  }
  // Polls the game's state until `test` holds; fails with `what` after `ms`.
  waitFor(test, what, ms = 30000) { return waitForState(() => this.state(), test, what, ms); }
  async centreOf(widget) {
    const s = await this.state();
    const rect = s.widgets[widget];
    if (!rect) throw new Error(`no widget "${widget}" on screen in ${s.scene}: ${Object.keys(s.widgets)}`);
    const canvas = await this.page.evaluate(() => {
      const r = document.getElementById("canvas").getBoundingClientRect();
      return { x: r.left, y: r.top };
    });
    return { x: canvas.x + rect[0] + rect[2] / 2, y: canvas.y + rect[1] + rect[3] / 2, width: rect[2] };
  }
  async tap(widget) {
    const at = await this.centreOf(widget);
    await this.page.touchscreen.tap(at.x, at.y);
  }
  // Several fingers at once, through the browser's own touch input.
  touches(type, points) {
    return this.client.send("Input.dispatchTouchEvent", {
      type, touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: p.id, radiusX: 4, radiusY: 4, force: 1 })),
    });
  }
  text(state, prefix) {
    const found = state.texts.find((t) => t.text.startsWith(prefix));
    return found ? found.text : null;
  }
  async shot(name) {
    await this.page.screenshot({ path: join(shots, name + ".png") });
  }
}

async function launch(userDataDir) {
  const args = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
                "--autoplay-policy=no-user-gesture-required", "--mute-audio"];
  // Chromium's sandbox cannot start as root (CI containers); elsewhere it stays on.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return puppeteer.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true, args,
                            userDataDir, protocolTimeout: 180000 });
}

async function phonePage(browser) {
  const page = await newPage(browser);
  await page.emulate({ viewport: phone,
                       userAgent: "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) " +
                                  "Chrome/120.0 Mobile Safari/537.36" });
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  page.errors = errors;
  // What the game itself says on its terminal (standard error reaches the console).
  page.said = [];
  page.on("console", (message) => { if (message.text().startsWith("skyshell:")) page.said.push(message.text()); });
  return new Game(page, await page.createCDPSession());
}

const tests = [];
const test = (name, run) => tests.push({ name, run });

let base = "";
let measured = {};

test("the title shows on a phone's screen, its canvas in device pixels", async (browser) => {
  const game = await phonePage(browser);
  measured.firstFrameMs = await game.open(base + "?seed=3");
  const s = await game.waitFor((s) => s.scene === "Home" && game.text(s, "Play"), "the title's Play button");
  const canvas = await game.page.evaluate(() => {
    const c = document.getElementById("canvas");
    return { width: c.width, height: c.height, css: c.clientWidth };
  });
  if (canvas.css !== phone.width) throw new Error(`the canvas is ${canvas.css} CSS pixels wide, not the screen's`);
  // Three device pixels a CSS pixel on this phone, as many as the screen has.
  if (canvas.width !== phone.width * 3) throw new Error(`canvas ${canvas.width} pixels wide`);
  if (!s.texts.some((t) => t.text === "SKYSHELL")) throw new Error("no title text");
  // Every font it embeds is read: the text's, the titles' and the buttons' icons (cut to the game's).
  const fonts = game.page.said.filter((line) => /font/.test(line));
  if (fonts.length) throw new Error(fonts.join("; "));
  await game.shot("title");
  if (game.page.errors.length) throw new Error(game.page.errors.join("; "));
  await game.page.close();
});

// A browser with no touch screen plays the keyboard build; a phone the touch build, whose combat
// scene sits at the same build index.
test("the build follows the screen: keyboard members without touch, touch members on a phone", async (browser) => {
  const desk = await newPage(browser);
  await desk.setViewport({ width: 1280, height: 720 });
  const desktop = new Game(desk, await desk.createCDPSession());
  await desktop.open(base + "?scene=1&seed=3");
  await desktop.waitFor((s) => s.scene === "Main", "the keyboard build's combat scene");
  await desk.close();
  const phone = await phonePage(browser);
  await phone.open(base + "?scene=1&seed=3");
  await phone.waitFor((s) => s.scene === "MainAndroid", "the touch build's combat scene");
  await phone.page.close();
});

// Both fingers count at once: the thumb's stick deflects while the other finger's held FIRE keeps
// the mini-gun's rounds coming (whether they hit depends on where the planes fly, so the score is
// not what this asks).
test("combat: two fingers steer and fire at once; pause, resume, exit to the title", async (browser) => {
  const game = await phonePage(browser);
  await game.open(base + "?seed=3");
  await game.tap("playButton");
  await game.waitFor((s) => s.widgets.combatButton, "the mode buttons");
  await game.tap("combatButton");
  await game.waitFor((s) => s.scene === "MainAndroid" && s.widgets.fireButton && s.widgets.androidJoystick,
                     "the combat scene's controls");
  // The mini-gun streams while fire is held.
  await game.tap("miniGunButton");
  const stick = await game.centreOf("androidJoystick");
  const fire = await game.centreOf("fireButton");
  const before = (await game.state()).shots;
  await game.touches("touchStart", [{ ...stick, id: 1 }, { ...fire, id: 2 }]);
  const thumb = { x: stick.x + stick.width * 0.3, y: stick.y, id: 1 };
  await game.touches("touchMove", [thumb, { ...fire, id: 2 }]);
  // Rounds fly a second and go: a stream keeps many in the air, a tap's missile is one.
  await game.waitFor((s) => s.stickKnob && s.stickKnob[0] > 20 && s.shots >= before + 10,
                     "the knob pushed right and the gun streaming together");
  await game.shot("combat-two-fingers");
  // The fire finger lifts alone (Chromium ends the touch points a touchEnd names), the thumb
  // stays: the knob holds and the stream dies away.
  const held = await game.state();
  await game.touches("touchEnd", [{ ...fire, id: 2 }]);
  await game.waitFor((s) => s.stickKnob[0] > 20 && s.shots <= held.shots / 2, "the stream ending under the thumb");
  await game.touches("touchEnd", []);
  await game.waitFor((s) => Math.abs(s.stickKnob[0]) < 1e-3, "the knob back home");

  await game.tap("pauseButton");
  await game.waitFor((s) => s.timeScale === 0 && s.widgets.resumeButton, "the pause screen");
  await game.shot("paused");
  await game.tap("resumeButton");
  await game.waitFor((s) => s.timeScale === 1 && !s.widgets.resumeButton, "play to resume");
  await game.tap("pauseButton");
  const paused = await game.waitFor((s) => s.timeScale === 0, "the pause screen again");
  const exit = Object.keys(paused.widgets).find((name) => /exit|menu|quit/i.test(name) && name !== "pauseButton");
  if (!exit) throw new Error(`no way out on the pause screen: ${Object.keys(paused.widgets)}`);
  await game.tap(exit);
  await game.waitFor((s) => s.widgets.exitYesButton, "the question whether to leave");
  await game.tap("exitYesButton");
  await game.waitFor((s) => s.scene === "Home", "the title after leaving the game");
  // The game just played is kept in IndexedDB's folder and listed on the page, reached from the
  // high-scores board: downloaded, it is a replay the native program verifies; opened again as a
  // file (a phone has no drag and drop), it plays.
  const kept = await game.page.evaluate(() => window.skyshell.replays());
  if (!kept.includes("best-combat.skyreplay") || !kept.some((name) => /^game-\d{8}-combat\.skyreplay$/.test(name)))
    throw new Error(`the game was not kept: ${kept}`);
  await game.tap("creditsButton");
  await game.waitFor((s) => s.widgets.replayListButton, "the board's way to the replays");
  await game.shot("high-scores-replays");
  await game.tap("replayListButton");
  const entry = 'li[data-file^="game-"][data-mode="combat"]';
  await game.page.waitForSelector(`#replays:not([hidden]) ${entry}`, { timeout: 10000 });
  for (const [name, viewport] of [["replay-list", phone],
                                  ["replay-list-upright", { ...phone, width: 390, height: 844, isLandscape: false }]]) {
    await game.page.setViewport(viewport);
    await sleep(300);
    await game.shot(name);
    // Every control a thumb can hit, on the screen, its text not cut off.
    const bad = await game.page.evaluate(() => [...document.querySelectorAll("#replays button")].filter((b) => {
      const r = b.getBoundingClientRect();
      return r.top >= 0 && r.top < innerHeight && (r.height < 44 || r.width < 44 || r.left < 0 || r.right > innerWidth ||
                                                   b.scrollWidth > b.clientWidth + 1);
    }).map((b) => b.textContent));
    if (bad.length) throw new Error(`${name}: controls too small or off the screen: ${bad}`);
  }
  await game.page.setViewport(phone);
  const listed = await game.page.$$eval("#replaysList li", (items) => items.map((i) => i.dataset.file));
  if (!listed.includes("best-combat.skyreplay")) throw new Error(`the list shows ${listed}`);
  if (await game.page.$(`${entry} button.race`)) throw new Error("a combat game offered as a ghost to race");

  const downloads = join(shots, "downloads");
  await rm(downloads, { recursive: true, force: true });
  await mkdir(downloads, { recursive: true });
  await game.client.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
  const file = await game.page.$eval(entry, (item) => item.dataset.file);
  await game.page.tap(`${entry} button.download`);
  const saved = join(downloads, file);
  for (let waited = 0; !existsSync(saved) && waited < 100; waited++) await sleep(100);
  const bytes = await readFile(saved);
  if (bytes.subarray(0, 15).toString() !== "SKYSHELL-REPLAY") throw new Error(`${file} downloaded is not a replay`);
  const native = process.env.SKYSHELL_NATIVE || join(root, "build", "release", "skyshell");
  if (existsSync(native)) {
    const verified = spawnSync(native, ["--headless", "--verify", saved], { encoding: "utf8" });
    if (verified.status !== 0) throw new Error(`the native --verify says of ${file}: ${verified.stdout}${verified.stderr}`);
  }

  const [chooser] = await Promise.all([game.page.waitForFileChooser({ timeout: 10000 }), game.page.tap("#replaysOpen")]);
  await chooser.accept([saved]);
  const opened = `li[data-file="${file}"] button.watch`;
  await game.page.waitForFunction((file) => document.getElementById("replaysNote").textContent.startsWith("Opened " + file),
                                  { timeout: 10000 }, file);
  if (!(await game.page.$eval("#replaysList li", (item) => item.querySelector("button.remove") !== null)))
    throw new Error("the opened file is not listed first");
  // A file that is no replay is refused with the reason and not kept.
  const notReplay = join(shots, "not-a-replay.skyreplay");
  await writeFile(notReplay, "hello");
  const [other] = await Promise.all([game.page.waitForFileChooser({ timeout: 10000 }), game.page.tap("#replaysOpen")]);
  await other.accept([notReplay]);
  await game.page.waitForFunction(() => /cannot be played here: not a replay file/.test(
    document.getElementById("replaysNote").textContent), { timeout: 10000 });
  if (await game.page.$('li[data-file="not-a-replay.skyreplay"]')) throw new Error("a file that is no replay is listed");
  await game.page.tap(`#replaysList li:first-child button.watch`);
  await game.waitFor((s) => s.scene === "MainAndroid", "the opened replay's combat scene");
  if (!(await game.page.$eval("#replays", (box) => box.hidden))) throw new Error("the list stays over the replay");
  await game.shot("replay");
  if (game.page.errors.length) throw new Error(game.page.errors.join("; "));
  await game.page.close();
});

test("the race plays to its end and keeps its high score; a settings slider and it survive a reload", async (browser) => {
  const game = await phonePage(browser);
  // The pilot flies the race, as a player would, until the clock runs out; the address names the
  // player's own settings file, which a pilot's run would otherwise keep out of.
  await game.open(base + "?scene=Race_Game_Android&autopilot&seed=4&settings=/persist/settings.toml");
  await game.waitFor((s) => /^Score: [1-9]/.test(game.text(s, "Score") || ""), "a target passed", 90000);
  await game.shot("race");
  const over = await game.waitFor((s) => game.text(s, "Game Over"), "the race's end", 150000);
  const best = Number(/Score (\d+)/.exec(game.text(over, "Game Over"))[1]);
  await game.shot("race-over");
  // The end's buttons take presses only once the result has been on screen for a second.
  await sleep(1500);
  await game.tap(Object.keys(over.widgets).find((name) => /exit/i.test(name)));
  await game.waitFor((s) => s.widgets.exitYesButton, "the question whether to leave");
  await game.tap("exitYesButton");
  await game.waitFor((s) => s.scene === "Home", "the title after the race");

  // The music volume slider, dragged to about a quarter.
  await game.tap("settingsButton");
  await game.waitFor((s) => s.widgets.musicVolumeSlider, "the settings page");
  const slider = await game.centreOf("musicVolumeSlider");
  const before = (await game.state()).texts.find((t) => t.object === "musicVolumeSliderPercent");
  await game.touches("touchStart", [{ x: slider.x, y: slider.y, id: 5 }]);
  await game.touches("touchMove", [{ x: slider.x - slider.width * 0.3, y: slider.y, id: 5 }]);
  await sleep(300);
  await game.touches("touchEnd", []);
  const moved = await game.waitFor((s) => {
    const p = s.texts.find((t) => t.object === "musicVolumeSliderPercent");
    return p && (!before || p.text !== before.text);
  }, "the slider's percentage to change");
  const percent = moved.texts.find((t) => t.object === "musicVolumeSliderPercent").text;
  await game.shot("settings-moved");
  await game.tap("returnButton");
  // Kept in IndexedDB: its settings file holds the new volume and no copy is under way (a save
  // asked for before the change, the race's kept game, may end first and says nothing of it).
  const wanted = parseInt(percent, 10);
  for (const until = Date.now() + 30000; ; await sleep(250)) {
    const file = await stored(game.page, "/persist/settings.toml");
    const volume = file && /"musicVolume" = ([-+.0-9eE]+)/.exec(file.text);
    if (volume && Math.round(parseFloat(volume[1]) * 100) === wanted &&
        !(await game.page.evaluate(() => Module.persisting)))
      break;
    if (Date.now() > until) throw new Error(`the new volume was not kept: ${file && file.text}`);
  }

  // The title again, as a player coming back would open it.
  await game.open(base + "?seed=3");
  await game.waitFor((s) => s.widgets.settingsButton, "the title after the reload");
  await game.tap("settingsButton");
  const kept = await game.waitFor((s) => s.texts.some((t) => t.object === "musicVolumeSliderPercent" && t.text),
                                  "the settings page's percentages");
  const keptPercent = kept.texts.find((t) => t.object === "musicVolumeSliderPercent").text;
  if (keptPercent !== percent) throw new Error(`the slider came back at ${keptPercent}, not ${percent}`);
  await game.tap("returnButton");
  await game.waitFor((s) => s.widgets.creditsButton, "the title");
  await game.tap("creditsButton");
  const scores = await game.waitFor((s) => s.texts.some((t) => t.text.includes(String(best))), `the high score ${best}`);
  await game.shot("high-scores");
  if (game.page.errors.length) throw new Error(game.page.errors.join("; "));
  await game.page.close();
});

test("a phone's menus: no Quit, no window or key settings, the touch controls shown, no key-only extras",
     async (browser) => {
  const game = await phonePage(browser);
  await game.open(base + "?seed=3");
  const title = await game.waitFor((s) => s.scene === "Home" && s.widgets.playButton, "the title");
  if (title.widgets.quitButton) throw new Error("a Quit button on a page that has nothing to quit to");
  await game.tap("settingsButton");
  const settings = await game.waitFor((s) => s.widgets.musicVolumeSlider && s.widgets.controlsButton,
                                      "the settings page");
  for (const name of ["fullscreenButton", "vsyncButton"])
    if (settings.widgets[name]) throw new Error(`the settings page shows ${name} on a phone`);
  if (!settings.widgets.shakeButton) throw new Error("the comfort switches are missing");
  await game.shot("settings-phone");
  await game.tap("controlsButton");
  const controls = await game.waitFor((s) => s.texts.some((t) => t.text.startsWith("Stick:")),
                                      "the touch controls' picture");
  if (Object.keys(controls.widgets).some((name) => name.startsWith("bind")))
    throw new Error("key bindings on a phone's controls page");
  await game.shot("controls-phone");
  await game.tap("returnButton");
  await game.waitFor((s) => s.widgets.controlsButton, "the settings page again");
  await game.tap("returnButton");
  await game.waitFor((s) => s.widgets.extrasButton, "the title again");
  await game.tap("extrasButton");
  const extras = await game.waitFor((s) => s.widgets.garageButton, "the extras page");
  for (const name of ["splitScreenButton", "prototypeButton"])
    if (extras.widgets[name]) throw new Error(`${name} offered on a phone with no keys`);
  if (game.page.errors.length) throw new Error(game.page.errors.join("; "));
  await game.page.close();
});

// A first visit in a fresh profile: every file crosses the network once (the offline copy is made
// from what the page fetched), and the program and the page come compressed.
test("a first visit downloads each file once, compressed", async (browser, server) => {
  const fetched = new Map();
  server.on("request", (request) => {
    const path = new URL(request.url, "http://x").pathname;
    fetched.set(path, (fetched.get(path) || 0) + 1);
  });
  // Each test has a server of its own, a new origin: nothing of it is cached yet.
  const page = await newPage(browser);
  await page.emulate({ viewport: phone, userAgent: (await browser.userAgent()).replace("HeadlessChrome", "Chrome") });
  const encodings = {};
  page.on("response", (response) => {
    const path = new URL(response.url()).pathname;
    if (!response.fromServiceWorker()) encodings[path] = { encoding: response.headers()["content-encoding"],
                                                           vary: response.headers()["vary"] };
  });
  const game = new Game(page, await page.createCDPSession());
  await game.open(base + "?seed=3");
  await page.waitForFunction(async () => {
    const registration = await navigator.serviceWorker.ready;
    return registration.active && registration.active.state === "activated";
  }, { timeout: 60000 });
  await sleep(1000);
  // The browser's own favicon loader asks for the icon outside the page (at times twice); every
  // file the page and its worker fetch must come once.
  const twice = [...fetched].filter(([path, count]) => count > 1 && !path.startsWith("/icon-"));
  if (twice.length) throw new Error(`downloaded more than once: ${JSON.stringify(twice)}`);
  for (const file of ["/", "/skyshell.wasm", "/skyshell.js", "/sw.js"])
    if (!fetched.has(file)) throw new Error(`${file} was never fetched: ${[...fetched.keys()]}`);
  for (const file of ["/skyshell.wasm", "/skyshell.js"]) {
    const sent = encodings[file];
    if (!sent || !["br", "gzip"].includes(sent.encoding) || !/accept-encoding/i.test(sent.vary || ""))
      throw new Error(`${file} came to the page as ${JSON.stringify(sent)}`);
  }
  // Each encoding as asked for, and the file itself to a client that takes none.
  for (const [asked, expected] of [["gzip, deflate, br", "br"], ["gzip", "gzip"], ["identity", undefined]]) {
    const answer = await fetch(base + "skyshell.wasm", { headers: { "Accept-Encoding": asked } });
    const body = await answer.arrayBuffer();
    const encoding = answer.headers.get("content-encoding") || undefined;
    if (encoding !== expected) throw new Error(`asked for ${asked}, got ${encoding}`);
    // Node's fetch unpacks what it is sent: the program arrives whole either way.
    if (new Uint8Array(body.slice(0, 4)).join() !== "0,97,115,109") throw new Error(`no wasm for ${asked}`);
  }
  // The copy is whole: every file the page needs is in it.
  const cached = await page.evaluate(async () => {
    const names = await caches.keys();
    const cache = await caches.open(names[0]);
    return (await cache.keys()).map((request) => new URL(request.url).pathname);
  });
  for (const file of ["/", "/index.html", "/skyshell.js", "/skyshell.wasm"])
    if (!cached.includes(file)) throw new Error(`${file} is not in the offline copy: ${cached}`);
  await page.close();
});

// A race on the page's list is raced against at once, and the list's tap does not pause it (the
// game takes an element's blur for the page's). The race is recorded by the browser build's own
// code under node, then kept where the page keeps its games.
test("a race on the replay list is raced against its ghost at once", async (browser) => {
  const program = join(root, "build", "web-node", "skyshell.js");
  const file = join(shots, "ghost-race.skyreplay");
  const recorded = spawnSync(process.execPath, ["--no-experimental-fetch", program, "--headless", "--scene", "2",
                                                "--seed", "9", "--autopilot", "--frames", "900", "--record", file],
                             { encoding: "utf8" });
  if (recorded.status !== 0) throw new Error(`no race recorded: ${recorded.stderr}`);
  const game = await phonePage(browser);
  await game.open(base + "?seed=3");
  await game.waitFor((s) => s.scene === "Home" && s.widgets.playButton, "the title");
  await game.page.evaluate((bytes) => {
    try { FS.mkdir("/persist/replays"); } catch (error) {}
    FS.writeFile("/persist/replays/best-race.skyreplay", new Uint8Array(bytes));
    window.skyshell.showReplays();
  }, [...(await readFile(file))]);
  const race = 'li[data-file="best-race.skyreplay"] button.race';
  await game.page.waitForSelector(race, { timeout: 10000 });
  await game.page.tap(race);
  const started = await game.waitFor((s) => s.scene === "Race_Game_Android" && s.time > 0, "the race");
  await sleep(1500);
  const later = await game.state();
  if (later.timeScale !== 1 || later.time <= started.time) throw new Error(`the race stands still: ${later.timeScale}`);
  await game.shot("ghost-race");
  if (game.page.errors.length) throw new Error(game.page.errors.join("; "));
  await game.page.close();
});

// A phone with a notch on the left and a home bar at the bottom, held sideways.
test("edge to edge: the world under the notch, the HUD inside the safe area", async (browser) => {
  const game = await phonePage(browser);
  const notch = 47, homeBar = 21;
  await game.client.send("Emulation.setSafeAreaInsetsOverride",
                         { insets: { left: notch, right: 0, top: 0, bottom: homeBar } });
  await game.open(base + "?scene=MainAndroid&seed=3");
  const s = await game.waitFor((s) => s.widgets.pauseButton && s.widgets.androidJoystick && s.widgets.fireButton,
                               "the combat controls");
  const canvas = await game.page.evaluate(() => {
    const r = document.getElementById("canvas").getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  if (canvas.left !== 0 || canvas.top !== 0 || canvas.width !== phone.width || canvas.height !== phone.height)
    throw new Error(`the canvas does not fill the screen: ${JSON.stringify(canvas)}`);
  for (const name of ["pauseButton", "androidJoystick", "fireButton"]) {
    const [x, y, w, h] = s.widgets[name];
    if (x < notch - 0.5 || x + w > phone.width + 0.5 || y + h > phone.height - homeBar + 0.5)
      throw new Error(`${name} at ${[x, y, w, h]} leaves the safe area`);
  }
  // Only the notch's side is kept clear: the stick sits near it, not a phone's margin away.
  const [stickX] = s.widgets.androidJoystick;
  if (stickX > notch + 60) throw new Error(`the stick keeps ${stickX} px from the edge`);
  await game.shot("edge-to-edge");
  // The override goes with the page, and its session before it.
  await game.client.send("Emulation.setSafeAreaInsetsOverride", { insets: {} });
  await game.client.detach();
  await game.page.close();
});

// The thumb lands well away from the stick on the left of the screen: the stick comes to it and
// steers from there; let go, it goes back.
test("the floating stick comes to the thumb and steers", async (browser) => {
  const game = await phonePage(browser);
  await game.open(base + "?scene=MainAndroid&seed=3");
  const s = await game.waitFor((s) => s.time > 1 && s.widgets.androidJoystick && s.widgets.stickArea,
                               "combat's stick");
  const [hx, hy, hw, hh] = s.widgets.androidJoystick;
  const [ax, ay, aw, ah] = s.widgets.stickArea;
  const thumb = { x: ax + aw * 0.75, y: ay + ah * 0.45, id: 1 };
  if (thumb.x < hx + hw + 10) throw new Error("the thumb would land on the stick itself");
  await game.touches("touchStart", [thumb]);
  const landed = await game.waitFor((s) => {
    const [x, y, w, h] = s.widgets.androidJoystick;
    return Math.abs(x + w / 2 - thumb.x) < 2 && Math.abs(y + h / 2 - thumb.y) < 2;
  }, "the stick under the thumb", 10000);
  if (Math.abs(landed.stickKnob[0]) > 1e-3) throw new Error(`the knob at ${landed.stickKnob} under a thumb that only landed`);
  await game.touches("touchMove", [{ ...thumb, x: thumb.x + hw * 0.3 }]);
  const right = await game.waitFor((s) => s.stickKnob[0] > 20, "the knob pushed to the right", 10000);
  await game.shot("floating-stick");
  await game.touches("touchEnd", []);
  await game.waitFor((s) => Math.abs(s.stickKnob[0]) < 1e-3 && Math.abs(s.widgets.androidJoystick[0] - hx) < 1,
                     "the stick back in its place", 10000);
  if (game.page.errors.length) throw new Error(game.page.errors.join("; "));
  await game.page.close();
});

// Counts the animation frames that drew anything with WebGL, and the draws.
function countDrawnFrames() {
  window.drawn = { frames: 0, draws: 0 };
  let drewThisFrame = false;
  const proto = WebGL2RenderingContext.prototype;
  for (const name of ["drawArrays", "drawElements", "drawArraysInstanced", "drawElementsInstanced"]) {
    const original = proto[name];
    proto[name] = function (...args) {
      window.drawn.draws += 1;
      drewThisFrame = true;
      return original.apply(this, args);
    };
  }
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => raf((stamp) => {
    drewThisFrame = false;
    callback(stamp);
    if (drewThisFrame) window.drawn.frames += 1;
  });
}

test("the pause screen stops drawing; play draws every frame", async (browser) => {
  const game = await phonePage(browser);
  await game.page.evaluateOnNewDocument(countDrawnFrames);
  await game.open(base + "?scene=MainAndroid&seed=3");
  await game.waitFor((s) => s.time > 1 && s.widgets.pauseButton, "combat under way");
  const over = async (ms) => {
    const before = await game.page.evaluate(() => ({ ...window.drawn }));
    await sleep(ms);
    const after = await game.page.evaluate(() => ({ ...window.drawn }));
    return { frames: after.frames - before.frames, draws: after.draws - before.draws };
  };
  const play = await over(2000);
  await game.tap("pauseButton");
  await game.waitFor((s) => s.timeScale === 0 && s.widgets.resumeButton, "the pause screen");
  await sleep(300);
  const paused = await over(2000);
  // Once a second at most, with nothing touched (and one more if the count began mid-frame).
  if (paused.frames > 3) throw new Error(`the pause screen drew ${paused.frames} frames in 2 s`);
  if (play.frames < 10) throw new Error(`play drew only ${play.frames} frames in 2 s`);
  // A touch on the still screen shows at once.
  await game.tap("resumeButton");
  await game.waitFor((s) => s.timeScale === 1, "play again");
  const resumed = await over(1000);
  if (resumed.frames < 5) throw new Error(`play after the pause drew ${resumed.frames} frames in 1 s`);
  measured.drawsPlayVsPaused = `${play.draws} draws in 2 s of play, ${paused.draws} paused`;
  await game.page.close();
});

test("after one visit the game loads and plays with the network gone", async (browser, server) => {
  const game = await phonePage(browser);
  await game.open(base + "?seed=3");
  await game.page.waitForFunction(async () => {
    const registration = await navigator.serviceWorker.ready;
    return registration.active && navigator.serviceWorker.controller;
  }, { timeout: 60000 });
  await new Promise((done) => server.close(done));
  server.closeAllConnections?.();
  await game.page.reload();
  await game.page.waitForFunction(() => window.skyshell && window.skyshell.startedAt, { timeout: 90000 });
  await game.waitFor((s) => s.scene === "Home" && s.widgets.playButton, "the title offline");
  await game.tap("playButton");
  await game.waitFor((s) => s.widgets.combatButton, "the mode buttons offline");
  await game.tap("combatButton");
  await game.waitFor((s) => s.scene === "MainAndroid" && s.time > 2, "combat running offline");
  await game.shot("offline-combat");
  await game.page.close();
});

tests.push(...storedFileTests);

await mkdir(shots, { recursive: true });
const userDataDir = join(shots, "profile");
const browser = await launch(userDataDir);
let failed = 0;
// SKYSHELL_WEB_ONLY=words runs the tests whose names hold them ("a|b": either).
const only = process.env.SKYSHELL_WEB_ONLY;
const chosen = tests.filter((t) => !only || only.split("|").some((words) => t.name.includes(words)));
for (const t of chosen) {
  const server = await serve(site, 0);
  base = `http://127.0.0.1:${server.address().port}/`;
  const started = Date.now();
  try {
    await t.run(browser, server);
    console.log(`ok    ${t.name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (error) {
    failed += 1;
    console.log(`FAIL  ${t.name}: ${error.message}`);
  }
  if (server.listening) await new Promise((done) => { server.closeAllConnections?.(); server.close(done); });
}
await browser.close();
console.log(`${chosen.length - failed} of ${chosen.length} browser tests passed; first frame after ` +
            `${measured.firstFrameMs} ms; ${measured.drawsPlayVsPaused}; screenshots in ${shots}`);
process.exit(failed ? 1 : 0);
