// Plays a replay with the browser build's own code under node, headless, and prints what the
// native `skyshell --headless --replay FILE` prints: the final score and state hash.
//   node web/replay.mjs FILE [--verify] [--log-hash N]
// The program is build/web-node/skyshell.js (made by the browser build, see ./run); set
// SKYSHELL_WEB_NODE to use another.
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const program = process.env.SKYSHELL_WEB_NODE ||
  fileURLToPath(new URL('../build/web-node/skyshell.js', import.meta.url));
const [file, ...rest] = process.argv.slice(2);
if (!file || file.startsWith('-')) {
  console.error('usage: node web/replay.mjs FILE [--verify] [--log-hash N]');
  process.exit(2);
}
if (!existsSync(program)) {
  console.error(`replay: no browser build at ${program}; build it with ./run web (or cmake --build build/web-obj)`);
  process.exit(2);
}
const verify = rest.includes('--verify');
const passed = rest.filter((arg) => arg !== '--verify');
// emscripten's loader of this toolchain trips over node's own fetch.
const run = spawnSync(process.execPath,
  ['--no-experimental-fetch', program, '--headless', verify ? '--verify' : '--replay', file, ...passed],
  { stdio: 'inherit' });
process.exit(run.status ?? 1);
