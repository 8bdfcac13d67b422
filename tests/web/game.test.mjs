// The game played on a phone's touch screen in headless chromium: the start screen, a tap that starts
// the level, a drag that steers (handed to a second finger when the first lifts), the settings' links
// opening tabs, and a won level replayed from a recorded input script whose next-level tap survives a
// reload. Screenshots go to $FROSTRUN_SHOTS_DIR when that is set (scripts/screenshots).
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import {
  control, drag, frames, logCount, object, open, screenshot, state, tapControl, waitFor,
} from "./lib/harness.mjs";
import { startWithRecordedWin } from "./lib/record.mjs";

let browser;
let win;
before(async () => {
  ({ browser, win } = await startWithRecordedWin());
});
after(async () => {
  await browser?.close();
});

const audioStates = (page) =>
  page.evaluate(() => (typeof AL === "undefined" ? [] : Object.values(AL.contexts).map((c) => c.audioCtx.state)));

test("the start screen shows; a tap starts the level, unlocks the sound, and a drag steers", async () => {
  const { page } = await open(browser.context, browser.url, "?seed=" + win.seed);
  await frames(page, 3);
  assert.ok(await control(page, "TapToStart"), "the tap-to-start control is on screen");
  assert.equal(await logCount(page, "Now Level : 1"), 1);
  await screenshot(page, "web-start.png");

  // Headless chromium lets sound start by itself; a phone's browser holds it until the first touch.
  await page.evaluate(() => Object.values(AL.contexts).forEach((c) => c.audioCtx.suspend()));
  assert.deepEqual(await audioStates(page), ["suspended"]);
  await tapControl(page, "TapToStart");
  await frames(page, 1);
  assert.deepEqual(await audioStates(page), ["running"], "the first touch starts the sound");
  const startX = (await object(page, "Runner")).position[0];
  await waitFor(page, (x) => window.frostrun.object("Runner").position[0] > x + 0.5, startX);
  await screenshot(page, "web-running.png");

  // Drag right from the middle of the screen: the character leaves the middle of its platform.
  const box = await page.locator("#canvas").boundingBox();
  const from = { x: box.width / 2, y: box.height * 0.7 };
  let moved = 0;
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [from] });
  for (let i = 1; i <= 4 && moved <= 0; ++i) {
    await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: [{ x: from.x + 6 * i, y: from.y }] });
    await frames(page, 1);
    const character = await object(page, "Character");
    if (character) moved = character.local[0];
  }
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await cdp.detach();
  assert.ok(moved > 0.01, `the character moved ${moved} to the right on its platform`);
});

test("when the steering finger lifts while another stays down, that one steers on", async () => {
  const { page } = await open(browser.context, browser.url, "?seed=" + win.seed);
  await frames(page, 3);
  await tapControl(page, "TapToStart");
  const startX = (await object(page, "Runner")).position[0];
  await waitFor(page, (x) => window.frostrun.object("Runner").position[0] > x + 0.5, startX);
  const box = await page.locator("#canvas").boundingBox();
  const first = { x: box.width / 2, y: box.height * 0.7, id: 1 };
  const second = { x: box.width / 2, y: box.height * 0.8, id: 2 };
  const cdp = await page.context().newCDPSession(page);
  const touch = (type, touchPoints) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints });
  await touch("touchStart", [first]);
  await frames(page, 1);
  await touch("touchStart", [first, second]);
  await frames(page, 1);
  await touch("touchEnd", [first]);  // the first lifts, the second stays down
  await frames(page, 1);
  const held = (await object(page, "Character"))?.local[0];
  let moved = 0;
  for (let i = 1; i <= 6 && moved <= 0.01; ++i) {
    await touch("touchMove", [{ ...second, x: second.x + 8 * i }]);
    await frames(page, 1);
    const character = await object(page, "Character");
    if (character) moved = character.local[0] - held;
  }
  await touch("touchEnd", []);
  await cdp.detach();
  assert.ok(moved > 0.01, `the second finger moved the character ${moved} to the right`);
});

test("the settings' links open in a new tab; Escape opens and closes the settings", async () => {
  const { page } = await open(browser.context, browser.url, "?seed=" + win.seed);
  await frames(page, 3);
  await tapControl(page, "Settings");
  await waitFor(page, () => window.frostrun.control("Facebook") !== null);
  await frames(page, 30);  // past the panel's way in
  await screenshot(page, "web-settings.png");
  const tab = browser.context.waitForEvent("page");
  const tried = browser.blocked.length;
  await tapControl(page, "Facebook");
  const opened = await tab;
  // The new tab set off for the link (and was kept from leaving this machine).
  await waitFor(page, () => true);
  for (let i = 0; i < 100 && browser.blocked.length === tried; ++i) await page.waitForTimeout(50);
  assert.match(browser.blocked[tried] || "", /^https?:\/\/[^/]+/);
  assert.notEqual(opened, page);
  await opened.close();

  // Where the browser blocks the pop-up, the page offers the link to tap instead.
  await page.evaluate(() => { window.open = () => null; });
  await tapControl(page, "Instagram");
  await waitFor(page, () => getComputedStyle(document.getElementById("link")).display !== "none");
  assert.match(await page.locator("#link a").getAttribute("href"), /^https?:\/\/[^/]+/);
  await tapControl(page, "SettingsClose");
  await waitFor(page, () => window.frostrun.control("Facebook") === null);

  // A keyboard's Escape opens and closes the panel, as in the desktop window.
  await page.keyboard.press("Escape");
  await waitFor(page, () => window.frostrun.control("SettingsClose") !== null);
  await page.keyboard.press("Escape");
  await waitFor(page, () => window.frostrun.control("SettingsClose") === null);
});

test("a recorded won level replays through the page; the next level survives a reload", async () => {
  // The recording began with no saves; so does its replay.
  await browser.context.pages()[0].evaluate(() => localStorage.clear());
  const { page, lines } = await open(browser.context, browser.url, `?seed=${win.seed}&fast=1&input=/replay/won.txt`);
  await waitFor(page, () => !window.frostrun.state().replaying, undefined, 120000);
  assert.equal((await state(page)).level, 1);
  await waitFor(page, () => window.frostrun.control("NextLevel") !== null);
  await frames(page, 2);
  await screenshot(page, "web-won.png");

  await tapControl(page, "NextLevel");
  await waitFor(page, () => window.frostrun.state().level === 2);
  assert.equal(await page.evaluate(() => localStorage.getItem("frostrun:Last_Level")), "2");
  assert.ok(!lines.some((l) => /error|pageerror/.test(l)), lines.filter((l) => /error/.test(l)).join("\n"));

  await page.reload();
  await waitFor(page, () => window.frostrunPage && window.frostrunPage.firstFrameMs !== null);
  await frames(page, 3);
  assert.equal((await state(page)).level, 2);
  assert.equal(await logCount(page, "Now Level : 2"), 1);
  await screenshot(page, "web-level2.png");
});
