// The stored settings in the browser: two tabs of the game at once, garbage planted in IndexedDB,
// a browser that will not store, addresses that name files to write, and a malformed address to
// the page's server. Each test runs in a fresh browser profile of its own (an incognito context).

import { sleep, waitForState } from "./polling.mjs";
import { newContext, newPage } from "./targets.mjs";

const header = "# Skyshell settings; a whole file ends with \"# end\"\n";
const phone = { width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true };

// The file the game writes for these lines.
export const settingsText = (lines) => header + lines.map((line) => line + "\n").join("") + "# end\n";

class Tab {
  constructor(page) {
    this.page = page;
    this.errors = [];
    page.on("pageerror", (error) => this.errors.push(error.message));
  }
  static async open(context, url) {
    const page = await newPage(context);
    await page.emulate({ viewport: phone, userAgent: "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 " +
                                                     "(KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36" });
    const tab = new Tab(page);
    if (url) await tab.go(url);
    return tab;
  }
  async go(url) {
    await this.page.goto(url);
    await this.page.waitForFunction(() => window.skyshell && (window.skyshell.startedAt || window.skyshell.ended),
                                    { timeout: 90000, polling: 100 });
  }
  state() { return this.page.evaluate(() => window.skyshell.state()); }
  waitFor(test, what, ms = 30000) { return waitForState(() => this.state(), test, what, ms); }
  async tap(widget) {
    await this.page.bringToFront();  // a tab out of sight draws no frames and takes no touches
    const s = await this.state();
    const rect = s.widgets[widget];
    if (!rect) throw new Error(`no widget "${widget}" in ${s.scene}: ${Object.keys(s.widgets)}`);
    const canvas = await this.page.evaluate(() => {
      const r = document.getElementById("canvas").getBoundingClientRect();
      return { x: r.left, y: r.top };
    });
    await this.page.touchscreen.tap(canvas.x + rect[0] + rect[2] / 2, canvas.y + rect[1] + rect[3] / 2);
  }
  text(state, object) {
    const found = state.texts.find((t) => t.object === object);
    return found ? found.text : null;
  }
  // Taps a switch on the settings page and waits until the change is kept in IndexedDB.
  async flip(widget, caption) {
    // In sight first: a tab behind the other runs no frames, so its page may not have written
    // the caption yet.
    await this.page.bringToFront();
    const before = this.text(await this.waitFor((s) => this.text(s, caption), `${widget}'s caption`), caption);
    const kept = await this.page.evaluate(() => window.skyshell.persisted);
    // A tap while the menu's camera is still flying to the page may go nowhere: tapped again then.
    for (let tries = 1;; ++tries) {
      await this.tap(widget);
      try {
        await this.waitFor((s) => this.text(s, caption) !== before, `${widget} to change`, 5000);
        break;
      } catch (error) {
        if (tries === 3) throw error;
      }
    }
    try {
      await this.page.waitForFunction((n) => window.skyshell.persisted > n && !Module.persisting,
                                      { timeout: 30000, polling: 100 }, kept);
    } catch (error) {
      const seen = await this.page.evaluate(() => ({ persisted: window.skyshell.persisted, busy: Module.persisting,
                                                     visible: document.visibilityState,
                                                     log: window.skyshell.log.slice(-8) }));
      throw new Error(`${widget}'s change was not kept (${kept} saves before): ${JSON.stringify(seen)}`);
    }
  }
  async toSettings() {
    await this.waitFor((s) => s.scene === "Home" && s.widgets.settingsButton, "the title");
    await this.tap("settingsButton");
    await this.waitFor((s) => s.widgets.shakeButton, "the settings page");
  }
  async leaveSettings() {
    await this.tap("returnButton");
    await this.waitFor((s) => s.widgets.settingsButton, "the title");
  }
  log() { return this.page.evaluate(() => window.skyshell.log.join("\n")); }
}

// IndexedDB as the page keeps it, read and written from a page of the same site.
export function stored(page, path) {
  return page.evaluate((path) => new Promise((done, fail) => {
    const opening = indexedDB.open("/persist", 21);
    opening.onerror = () => fail(opening.error);
    opening.onsuccess = () => {
      const db = opening.result;
      const asked = db.transaction(["FILE_DATA"], "readonly").objectStore("FILE_DATA").get(path);
      asked.onsuccess = () => {
        const entry = asked.result;
        db.close();
        done(entry && entry.contents instanceof Uint8Array
               ? { text: new TextDecoder().decode(entry.contents), file: (entry.mode & 0o170000) === 0o100000,
                   dated: entry.timestamp instanceof Date }
               : null);
      };
      asked.onerror = () => fail(asked.error);
    };
  }), path);
}

