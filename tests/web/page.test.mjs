// The page on a phone: it fills the screen at the device's resolution, follows a rotation, pauses while
// hidden, and keeps the preferences in local storage.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { frames, open, phone, screenshot, start, state, tapControl, waitFor } from "./lib/harness.mjs";

let browser;
before(async () => {
  browser = await start();
});
after(async () => {
  await browser?.close();
});

async function canvasFacts(page) {
  return page.evaluate(() => {
    const c = document.getElementById("canvas");
    const r = c.getBoundingClientRect();
    return {
      css: [r.width, r.height], buffer: [c.width, c.height], ratio: devicePixelRatio,
      viewport: [innerWidth, innerHeight],
      scrolls: document.scrollingElement.scrollHeight > innerHeight || document.scrollingElement.scrollWidth > innerWidth,
    };
  });
}

test("the canvas fills the phone's screen at its pixel density, in portrait and after rotation", async () => {
  const { page } = await open(browser.context, browser.url);
  const check = async () => {
    const f = await canvasFacts(page);
    assert.deepEqual(f.css, f.viewport);
    assert.equal(f.scrolls, false);
    assert.deepEqual(f.buffer, f.css.map((v) => Math.round(v * f.ratio)));
    const s = await state(page);
    assert.deepEqual(s.canvas, f.buffer);
    // 720 game pixels across; as tall as the canvas's shape, never shorter than 1280 (letterboxed).
    const tall = Math.max(1280, Math.round((720 * f.buffer[1]) / f.buffer[0]));
    assert.deepEqual(s.screen, [720, tall]);
  };
  await frames(page, 2);
  await check();

  const { width, height } = phone.viewport;
  await page.setViewportSize({ width: height, height: width });
  await frames(page, 3);
  await check();
  // On its side the portrait game is letterboxed; a tap still lands on the control under the finger.
  await tapControl(page, "Settings");
  await waitFor(page, () => window.frostrun.control("SettingsClose") !== null);
  await frames(page, 30);  // past the panel's way in
  await screenshot(page, "web-landscape.png");
  await tapControl(page, "SettingsClose");
  await waitFor(page, () => window.frostrun.control("SettingsClose") === null);
  await page.setViewportSize({ width, height });
  await frames(page, 3);
  await check();
});

test("a hidden page runs no frames, is silent, and its return does not jump the game's clock", async () => {
  const { page } = await open(browser.context, browser.url);
  await frames(page, 5);
  const setHidden = (hidden) =>
    page.evaluate((h) => {
      Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
      document.dispatchEvent(new Event("visibilitychange"));
    }, hidden);
  const audio = () => page.evaluate(() => Object.values(AL.contexts).map((c) => c.audioCtx.state));
  // A touch first, so the sound runs as it would on a phone.
  await tapControl(page, "TapToStart");
  await waitFor(page, () => Object.values(AL.contexts).every((c) => c.audioCtx.state === "running"));
  await setHidden(true);
  const hidden = await state(page);
  assert.equal(hidden.paused, true);
  await waitFor(page, () => Object.values(AL.contexts).every((c) => c.audioCtx.state === "suspended"));
  await page.waitForTimeout(600);
  const still = await state(page);
  assert.equal(still.frame, hidden.frame, "no frame runs while hidden");
  const shownAt = await page.evaluate(() => performance.now());
  await setHidden(false);
  await frames(page, 3);
  const back = await state(page);
  const shownFor = ((await page.evaluate(() => performance.now())) - shownAt) / 1000;
  assert.equal(back.paused, false);
  assert.deepEqual(await audio(), ["running"], "the sound comes back with the page");
  // The clock may only have run while the page was shown again (however slow a loaded machine draws
  // those frames); the hidden 0.6 s would add a capped 1/3 s on top.
  const moved = back.time - still.time;
  assert.ok(moved <= shownFor + 0.02, `the game's clock moved ${moved} s across the pause, shown again for ${shownFor} s`);
});

test("preferences come from local storage; a broken entry is skipped with a warning, a number kept", async () => {
  const { page } = await open(browser.context, browser.url);
  await page.evaluate(() => {
    localStorage.setItem("frostrun:Last_Level", "7");
    localStorage.setItem("frostrun:broken", "{oops");
    localStorage.setItem("frostrun:big", "1e12");
  });
  const lines = [];
  page.on("console", (m) => lines.push(m.text()));
  await page.reload();
  await waitFor(page, () => window.frostrunPage && window.frostrunPage.firstFrameMs !== null);
  assert.equal((await state(page)).level, 7);
  assert.ok(lines.some((l) => l.includes("skipped entry 'frostrun:broken': not valid JSON")), lines.join("\n"));
  // A number beyond 32 bits is kept as its text, in storage as typed.
  assert.ok(!lines.some((l) => l.includes("'frostrun:big'")), lines.join("\n"));
  await frames(page, 3);
  assert.equal(await page.evaluate(() => localStorage.getItem("frostrun:big")), "1e12");
  await page.evaluate(() => localStorage.clear());
});

test("the game stays inside the screen's safe areas", async () => {
  const { page } = await open(browser.context, browser.url);
  const cdp = await browser.context.newCDPSession(page);
  await cdp.send("Emulation.setSafeAreaInsetsOverride", { insets: { top: 44, bottom: 34, left: 0, right: 0 } });
  await frames(page, 3);
  const f = await canvasFacts(page);
  const rect = await page.evaluate(() => document.getElementById("canvas").getBoundingClientRect().toJSON());
  assert.equal(rect.top, 44);
  assert.equal(rect.bottom, f.viewport[1] - 34);
  assert.deepEqual(f.buffer, f.css.map((v) => Math.round(v * f.ratio)));
  assert.equal(f.scrolls, false);
  await cdp.send("Emulation.setSafeAreaInsetsOverride", { insets: {} });
  await cdp.detach();
});

test("bad page options are reported and the game starts with its defaults", async () => {
  for (const [query, message] of [
    ["?seed=abc", "Page options ignored: --seed takes a whole number >= 0"],
    ["?input=http://elsewhere.example/run.txt", "Input script ignored: only this site's own files are replayed"],
    ["?input=/missing.txt", "Input script ignored: "],
  ]) {
    const { page, lines } = await open(browser.context, browser.url, query);
    await frames(page, 2);
    assert.ok(lines.some((l) => l.includes(message)), `${query}: ${lines.join("\n")}`);
    assert.equal((await state(page)).replaying, false);
  }
});
