// What the browser tests share: the built page served on 127.0.0.1, Debian's chromium driven by
// playwright-core in a phone's viewport with touch, and small helpers to read the game and touch it.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium, devices } from "playwright-core";

import { serve } from "../../../src/hosts/web/serve.mjs";
import { decodePng } from "./png.mjs";

export const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");
export const buildDir = process.env.FROSTRUN_WEB_BUILD || path.join(repo, "build-web");
// Pictures are kept only when scripts/screenshots asks for them; a test run writes nothing into the tree.
export const screenshotDir = process.env.FROSTRUN_SHOTS_DIR || "";
export const phone = devices["Pixel 7"];

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim();
    } catch {
      // try the next name
    }
  }
  throw new Error("chromium is not on PATH (scripts/setup --web installs it)");
}

// One browser and one server for a test file; `extra` maps paths to texts the server also serves,
// `root` is the folder served (the build's page unless given), `options` go to the browser's context.
export async function start({ extra = {}, root = buildDir, options = {} } = {}) {
  if (!fs.existsSync(path.join(root, "index.html"))) {
    throw new Error(`no build in ${root}: run scripts/web --build-only first`);
  }
  const { server, url } = await serve({ root, host: "127.0.0.1", port: 0, extra });
  const userData = fs.mkdtempSync(path.join(os.tmpdir(), "frostrun-chromium-"));
  const args = [
    "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
    "--disable-quic", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
  ];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const context = await chromium.launchPersistentContext(userData, {
    executablePath: chromiumPath(), headless: true, args, ...phone, ...options,
  });
  // The page must never reach past this machine; what it tried is kept for the tests.
  const blocked = [];
  await context.route(/^https?:\/\/(?!127\.0\.0\.1[:/])/, (route) => {
    blocked.push(route.request().url());
    return route.abort();
  });
  return {
    url,
    context,
    blocked,
    async close() {
      await context.close();
      await new Promise((resolve) => server.close(resolve));
      fs.rmSync(userData, { recursive: true, force: true });
    },
  };
}

// Opens the game; `console` collects every console line of the page.
export async function open(context, url, query = "") {
  const page = context.pages()[0] || (await context.newPage());
  const lines = [];
  page.on("console", (m) => lines.push(m.text()));
  page.on("pageerror", (e) => lines.push("pageerror: " + e.message));
  await page.goto(url + query);
  await waitFor(page, () => window.frostrunPage && window.frostrunPage.firstFrameMs !== null);
  return { page, lines };
}

export function waitFor(page, predicate, arg, timeout = 20000) {
  return page.waitForFunction(predicate, arg, { timeout, polling: 50 });
}

export const state = (page) => page.evaluate(() => window.frostrun.state());
export const object = (page, name) => page.evaluate((n) => window.frostrun.object(n), name);
export const control = (page, name) => page.evaluate((n) => window.frostrun.control(n), name);
export const logCount = (page, text) => page.evaluate((t) => window.frostrun.logCount(t), text);

// Waits until the game has run `count` more frames.
export async function frames(page, count) {
  const from = (await state(page)).frame;
  await waitFor(page, (target) => window.frostrun.state().frame >= target, from + count);
}

// A finger on the touch screen through the browser's own touch events.
export async function drag(page, from, to, steps = 12) {
  const cdp = await page.context().newCDPSession(page);
  const at = (p) => [{ x: p.x, y: p.y, id: 1 }];
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: at(from) });
  for (let i = 1; i <= steps; ++i) {
    const p = { x: from.x + ((to.x - from.x) * i) / steps, y: from.y + ((to.y - from.y) * i) / steps };
    await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: at(p) });
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
  }
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await cdp.detach();
}

// Taps the middle of a named interface control; the canvas's place on the page is added.
export async function tapControl(page, name) {
  const rect = await control(page, name);
  if (!rect) throw new Error(`no control named ${name} on screen`);
  const box = await page.locator("#canvas").boundingBox();
  await page.touchscreen.tap(box.x + rect.x + rect.width / 2, box.y + rect.y + rect.height / 2);
}

// Pictures of the steps, only when asked for (FROSTRUN_SHOTS_DIR), so a test run leaves the tree as it was.
export async function screenshot(page, name) {
  if (!screenshotDir) return;
  fs.mkdirSync(screenshotDir, { recursive: true });
  await page.screenshot({ path: path.join(screenshotDir, name) });
}

// The canvas as the page shows it: {width, height, at(x, y) -> [r, g, b]} in device pixels.
export async function canvasPixels(page) {
  const box = await page.locator("#canvas").boundingBox();
  return decodePng(await page.screenshot({ clip: box }));
}