// Entries as `make` builds them in the page (so Dates and byte arrays are the page's own).
function plant(page, make) {
  return page.evaluate((source) => new Promise((done, fail) => {
    const entries = new Function("text", "return (" + source + ")(text)")(
        (t) => new TextEncoder().encode(t));
    const opening = indexedDB.open("/persist", 21);
    opening.onupgradeneeded = () => {
      opening.result.createObjectStore("FILE_DATA").createIndex("timestamp", "timestamp", { unique: false });
    };
    opening.onerror = () => fail(opening.error);
    opening.onsuccess = () => {
      const db = opening.result;
      const writing = db.transaction(["FILE_DATA"], "readwrite");
      for (const [path, value] of entries) writing.objectStore("FILE_DATA").put(value, path);
      writing.oncomplete = () => {
        db.close();
        done();
      };
      writing.onerror = () => fail(writing.error);
    };
  }), make.toString());
}

export const storedFileTests = [];
const test = (name, run) => storedFileTests.push({ name, run });
const siteOf = (server) => `http://127.0.0.1:${server.address().port}/`;

test("two tabs keep each other's bests and switches", async (browser, server) => {
  const site = siteOf(server);
  const context = await newContext(browser);
  try {
    const first = await Tab.open(context, site + "?seed=3");
    const second = await Tab.open(context, site + "?seed=3");
    await first.toSettings();
    await second.toSettings();
    // A best stored behind both tabs' backs (as a tab that ended a race would): no older copy
    // in memory overwrites it.
    const now = (await stored(first.page, "/persist/settings.toml")).text;
    await plant(first.page, (text) => [["/persist/settings.toml", {
      timestamp: new Date(), mode: 0o100644, contents: text(
          "# Skyshell settings; a whole file ends with \"# end\"\n\"raceHighScore\" = 4\n\"setup\" = 1\n# end\n") }]]);
    // Three flips in each tab, taking turns: each tab's change survives the other's saves.
    for (let round = 0; round < 3; ++round) {
      await first.flip("shakeButton", "shakeButtonText");
      await second.flip("frameTimesButton", "frameTimesButtonText");
    }
    const kept = (await stored(first.page, "/persist/settings.toml")).text;
    for (const line of ["\"raceHighScore\" = 4", "\"reducedShake\" = 1", "\"frameTimes\" = 1"])
      if (!kept.includes(line)) throw new Error(`lost ${line}: ${kept} (was ${now})`);
    // The other tab was told: its page shows the first tab's switch once it is opened again.
    await second.leaveSettings();
    await second.toSettings();
    const shown = second.text(await second.state(), "shakeButtonText");
    if (shown !== "Reduced") throw new Error(`the second tab shows camera shake ${shown}`);
    for (const tab of [first, second]) if (tab.errors.length) throw new Error(tab.errors.join("; "));
  } finally {
    await context.close();
  }
});

test("garbage in IndexedDB is skipped entry by entry and the backup stands in", async (browser, server) => {
  const site = siteOf(server);
  const cases = [
    { what: "bad entries beside a good file with a timestamp that is no date",
      plant: (text) => [
        ["/persist/settings.toml", { timestamp: "yesterday", mode: 0o100644, contents: text(
            "# Skyshell settings; a whole file ends with \"# end\"\n\"raceHighScore\" = 4\n# end\n") }],
        ["/persist/junk", null],
        ["/persist/bad-mode", { timestamp: new Date(), mode: "x" }],
        ["/persist/no-contents", { timestamp: new Date(), mode: 0o100644 }],
      ],
      skipped: 3 },
    { what: "the settings file stored as a folder",
      plant: (text) => [
        ["/persist/settings.toml", { timestamp: new Date(), mode: 0o40755 }],
        ["/persist/settings.toml.bak", { timestamp: new Date(), mode: 0o100644, contents: text(
            "# Skyshell settings; a whole file ends with \"# end\"\n\"raceHighScore\" = 4\n# end\n") }],
      ],
      skipped: 1 },
  ];
  for (const c of cases) {
    const context = await newContext(browser);
    try {
      const blank = await newPage(context);
      await blank.goto(site + "manifest.webmanifest");
      await plant(blank, c.plant);
      const tab = await Tab.open(context, site + "?seed=3");
      const ended = await tab.page.evaluate(() => window.skyshell.ended);
      if (ended) throw new Error(`${c.what}: the game did not start: ${ended}`);
      await tab.toSettings();
      await tab.flip("shakeButton", "shakeButtonText");
      const log = await tab.log();
      const skipped = (log.match(/is skipped/g) || []).length;
      if (skipped !== c.skipped) throw new Error(`${c.what}: ${skipped} entries said to be skipped:\n${log}`);
      for (const path of ["/persist/settings.toml", "/persist/settings.toml.bak"]) {
        const kept = await stored(blank, path);
        if (!kept || !kept.file || !kept.dated || !kept.text.includes("\"raceHighScore\" = 4") ||
            !kept.text.includes("\"reducedShake\" = 1"))
          throw new Error(`${c.what}: ${path} holds ${JSON.stringify(kept)}`);
      }
      if (tab.errors.length) throw new Error(tab.errors.join("; "));
    } finally {
      await context.close();
    }
  }
});

