// The interface on phones of several shapes (touch, high pixel density): on the start screen, the
// settings panel and in a level, no two controls or captions overlap and none is under the ad banner.
// The rectangles are the game's own (fr_web_layout), in CSS pixels.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { frames, open, start, tapControl, waitFor } from "./lib/harness.mjs";

let browser;
before(async () => {
  browser = await start();
});
after(async () => {
  await browser?.close();
});

const phones = [
  { width: 412, height: 915, ratio: 2.625 },
  { width: 360, height: 800, ratio: 3 },
  { width: 390, height: 844, ratio: 3 },
];

const shown = (page) => page.evaluate(() => JSON.parse(Module.ccall("fr_web_layout", "string", [], [])));

function check(layout, step) {
  const { banner, controls } = layout;
  const where = (c) => `${c.path} [${c.x.toFixed(1)}, ${c.y.toFixed(1)} ${c.width.toFixed(1)}x${c.height.toFixed(1)}]`;
  for (const c of controls) {
    assert.ok(c.y + c.height <= banner.y + 0.5, `${step}: ${where(c)} is under the banner at y ${banner.y}`);
  }
  for (let i = 0; i < controls.length; ++i) {
    for (let j = i + 1; j < controls.length; ++j) {
      const a = controls[i], b = controls[j];
      if (b.path.startsWith(a.path + "/") || a.path.startsWith(b.path + "/")) continue;  // a caption on its button
      const w = Math.min(a.x + a.width, b.x + b.width) - Math.max(a.x, b.x);
      const h = Math.min(a.y + a.height, b.y + b.height) - Math.max(a.y, b.y);
      assert.ok(!(w > 0.5 && h > 0.5), `${step}: ${where(a)} overlaps ${where(b)}`);
    }
  }
  return controls.length;
}

for (const phone of phones) {
  test(`at ${phone.width}x${phone.height} (DPR ${phone.ratio}) nothing overlaps and nothing is under the banner`,
    async () => {
      const { page } = await open(browser.context, browser.url, "?seed=5");
      const cdp = await browser.context.newCDPSession(page);
      await cdp.send("Emulation.setDeviceMetricsOverride", {
        width: phone.width, height: phone.height, deviceScaleFactor: phone.ratio, mobile: true,
      });
      const pixels = [Math.round(phone.width * phone.ratio), Math.round(phone.height * phone.ratio)];
      await waitFor(page, (p) => window.frostrun.state().canvas.join("x") === p.join("x"), pixels);
      await frames(page, 5);
      const screen = (await page.evaluate(() => window.frostrun.state())).screen;
      assert.deepEqual(screen, [720, Math.round((720 * pixels[1]) / pixels[0])], "the screen takes the phone's shape");
      assert.ok(check(await shown(page), "start") >= 5);

      await tapControl(page, "Settings");
      await waitFor(page, () => window.frostrun.control("Facebook") !== null);
      await frames(page, 20);
      assert.ok(check(await shown(page), "settings") >= 8);
      await tapControl(page, "SettingsClose");
      await waitFor(page, () => window.frostrun.control("Facebook") === null);

      await tapControl(page, "TapToStart");
      await frames(page, 60);
      assert.ok(check(await shown(page), "running") >= 2);
      await cdp.detach();
    });
}
