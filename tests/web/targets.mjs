// Chromium now and then loses the session of a target that has just gone (a closed page's service
// worker, a closed context's tab) and fails the next tab or context asked for with "Session with
// given id not found", even on an idle machine. That says nothing of the game: ask again.
const lostSession = /Session with given id not found/;

export async function retriedOnLostSession(make, attempts = 3) {
  for (let attempt = 1; ; attempt += 1) {
    try {
      return await make();
    } catch (error) {
      if (attempt >= attempts || !lostSession.test(error.message)) throw error;
      console.error(`(Chromium lost a session: asked again, attempt ${attempt + 1})`);
      await new Promise((done) => setTimeout(done, 500 * attempt));
    }
  }
}

export const newPage = (browserOrContext) => retriedOnLostSession(() => browserOrContext.newPage());
export const newContext = (browser) => retriedOnLostSession(() => browser.createBrowserContext());
