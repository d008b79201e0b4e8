// The folder /persist (the settings, their backup, whatever else the game keeps) lives in the
// browser's IndexedDB, in the database and layout that emscripten's IDBFS used before, so what
// players stored stays theirs: one entry a path, { timestamp, mode, contents }.
//
// Read entry by entry: an entry that is not a file or folder of the game's (null, a bad mode, no
// contents, a folder where a file belongs) is skipped with a warning, and the store falls back to
// the backup. Tabs of the game take turns through a Web Lock: under it a save first brings in
// what another tab stored, then the game's store merges and saves (skyshellSaveSettings), then
// the changed files go to IndexedDB in one transaction, and the other tabs are told. When the
// browser will not keep anything, the player is told once, on screen.
(function () {
  "use strict";
  const FOLDER = "/persist";
  const DATABASE = "/persist";
  const STORE = "FILE_DATA";
  const VERSION = 21;
  const LOCK = "skyshell-persist";
  const TYPE = 0o170000, FILE = 0o100000, DIRECTORY = 0o040000;

  // What this page last saw of each path: in IndexedDB (`stored`, the entry's time) and in its
  // own folder (`local`, the file's time once written or read).
  const stored = new Map();
  const local = new Map();
  const channel = typeof BroadcastChannel === "function" ? new BroadcastChannel(LOCK) : null;
  let troubleShown = false;
  const warned = new Set();

  const say = (line) => (Module.printErr ? Module.printErr(line) : console.warn(line));

  // Once a session: the player should know before playing for a best that will not be kept.
  function trouble(what, error) {
    const reason = error && (error.name || error.message) ? error.name || error.message : String(error);
    if (troubleShown) return;
    troubleShown = true;
    say("skyshell: warning: " + what + " (" + reason + "); progress is not being kept");
    if (typeof document === "undefined") return;
    const text = "Progress is not being kept: this browser would not store it (" + reason + ").";
    if (typeof window !== "undefined" && window.skyshell) window.skyshell.storageTrouble = text;
    const note = document.createElement("div");
    note.id = "storageTrouble";
    note.textContent = text;
    note.setAttribute("role", "alert");
    note.style.cssText = "position:fixed;left:50%;top:12px;transform:translateX(-50%);max-width:90%;" +
        "padding:8px 14px;border-radius:8px;background:#5a1620e6;color:#fff;font:bold 15px sans-serif;" +
        "text-align:center;pointer-events:none;z-index:10;transition:opacity 1s";
    document.body.appendChild(note);
    setTimeout(() => { note.style.opacity = "0"; }, 12000);
    setTimeout(() => note.remove(), 13500);
  }

  function request(make) {
    return new Promise((done, fail) => {
      const asked = make();
      asked.onsuccess = () => done(asked.result);
      asked.onerror = () => fail(asked.error);
    });
  }

  function openDatabase() {
    return new Promise((done, fail) => {
      if (typeof indexedDB === "undefined" || !indexedDB) return fail(new Error("no IndexedDB"));
      let asked;
      try {
        asked = indexedDB.open(DATABASE, VERSION);
      } catch (error) {
        return fail(error);
      }
      asked.onupgradeneeded = () => {
        const db = asked.result;
        const files = db.objectStoreNames.contains(STORE) ? asked.transaction.objectStore(STORE)
                                                           : db.createObjectStore(STORE);
        if (!files.indexNames.contains("timestamp")) files.createIndex("timestamp", "timestamp", { unique: false });
      };
      asked.onsuccess = () => done(asked.result);
      asked.onerror = () => fail(asked.error);
      asked.onblocked = () => fail(new Error("the database is held by an older page"));
    });
  }

  const timeOf = (entry) => (entry.timestamp instanceof Date && !isNaN(entry.timestamp.getTime())
                                 ? entry.timestamp.getTime() : -1);

  // Why an entry cannot be a file of the game's, or null when it is one (or a folder).
  function badEntry(path, entry) {
    if (path === FOLDER) return null;
    if (typeof path !== "string" || !path.startsWith(FOLDER + "/") || path.includes("/../") || path.endsWith("/.."))
      return "not a path in " + FOLDER;
    if (!entry || typeof entry !== "object") return "not an entry";
    if (typeof entry.mode !== "number" || !Number.isInteger(entry.mode)) return "no mode";
    const type = entry.mode & TYPE;
    if (type === DIRECTORY) return null;
    if (type !== FILE) return "neither a file nor a folder";
    if (!(entry.contents instanceof Uint8Array) && !(entry.contents instanceof ArrayBuffer)) return "no contents";
    return null;
  }

  // Every entry, each checked on its own; the bad ones are said and left out.
  async function readEntries(db) {
    const entries = new Map();
    const files = db.transaction([STORE], "readonly").objectStore(STORE);
    await new Promise((done, fail) => {
      const walk = files.openCursor();
      walk.onerror = () => fail(walk.error);
      walk.onsuccess = () => {
        const cursor = walk.result;
        if (!cursor) return done();
        let value = null, problem = null;
        try {
          value = cursor.value;
          problem = badEntry(cursor.key, value);
        } catch (error) {
          problem = "unreadable: " + error;
        }
        if (!problem) entries.set(cursor.key, value);
        else if (!warned.has(String(cursor.key))) {  // said once a page, not at every save
          warned.add(String(cursor.key));
          say("skyshell: warning: the stored entry " + String(cursor.key).slice(0, 80) + " is skipped (" + problem + ")");
        }
        cursor.continue();
      };
    });
    return entries;
  }

  function localTime(path) {
    try {
      return FS.stat(path).mtime.getTime();
    } catch (error) {
      return null;
    }
  }

  // Puts a stored file into this page's folder. Folders come with the files in them; a stored
  // folder where the game keeps a file (or a file where a folder is) is skipped.
  function bringIn(path, entry) {
    if ((entry.mode & TYPE) !== FILE) return;
    try {
      const parent = path.slice(0, path.lastIndexOf("/"));
      if (parent.length > FOLDER.length) FS.mkdirTree(parent);
      const there = FS.analyzePath(path);
      if (there.exists && FS.isDir(there.object.mode)) throw new Error("a folder is in its place");
      const contents = entry.contents instanceof Uint8Array ? entry.contents : new Uint8Array(entry.contents);
      FS.writeFile(path, contents);
      FS.chmod(path, entry.mode & 0o777);
      local.set(path, localTime(path));
      stored.set(path, timeOf(entry));
    } catch (error) {
      say("skyshell: warning: the stored file " + path.slice(0, 80) + " is skipped (" + error.message + ")");
    }
  }

  // Before the game starts: everything stored comes in.
  function load() {
    FS.mkdir(FOLDER);
    Module.addRunDependency("persist");
    openDatabase()
        .then(async (db) => {
          const entries = await readEntries(db);
          db.close();
          entries.forEach((entry, path) => bringIn(path, entry));
          // Folders come with their files; an empty one named like a file (the settings file
          // stored as a folder) would stop the game from reading its backup.
          entries.forEach((entry, path) => {
            if ((entry.mode & TYPE) !== DIRECTORY || path === FOLDER || FS.analyzePath(path).exists) return;
            if (path.slice(path.lastIndexOf("/") + 1).includes("."))
              say("skyshell: warning: the stored entry " + path.slice(0, 80) + " is skipped (a folder where a file belongs)");
          });
        })
        .catch((error) => trouble("the stored settings could not be read", error))
        .finally(() => Module.removeRunDependency("persist"));
  }

  function filesHere(folder, found) {
    for (const name of FS.readdir(folder)) {
      if (name === "." || name === "..") continue;
      const path = folder + "/" + name;
      const mode = FS.stat(path).mode;
      if (FS.isDir(mode)) filesHere(path, found);
      else if (FS.isFile(mode)) found.set(path, mode);
    }
    return found;
  }

  // Under the lock: bring in what other tabs stored, save, write what changed here.
  async function persistUnderLock() {
    let db = null;
    try {
      db = await openDatabase();
    } catch (error) {
      trouble("the settings could not be kept", error);
    }
    if (!db) {  // kept for this session at least
      if (Module._skyshellSaveSettings) Module._skyshellSaveSettings();
      return;
    }
    try {
      const entries = await readEntries(db);
      const brought = [];
      entries.forEach((entry, path) => {
        if ((entry.mode & TYPE) !== FILE || timeOf(entry) === stored.get(path)) return;
        // Another tab's newer file, where this page changed nothing since it last looked.
        if (localTime(path) === (local.has(path) ? local.get(path) : null)) {
          bringIn(path, entry);
          brought.push(path);
        }
      });
      if (brought.length && Module._skyshellSettingsChanged) Module._skyshellSettingsChanged();
      if (Module._skyshellSaveSettings) Module._skyshellSaveSettings();

      const now = filesHere(FOLDER, new Map());
      const changed = [], gone = [];
      now.forEach((mode, path) => {
        if (localTime(path) !== local.get(path)) changed.push(path);
      });
      local.forEach((time, path) => {
        if (!now.has(path) && entries.has(path)) gone.push(path);
      });
      if (!changed.length && !gone.length) return;
      const writing = db.transaction([STORE], "readwrite");
      const files = writing.objectStore(STORE);
      const times = new Map();
      for (const path of changed) {
        const stat = FS.stat(path);
        const timestamp = new Date();
        times.set(path, [stat.mtime.getTime(), timestamp.getTime()]);
        files.put({ timestamp, mode: stat.mode, contents: FS.readFile(path) }, path);
      }
      for (const path of gone) files.delete(path);
      await new Promise((done, fail) => {
        writing.oncomplete = done;
        writing.onerror = () => fail(writing.error);
        writing.onabort = () => fail(writing.error || new Error("the write was abandoned"));
      });
      times.forEach((both, path) => {
        local.set(path, both[0]);
        stored.set(path, both[1]);
      });
      for (const path of gone) {
        local.delete(path);
        stored.delete(path);
      }
      if (channel) channel.postMessage({ changed: changed.concat(gone) });
    } finally {
      db.close();
    }
  }

  function underLock(work) {
    if (typeof navigator !== "undefined" && navigator.locks && navigator.locks.request)
      return navigator.locks.request(LOCK, work);
    return work();  // no Web Locks (an address that is not https): this tab alone keeps turns
  }

  // One save at a time; a save asked for meanwhile runs once the current one is done.
  Module.persisting = false;
  Module.persistNow = () => {
    if (Module.persisting) {
      Module.persistAgain = true;
      return;
    }
    Module.persisting = true;
    underLock(persistUnderLock)
        .catch((error) => trouble("the settings could not be kept", error))
        .finally(() => {
          Module.persisting = false;
          if (typeof window !== "undefined" && window.skyshell) window.skyshell.persisted += 1;
          if (Module.persistAgain) {
            Module.persistAgain = false;
            Module.persistNow();
          }
        });
  };

  // Another tab stored: its files come in where this page changed nothing, and the store reads them.
  if (channel)
    channel.onmessage = () => {
      underLock(async () => {
        const db = await openDatabase();
        try {
          const entries = await readEntries(db);
          let brought = false;
          entries.forEach((entry, path) => {
            if ((entry.mode & TYPE) !== FILE || timeOf(entry) === stored.get(path)) return;
            if (localTime(path) !== (local.has(path) ? local.get(path) : null)) return;
            bringIn(path, entry);
            brought = true;
          });
          if (brought && Module._skyshellSettingsChanged) Module._skyshellSettingsChanged();
        } finally {
          db.close();
        }
      }).catch((error) => trouble("another tab's settings could not be read", error));
    };

  Module.preRun = [].concat(Module.preRun || [], [load]);
})();
