// Installable and offline: the manifest and its icons, and the offline worker, which keeps the game's
// files after the first visit, plays them with no network, and keeps only the newest build's cache.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import { buildDir, object, open, start, tapControl, waitFor } from "./lib/harness.mjs";
import { decodePng } from "./lib/png.mjs";

let browser;
let root;
before(async () => {
  // A copy of the page, so a test can stage a "new build" of it.
  root = fs.mkdtempSync(path.join(os.tmpdir(), "frostrun-offline-"));
  fs.cpSync(buildDir, root, { recursive: true });
  browser = await start({ root });
});
after(async () => {
  await browser?.close();
  if (root) fs.rmSync(root, { recursive: true, force: true });
});

const cacheNames = (page) => page.evaluate(() => caches.keys());

test("the manifest describes an installable portrait game with its own icons", async () => {
  const { page } = await open(browser.context, browser.url);
  const href = await page.locator('link[rel="manifest"]').getAttribute("href");
  const manifest = await page.evaluate((h) => fetch(h).then((r) => r.json()), href);
  assert.equal(manifest.name, "frostrun");
  assert.equal(manifest.display, "fullscreen");
  assert.equal(manifest.orientation, "portrait");
  assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/);
  assert.match(manifest.background_color, /^#[0-9a-f]{6}$/);
  const touchIcon = await page.locator('link[rel="apple-touch-icon"]').getAttribute("href");
  for (const [src, size] of [...manifest.icons.map((i) => [i.src, Number(i.sizes.split("x")[0])]), [touchIcon, 180]]) {
    const png = decodePng(fs.readFileSync(path.join(root, src)));
    assert.deepEqual([png.width, png.height], [size, size], src);
    // The snowflake (white) in the middle of the blue.
    assert.deepEqual(png.at(size / 2, Math.round(size * 0.2)), [255, 255, 255], src);
    assert.ok(png.at(2, 2)[2] > png.at(2, 2)[0], `${src}: the corner is blue`);
  }
  assert.ok(manifest.icons.some((i) => i.sizes === "192x192") && manifest.icons.some((i) => i.sizes === "512x512"));
});

test("after one visit the game loads and plays offline; a new build replaces the old cache", async () => {
  const { page } = await open(browser.context, browser.url);
  await waitFor(page, () => navigator.serviceWorker.controller !== null);
  const [first] = await cacheNames(page);
  assert.match(first, /^frostrun-[0-9a-f]{16}$/);
  const files = await page.evaluate((name) => caches.open(name).then((c) => c.keys()).then((k) => k.map((r) => new URL(r.url).pathname)), first);
  for (const f of ["/", "/index.html", "/index.js", "/index.wasm", "/manifest.webmanifest", "/icon-192.png"]) {
    assert.ok(files.includes(f), `${f} is kept (${files.join(", ")})`);
  }

  await browser.context.setOffline(true);
  try {
    await page.reload();
    await waitFor(page, () => window.frostrunPage && window.frostrunPage.firstFrameMs !== null);
    assert.equal(await page.evaluate(() => navigator.onLine), false);
    await tapControl(page, "TapToStart");
    const x = (await object(page, "Runner")).position[0];
    await waitFor(page, (from) => window.frostrun.object("Runner").position[0] > from + 0.5, x);
  } finally {
    await browser.context.setOffline(false);
  }

  // A new build is served: its worker takes over with its own cache, and the old one goes.
  const sw = path.join(root, "sw.js");
  fs.writeFileSync(sw, fs.readFileSync(sw, "utf8").replace(/frostrun-[0-9a-f]{16}/, "frostrun-00000000000000ff"));
  fs.utimesSync(sw, new Date(), new Date(Date.now() + 5000));
  await page.reload();
  // The browser looks for a new worker on its own schedule (soon after a visit, at least daily); the
  // test asks for the look now instead of waiting on that timing.
  await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r && r.update()));
  let names = [];
  for (let i = 0; i < 300 && names.join() !== "frostrun-00000000000000ff"; ++i) {
    await page.waitForTimeout(100);
    names = await cacheNames(page);
  }
  assert.deepEqual(names, ["frostrun-00000000000000ff"]);
});
