// Saves in the browser: changes reach local storage in batches, not one write per coin; a hidden or
// left page writes what waits at once; a second tab of the game waits, saying why, instead of racing
// the first over local storage.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { open, state, waitFor } from "./lib/harness.mjs";
import { startWithRecordedWin } from "./lib/record.mjs";

let browser;
let win;
before(async () => {
  ({ browser, win } = await startWithRecordedWin());
});
after(async () => {
  await browser?.close();
});

// Until a change is waiting: the money in memory is ahead of local storage.
const changeWaits = (page) =>
  waitFor(page, () => {
    const s = window.frostrun.state();
    return s && s.unsaved && s.score !== "" && localStorage.getItem("frostrun:score") !== JSON.stringify(s.score);
  }, undefined, 60000);

const storedScore = (page) => page.evaluate(() => JSON.parse(localStorage.getItem("frostrun:score")));

test("money reaches local storage in batches; hiding or leaving the page writes what waits", async () => {
  const page = browser.context.pages()[0] || (await browser.context.newPage());
  await page.addInitScript(() => {
    window.scoreWrites = 0;
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function (name, value) {
      if (name === "frostrun:score") window.scoreWrites += 1;
      return setItem.call(this, name, value);
    };
  });
  await page.goto(browser.url);
  await page.evaluate(() => localStorage.clear());
  const began = Date.now();
  await open(browser.context, browser.url, `?seed=${win.seed}&input=/replay/won.txt`);

  // Hidden: written at once, and nothing waits any more.
  await changeWaits(page);
  await page.evaluate(() => {
    Object.defineProperty(document, "hidden", { configurable: true, get: () => true });
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
    document.dispatchEvent(new Event("visibilitychange"));
  });
  let s = await state(page);
  assert.equal(s.unsaved, false);
  assert.equal(await storedScore(page), s.score);
  await page.evaluate(() => {
    delete document.hidden;
    delete document.visibilityState;
    document.dispatchEvent(new Event("visibilitychange"));
  });

  // Left (pagehide, as when the tab closes or the browser moves on): the same.
  await changeWaits(page);
  await page.evaluate(() => window.dispatchEvent(new PageTransitionEvent("pagehide", { persisted: false })));
  s = await state(page);
  assert.equal(s.unsaved, false);
  assert.equal(await storedScore(page), s.score);

  // At most a write a second, and one for each of the two moments, however many coins came in.
  await changeWaits(page);
  const seconds = (Date.now() - began) / 1000;
  const writes = await page.evaluate(() => window.scoreWrites);
  assert.ok(writes >= 2 && writes <= seconds + 3, `${writes} writes of the money in ${seconds.toFixed(1)} s`);
});

test("a second tab of the game waits, saying it is open in another tab, and plays once the first closes", async () => {
  const { page: first } = await open(browser.context, browser.url, "?seed=" + win.seed);

  const second = await browser.context.newPage();
  await second.goto(browser.url + "?seed=" + win.seed);
  await waitFor(second, () => window.frostrunPage && window.frostrunPage.inAnotherTab);
  assert.match(await second.locator("#status").textContent(), /open in another tab/);
  await second.waitForTimeout(500);
  assert.equal(await second.evaluate(() => window.frostrun.state()), null, "the second tab's game never started");

  await first.close();
  await waitFor(second, () => window.frostrunPage.firstFrameMs !== null);
  assert.ok((await state(second)).frame >= 0);
  await second.close();
});
