// Waiting on the game's own state, as every browser test does.
export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Reads the state every 100 ms until `test` holds and returns it; after `ms`, fails naming `what`
// and what the game showed last.
export async function waitForState(readState, test, what, ms = 30000) {
  const until = Date.now() + ms;
  let last = null;
  while (Date.now() < until) {
    last = await readState();
    if (test(last)) return last;
    await sleep(100);
  }
  throw new Error(`waited ${ms / 1000} s for ${what}; the game shows ${JSON.stringify(last && last.texts)}` +
                  ` in scene ${last && last.scene}`);
}
