// A lost WebGL context (a phone reclaiming memory, an app switch) pauses the game; once the browser
// restores it the picture comes back and the level goes on from where it was.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { canvasPixels, frames, logCount, object, open, screenshot, start, state, tapControl, waitFor } from "./lib/harness.mjs";

let browser;
before(async () => {
  browser = await start();
});
after(async () => {
  await browser?.close();
});

// How much of the middle of the canvas shows a picture: the share of pixels brighter than the page's
// dark background and the renderer's clear colour.
async function pictured(page) {
  const shot = await canvasPixels(page);
  let bright = 0, count = 0;
  for (let y = Math.floor(shot.height * 0.2); y < shot.height * 0.8; y += 7) {
    for (let x = Math.floor(shot.width * 0.1); x < shot.width * 0.9; x += 7) {
      const [r, g, b] = shot.at(x, y);
      if (r + g + b > 150) ++bright;
      ++count;
    }
  }
  return bright / count;
}

test("the context is lost and restored: the game pauses, then its picture and its level come back", async () => {
  const { page, lines } = await open(browser.context, browser.url, "?seed=7");
  await tapControl(page, "TapToStart");
  const startX = (await object(page, "Runner")).position[0];
  await waitFor(page, (x) => window.frostrun.object("Runner").position[0] > x + 0.5, startX);
  const before = await pictured(page);
  assert.ok(before > 0.5, `the level is on screen (${before})`);

  await page.evaluate(() => {
    window.loseContext = document.getElementById("canvas").getContext("webgl2").getExtension("WEBGL_lose_context");
    window.loseContext.loseContext();
  });
  await waitFor(page, () => window.frostrun.state().contextLost);
  const lost = await state(page);
  assert.equal(lost.paused, true);
  await page.waitForTimeout(500);
  assert.equal((await state(page)).frame, lost.frame, "no frame runs without a context");
  assert.ok((await pictured(page)) < 0.1, "the lost context shows no picture");
  const x = (await object(page, "Runner")).position[0];

  await page.evaluate(() => window.loseContext.restoreContext());
  await waitFor(page, () => !window.frostrun.state().contextLost);
  await frames(page, 5);
  assert.equal(await logCount(page, "WebGL context restored; the picture is rebuilt"), 1);
  const back = await pictured(page);
  assert.ok(back > 0.5 && Math.abs(back - before) < 0.25, `the picture is back (${back}, was ${before})`);
  // The level goes on from where it was: the runner moves on from there, not from the start.
  const after = (await object(page, "Runner")).position[0];
  assert.ok(after >= x, `the runner went on from ${x} to ${after}`);
  assert.equal((await state(page)).level, lost.level);
  assert.ok((await state(page)).time > lost.time, "the game's clock runs again");
  await screenshot(page, "web-context-restored.png");
  assert.ok(!lines.some((l) => /Renderer|GL error|pageerror/.test(l)), lines.join("\n"));
});
