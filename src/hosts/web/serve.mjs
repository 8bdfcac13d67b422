// A small static server for the browser build: serves one folder, gzip-compressed when the browser
// accepts it (as any real host would), never anything outside that folder.
//
//   node src/hosts/web/serve.mjs [--root build-web] [--host 127.0.0.1] [--port 8080]
//
// Also imported by the browser tests: serve({root, host, port}) resolves to {server, url}.
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".json": "application/json",
  ".txt": "text/plain; charset=utf-8",
  ".png": "image/png",
  ".data": "application/octet-stream",
};

export function serve({ root, host = "127.0.0.1", port = 8080, extra = {} }) {
  const base = path.resolve(root);
  const gzipped = new Map();  // file -> [mtime, bytes]

  const server = http.createServer((req, res) => {
    if (req.method !== "GET" && req.method !== "HEAD") {
      res.writeHead(405, { Allow: "GET, HEAD" }).end();
      return;
    }
    let pathname;
    try {
      pathname = decodeURIComponent(new URL(req.url, "http://x").pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    // Extra routes: a path mapped to text served as it stands (the tests' input scripts).
    if (Object.hasOwn(extra, pathname)) {
      res.writeHead(200, { "Content-Type": types[path.extname(pathname)] || "text/plain", "Cache-Control": "no-cache" });
      res.end(req.method === "HEAD" ? undefined : extra[pathname]);
      return;
    }
    if (pathname.endsWith("/")) pathname += "index.html";
    const file = path.resolve(base, "." + pathname);
    if (file !== base && !file.startsWith(base + path.sep)) {
      res.writeHead(404).end();
      return;
    }
    fs.stat(file, (err, stat) => {
      if (err || !stat.isFile()) {
        res.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
        return;
      }
      const headers = {
        "Content-Type": types[path.extname(file)] || "application/octet-stream",
        "Cache-Control": "no-cache",
        "Vary": "Accept-Encoding",
      };
      const accepts = /\bgzip\b/.test(req.headers["accept-encoding"] || "");
      if (!accepts) {
        res.writeHead(200, { ...headers, "Content-Length": stat.size });
        if (req.method === "HEAD") res.end();
        else fs.createReadStream(file).pipe(res);
        return;
      }
      let cached = gzipped.get(file);
      if (!cached || cached[0] !== stat.mtimeMs) {
        cached = [stat.mtimeMs, zlib.gzipSync(fs.readFileSync(file), { level: 9 })];
        gzipped.set(file, cached);
      }
      res.writeHead(200, { ...headers, "Content-Encoding": "gzip", "Content-Length": cached[1].length });
      res.end(req.method === "HEAD" ? undefined : cached[1]);
    });
  });

  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, host, () => {
      const { port: bound } = server.address();
      const shown = host.includes(":") ? `[${host}]` : host;
      resolve({ server, url: `http://${shown}:${bound}/` });
    });
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const options = { root: "build-web", host: "127.0.0.1", port: 8080 };
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; i += 2) {
    const key = argv[i].replace(/^--/, "");
    if (!(key in options) || argv[i + 1] === undefined) {
      console.error("usage: serve.mjs [--root DIR] [--host ADDRESS] [--port N]");
      process.exit(2);
    }
    options[key] = key === "port" ? Number(argv[i + 1]) : argv[i + 1];
  }
  if (!Number.isInteger(options.port) || options.port < 0 || options.port > 65535) {
    console.error("serve.mjs: --port takes a number from 0 to 65535");
    process.exit(2);
  }
  if (!fs.existsSync(path.join(options.root, "index.html"))) {
    console.error(`serve.mjs: no index.html in ${options.root} (build it with scripts/web first)`);
    process.exit(1);
  }
  const { url } = await serve(options).catch((e) => {
    console.error(`serve.mjs: cannot listen on ${options.host}:${options.port}: ${e.message}`);
    process.exit(1);
  });
  console.log(`Serving ${options.root} at ${url} (Ctrl+C stops)`);
}
