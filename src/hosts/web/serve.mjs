// A small static server for the browser build: serves one folder, gzip-compressed when the browser
// accepts it (as any real host would), never anything outside that folder. Every file carries
// validators (a content ETag and Last-Modified), so a repeat visit is answered "304 Not Modified" and
// downloads nothing; "no-cache" makes the browser ask each time, so a new build is seen at once.
//
//   node src/hosts/web/serve.mjs [--root build-web] [--host 127.0.0.1] [--port 8080]
//
// Also imported by the browser tests: serve({root, host, port}) resolves to {server, url}.
import crypto from "node:crypto";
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
  ".webmanifest": "application/manifest+json",
};

// Whether the request's validators match the file's (If-None-Match wins over If-Modified-Since).
function notModified(req, etag, mtime) {
  const match = req.headers["if-none-match"];
  if (match !== undefined) {
    return match.split(",").map((t) => t.trim().replace(/^W\//, "")).some((t) => t === etag || t === "*");
  }
  const since = Date.parse(req.headers["if-modified-since"] || "");
  return !Number.isNaN(since) && Math.floor(mtime / 1000) * 1000 <= since;
}

export function serve({ root, host = "127.0.0.1", port = 8080, extra = {} }) {
  const base = path.resolve(root);
  const known = new Map();  // file -> {mtime, size, etag, gzip}: what was read of it last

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
      let entry = known.get(file);
      if (!entry || entry.mtime !== stat.mtimeMs || entry.size !== stat.size) {
        const bytes = fs.readFileSync(file);
        const etag = crypto.createHash("sha256").update(bytes).digest("base64url").slice(0, 22);
        entry = { mtime: stat.mtimeMs, size: stat.size, etag, gzip: null };
        known.set(file, entry);
      }
      const accepts = /\bgzip\b/.test(req.headers["accept-encoding"] || "");
      const etag = `"${entry.etag}${accepts ? "-gz" : ""}"`;
      const headers = {
        "Content-Type": types[path.extname(file)] || "application/octet-stream",
        "Cache-Control": "no-cache",
        "Vary": "Accept-Encoding",
        "ETag": etag,
        "Last-Modified": new Date(stat.mtimeMs).toUTCString(),
      };
      if (notModified(req, etag, stat.mtimeMs)) {
        res.writeHead(304, headers).end();
        return;
      }
      if (!accepts) {
        res.writeHead(200, { ...headers, "Content-Length": stat.size });
        if (req.method === "HEAD") res.end();
        else fs.createReadStream(file).pipe(res);
        return;
      }
      if (!entry.gzip) entry.gzip = zlib.gzipSync(fs.readFileSync(file), { level: 9 });
      res.writeHead(200, { ...headers, "Content-Encoding": "gzip", "Content-Length": entry.gzip.length });
      res.end(req.method === "HEAD" ? undefined : entry.gzip);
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
