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

// The build puts a brotli (.br) and a gzip (.gz) copy beside each text and program file: the
// smallest one the browser takes is sent as it is, the file itself to browsers that take neither.
const encodings = [{ name: "br", suffix: ".br" }, { name: "gzip", suffix: ".gz" }];
const compressible = (file) => [".html", ".js", ".wasm", ".webmanifest", ".json"].includes(extname(file));

function accepted(header = "") {
  const taken = new Set();
  for (const part of header.split(",")) {
    const [name, ...params] = part.trim().toLowerCase().split(";");
    const q = params.map((p) => p.trim()).find((p) => p.startsWith("q="));
    if (name && !(q && Number(q.slice(2)) === 0)) taken.add(name);
  }
  return taken;
}

async function readBest(file, acceptEncoding) {
  if (compressible(file)) {
    const taken = accepted(acceptEncoding);
    for (const encoding of encodings) {
      if (!taken.has(encoding.name)) continue;
      try {
        return { body: await readFile(file + encoding.suffix), encoding: encoding.name };
      } catch {
        // No such copy: the next one, or the file itself.
      }
    }
  }
  return { body: await readFile(file), encoding: null };
}

// `compress: false` sends every file as it is (to measure what compression saves).
export function serve(folder, port = 8080, host = "127.0.0.1", { compress = true } = {}) {
  const root = resolve(folder);
  const server = createServer(async (request, response) => {
    // A malformed address (a bad percent-escape such as /%E0%A4%A) is answered, not fatal.
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, "http://x").pathname);
    } catch {
      response.writeHead(400).end("bad request");
      return;
    }
    const file = normalize(join(root, path.endsWith("/") ? path + "index.html" : path));
    // Nothing outside the folder.
    if (file !== root && !file.startsWith(root + sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const { body, encoding } = await readBest(file, compress ? request.headers["accept-encoding"] : "");
      const headers = { "Content-Type": types[extname(file)] || "application/octet-stream",
                        "Cache-Control": "no-cache" };
      if (encoding) headers["Content-Encoding"] = encoding;
      // Caches keep one copy per encoding asked for.
      if (compressible(file)) headers["Vary"] = "Accept-Encoding";
      response.writeHead(200, headers);
      response.end(request.method === "HEAD" ? undefined : body);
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
