// Size and speed of the browser build in headless chromium (not a test: it prints figures).
//
//   node tests/web/measure.mjs      (after scripts/web --build-only)
//
// Prints the size of the page's files (gzip), the bytes a first and a repeat visit transfer, the time from
// navigation to the first frame, and the frame rate and page-side milliseconds per frame of a level-50
// track, at the phone's pixel density and at one device pixel per CSS pixel, with the 3D scene's render
// scale chosen by then.
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

import { buildDir, frames, open, phone, start, state, tapControl, waitFor } from "./lib/harness.mjs";

// Every file of the page as served (gzip), and what a first and a repeat visit transfer over HTTP (the
// offline worker is kept out, so the figures are the server's and the browser's cache's).
let served = 0;
for (const name of fs.readdirSync(buildDir)) served += zlib.gzipSync(fs.readFileSync(path.join(buildDir, name)), { level: 9 }).length;
console.log(`the page's files (${fs.readdirSync(buildDir).length}), gzip: ${(served / 1024).toFixed(1)} KiB`);

const browser = await start({ options: { serviceWorkers: "block" } });
try {
  // Routing turns the browser's HTTP cache off; the page loads only this machine's files here anyway.
  await browser.context.unrouteAll();
  const page = browser.context.pages()[0] || (await browser.context.newPage());
  let transferred = {};
  page.on("response", async (response) => {
    const name = new URL(response.url()).pathname.replace(/^\//, "") || "index.html";
    const sizes = await response.request().sizes();
    transferred[name] = [response.status(), sizes.responseBodySize + sizes.responseHeadersSize];
  });
  const firstFrames = [];
  for (let i = 0; i < 3; ++i) {
    transferred = {};
    await page.goto(browser.url + "?seed=7");
    await waitFor(page, () => window.frostrunPage && window.frostrunPage.firstFrameMs !== null);
    await page.waitForTimeout(300);
    firstFrames.push(await page.evaluate(() => window.frostrunPage.firstFrameMs));
    const total = Object.values(transferred).reduce((a, [, b]) => a + b, 0);
    console.log(`visit ${i + 1}, transferred: ${Object.entries(transferred).map(([k, [s, v]]) => `${k} ${s} ${(v / 1024).toFixed(1)} KiB`).join(", ")}; total ${(total / 1024).toFixed(1)} KiB`);
  }
  console.log(`navigation to first frame: ${firstFrames.map((v) => v.toFixed(0)).join(", ")} ms`);

  const cdp = await browser.context.newCDPSession(page);
  for (const ratio of [phone.deviceScaleFactor, 1]) {
    await cdp.send("Emulation.setDeviceMetricsOverride", {
      width: phone.viewport.width, height: phone.viewport.height, deviceScaleFactor: ratio, mobile: true,
    });
    await page.evaluate(() => localStorage.setItem("frostrun:Last_Level", "50"));
    await page.goto(browser.url + "?seed=7");
    await waitFor(page, () => window.frostrunPage && window.frostrunPage.firstFrameMs !== null);
    await frames(page, 5);
    const measure = async (what) => {
      const a = await state(page);
      const t = Date.now();
      await page.waitForTimeout(4000);
      const b = await state(page);
      const fps = ((b.frame - a.frame) * 1000) / (Date.now() - t);
      console.log(`level ${b.level}, ${what}, canvas ${b.canvas.join("x")}: ${fps.toFixed(1)} frames/s, ` +
        `page-side ${b.cpuMs.toFixed(2)} ms per frame, 3D scene at ${b.sceneScale.toFixed(2)} px per CSS px`);
    };
    await measure("start screen");
    await tapControl(page, "TapToStart");
    await frames(page, 2);
    await measure("running");
  }
  await page.evaluate(() => localStorage.clear());
} finally {
  await browser.close();
}
