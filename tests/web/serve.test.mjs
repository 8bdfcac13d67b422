// The static server of the browser build: the folder's files, gzip when asked, nothing outside it.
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
