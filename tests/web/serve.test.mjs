// The static server of the browser build: the folder's files, gzip when asked, nothing outside it, and
// validators that answer a repeat request with 304 until the file changes.
import assert from "node:assert/strict";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";
import zlib from "node:zlib";

import { serve } from "../../src/hosts/web/serve.mjs";

function get(url, rawPath, { method = "GET", headers = {} } = {}) {
  const { hostname, port } = new URL(url);
  return new Promise((resolve, reject) => {
    const req = http.request({ hostname, port, path: rawPath, method, headers }, (res) => {
      const chunks = [];
      res.on("data", (c) => chunks.push(c));
      res.on("end", () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on("error", reject);
    req.end();
  });
}

test("serves the folder's files, compressed when accepted, and nothing outside it", async () => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), "frostrun-serve-"));
  const outside = path.join(path.dirname(root), "frostrun-serve-secret.txt");
  fs.writeFileSync(path.join(root, "index.html"), "<p>page</p>");
  fs.writeFileSync(path.join(root, "index.wasm"), Buffer.alloc(4096, 7));
  fs.writeFileSync(outside, "secret");
  const { server, url } = await serve({ root, port: 0, extra: { "/replay/a.txt": "0 click X\n" } });
  try {
    const page = await get(url, "/");
    assert.equal(page.status, 200);
    assert.equal(page.body.toString(), "<p>page</p>");
    assert.match(page.headers["content-type"], /^text\/html/);

    const wasm = await get(url, "/index.wasm", { headers: { "Accept-Encoding": "gzip, br" } });
    assert.equal(wasm.headers["content-type"], "application/wasm");
    assert.equal(wasm.headers["content-encoding"], "gzip");
    assert.deepEqual(zlib.gunzipSync(wasm.body), Buffer.alloc(4096, 7));

    assert.equal((await get(url, "/replay/a.txt")).body.toString(), "0 click X\n");
    for (const p of ["/../frostrun-serve-secret.txt", "/%2e%2e/frostrun-serve-secret.txt", "/missing.js", "/%zz"]) {
      const r = await get(url, p);
      assert.ok(r.status === 404 || r.status === 400, `${p}: ${r.status}`);
      assert.ok(!r.body.toString().includes("secret"), p);
    }
    assert.equal((await get(url, "/index.html", { method: "POST" })).status, 405);
  } finally {
    await new Promise((resolve) => server.close(resolve));
    fs.rmSync(root, { recursive: true, force: true });
    fs.rmSync(outside, { force: true });
  }
});

test("a repeat request for an unchanged file is answered 304; a changed file is sent again", async () => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), "frostrun-serve-"));
  const file = path.join(root, "index.js");
  fs.writeFileSync(file, "one();");
  const { server, url } = await serve({ root, port: 0 });
  try {
    for (const headers of [{}, { "Accept-Encoding": "gzip" }]) {
      const first = await get(url, "/index.js", { headers });
      assert.equal(first.status, 200);
      assert.match(first.headers.etag, /^"[^"]+"$/);
      assert.ok(first.headers["last-modified"]);
      const again = await get(url, "/index.js", { headers: { ...headers, "If-None-Match": first.headers.etag } });
      assert.equal(again.status, 304);
      assert.equal(again.body.length, 0);
      const since = await get(url, "/index.js", { headers: { ...headers, "If-Modified-Since": first.headers["last-modified"] } });
      assert.equal(since.status, 304);
    }
    const plain = await get(url, "/index.js");
    const zipped = await get(url, "/index.js", { headers: { "Accept-Encoding": "gzip" } });
    assert.notEqual(plain.headers.etag, zipped.headers.etag, "each encoding has its own validator");

    fs.writeFileSync(file, "two();");
    fs.utimesSync(file, new Date(), new Date(Date.now() + 5000));
    const changed = await get(url, "/index.js", { headers: { "If-None-Match": plain.headers.etag } });
    assert.equal(changed.status, 200);
    assert.equal(changed.body.toString(), "two();");
    assert.notEqual(changed.headers.etag, plain.headers.etag);
  } finally {
    await new Promise((resolve) => server.close(resolve));
    fs.rmSync(root, { recursive: true, force: true });
  }
});