test("a browser that stores nothing says so once, on screen, and the game plays on", async (browser, server) => {
  const site = siteOf(server);
  const context = await newContext(browser);
  try {
    const page = await newPage(context);
    await page.evaluateOnNewDocument(() => {
      IDBObjectStore.prototype.put = function () {
        throw new DOMException("the quota is used up", "QuotaExceededError");
      };
    });
    const tab = new Tab(page);
    await page.emulate({ viewport: phone, userAgent: "Mozilla/5.0 (Linux; Android 14) Mobile" });
    await tab.go(site + "?seed=3");
    await tab.toSettings();
    await tab.flip("shakeButton", "shakeButtonText");
    await tab.flip("shakeButton", "shakeButtonText");
    const said = await page.evaluate(() => ({
      trouble: window.skyshell.storageTrouble,
      shown: document.querySelectorAll("#storageTrouble").length,
      text: document.getElementById("storageTrouble") && document.getElementById("storageTrouble").textContent,
    }));
    if (said.shown !== 1 || !/Progress is not being kept/.test(said.text || "") || !/Quota/.test(said.text))
      throw new Error(`the player was told ${JSON.stringify(said)}`);
    await page.screenshot({ path: (process.env.SKYSHELL_WEB_SHOTS || "build/web-tests") + "/storage-refused.png" });
    const warnings = ((await tab.log()).match(/progress is not being kept/g) || []).length;
    if (warnings !== 1) throw new Error(`${warnings} warnings in the log`);
    await tab.leaveSettings();  // still playing
    if (tab.errors.length) throw new Error(tab.errors.join("; "));
  } finally {
    await context.close();
  }
});

test("an address naming stored files to write writes only into a scratch folder", async (browser, server) => {
  const site = siteOf(server);
  const context = await newContext(browser);
  try {
    const blank = await newPage(context);
    await blank.goto(site + "manifest.webmanifest");
    const best = (text) => [
      ["/persist/settings.toml", { timestamp: new Date(), mode: 0o100644, contents: text(
          "# Skyshell settings; a whole file ends with \"# end\"\n\"raceHighScore\" = 4\n\"setup\" = 1\n# end\n") }],
      ["/persist/settings.toml.bak", { timestamp: new Date(), mode: 0o100644, contents: text(
          "# Skyshell settings; a whole file ends with \"# end\"\n\"raceHighScore\" = 4\n\"setup\" = 1\n# end\n") }]];
    await plant(blank, best);
    const tab = await Tab.open(context, site + "?frames=20&dump=/persist/settings.toml&screenshot=/persist/settings.toml.bak");
    await tab.page.waitForFunction(() => window.skyshell.ended, { timeout: 60000, polling: 100 });
    await tab.page.waitForFunction(() => !Module.persisting, { timeout: 30000, polling: 100 });
    for (const path of ["/persist/settings.toml", "/persist/settings.toml.bak"]) {
      const kept = await stored(blank, path);
      if (!kept || !kept.text.startsWith("# Skyshell settings") || !kept.text.includes("\"raceHighScore\" = 4"))
        throw new Error(`${path} was written over: ${JSON.stringify(kept).slice(0, 200)}`);
    }
  } finally {
    await context.close();
  }
});

test("the page's server answers a malformed address and keeps serving", async (browser, server) => {
  const { request } = await import("node:http");
  const get = (path) => new Promise((done, fail) => {
    const asked = request({ host: "127.0.0.1", port: server.address().port, path }, (answer) => {
      answer.resume();
      answer.on("end", () => done(answer.statusCode));
    });
    asked.on("error", fail);
    asked.end();
  });
  const bad = await get("/%E0%A4%A");
  const good = await get("/manifest.webmanifest");
  if (bad !== 400 || good !== 200) throw new Error(`answered ${bad} and then ${good}`);
});
