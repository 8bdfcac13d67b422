// The browser build's number printing and reading agree with the desktop's character for character:
// one table program built by g++ (the desktop's library) and by em++ (with the browser build's stand-in
// headers), both outputs compared line by line.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";

import { repo } from "./lib/harness.mjs";

test("to_chars and from_chars print and read numbers as the desktop build does", () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "frostrun-charconv-"));
  try {
    const source = path.join(repo, "tests/web/native/charconv_table.cpp");
    const compat = path.join(repo, "src/hosts/web/compat");
    const env = { ...process.env, NODE_PATH: ["/usr/share/nodejs", process.env.NODE_PATH].filter(Boolean).join(":") };
    execFileSync("g++", ["-std=c++20", "-O1", source, "-o", path.join(dir, "table")]);
    execFileSync("em++", ["-std=c++20", "-O1", "-isystem", compat, source, "-o", path.join(dir, "table.js")], { env });
    const desktop = execFileSync(path.join(dir, "table")).toString().split("\n");
    // This emscripten's loader fetches its .wasm unless node's own fetch is switched off.
    const browser = execFileSync(process.execPath, ["--no-experimental-fetch", path.join(dir, "table.js")])
      .toString().split("\n");
    assert.ok(desktop.length > 60, "the table has its rows");
    for (let i = 0; i < desktop.length; ++i) assert.equal(browser[i], desktop[i], `row ${i + 1}`);
    assert.equal(browser.length, desktop.length);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
