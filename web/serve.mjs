// A small static server for the built page: `node web/serve.mjs [FOLDER] [PORT] [HOST]`.
// Any static web host serves build/web as well; this one is here so nothing else is needed.
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { extname, join, normalize, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".wasm": "application/wasm",
  ".webmanifest": "application/manifest+json", ".png": "image/png", ".json": "application/json",
};

export function serve(folder, port = 8080, host = "127.0.0.1") {
  const root = resolve(folder);
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, "http://x").pathname);
    const file = normalize(join(root, path.endsWith("/") ? path + "index.html" : path));
    // Nothing outside the folder.
    if (file !== root && !file.startsWith(root + sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, { "Content-Type": types[extname(file)] || "application/octet-stream",
                                "Cache-Control": "no-cache" });
      response.end(body);
    } catch {
      response.writeHead(404).end("not found");
    }
  });
  return new Promise((done, fail) => {
    server.once("error", fail);
    server.listen(port, host, () => done(server));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [folder = "build/web", port = "8080", host = "127.0.0.1"] = process.argv.slice(2);
  const server = await serve(folder, Number(port), host);
  const shown = host === "0.0.0.0" ? "localhost" : host;
  console.log(`Skyshell is served at http://${shown}:${server.address().port}/ (Ctrl-C stops it)`);
}
