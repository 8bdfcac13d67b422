// Loading the page: a bar that follows the download, a clear message with a Retry button when the
// download fails (404, a broken network, a stall), words instead of a blank screen without WebGL 2, and
// the overlay that asks for the phone to be held upright.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { frames, phone, screenshot, start, waitFor } from "./lib/harness.mjs";

let browser;
before(async () => {
  // The offline worker would answer from its cache; these tests are about the network.
  browser = await start({ options: { serviceWorkers: "block" } });
});
after(async () => {
  await browser?.close();
});

const failure = (page) => page.evaluate(() => window.frostrunPage.failure);
const shown = (page, id) => page.evaluate((i) => getComputedStyle(document.getElementById(i)).display !== "none", id);

test("a bar follows the download up to the first frame", async () => {
  const page = await browser.context.newPage();
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Network.enable");
  await cdp.send("Network.emulateNetworkConditions", {
    offline: false, latency: 20, downloadThroughput: 256 * 1024, uploadThroughput: 256 * 1024,
  });
  await page.goto(browser.url);
  // Part of the way: some bytes are in, the bar is partly filled.
  await waitFor(page, () => window.frostrunPage.loadedBytes > 400 * 1024);
  const width = await page.evaluate(() => parseFloat(document.querySelector("#loading div").style.width));
  assert.ok(width > 0 && width < 100, `the bar is at ${width} %`);
  await screenshot(page, "web-loading.png");
  await waitFor(page, () => window.frostrunPage.firstFrameMs !== null, undefined, 60000);
  assert.equal(await shown(page, "loading"), false);
  await cdp.detach();
  await page.close();
});

test("a failed download says why and offers Retry, which loads the game", async () => {
  const hold = (ms) => (r) => new Promise((done) => setTimeout(done, ms)).then(() => r.fulfill({ status: 200, body: "" })).catch(() => {});
  for (const [name, file, route, words] of [
    ["404", "index.wasm", (r) => r.fulfill({ status: 404, body: "not found" }), /answered 404/],
    ["network", "index.wasm", (r) => r.abort("internetdisconnected"), /network is not reachable/],
    // Held past the page's stall limit (?stall=MS), then sent.
    ["stall", "index.wasm", hold(2500), /the download stalled/],
    // The runtime's script itself never arrives: the page's watchdog gives up on it.
    ["script", "index.js", hold(12000), /stopped loading/],
  ]) {
    const page = await browser.context.newPage();
    await page.route("**/" + file, route);
    await page.goto(browser.url + (name === "stall" || name === "script" ? "?stall=500" : ""), { waitUntil: "commit" });
    await waitFor(page, () => window.frostrunPage.failure !== null);
    assert.match(await failure(page), words, name);
    assert.equal(await shown(page, "retry"), true, name);
    assert.equal(await shown(page, "loading"), false, name);
    if (name === "404") {
      await screenshot(page, "web-load-failed.png");
      await page.unroute("**/" + file);
      await page.locator("#retry").tap();
      await waitFor(page, () => window.frostrunPage && window.frostrunPage.firstFrameMs !== null);
      assert.equal(await failure(page), null);
      await frames(page, 2);
    }
    await page.close();
  }
});

test("without WebGL 2 the page says so, and does not download the game", async () => {
  const page = await browser.context.newPage();
  await page.addInitScript(() => {
    const real = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
      return type === "webgl2" ? null : real.call(this, type, ...rest);
    };
  });
  const wasm = [];
  page.on("request", (r) => { if (r.url().endsWith(".wasm")) wasm.push(r.url()); });
  await page.goto(browser.url);
  await waitFor(page, () => window.frostrunPage.failure !== null);
  assert.match(await failure(page), /WebGL 2/);
  assert.equal(await shown(page, "retry"), false);
  assert.ok(await page.locator("#status").isVisible());
  await screenshot(page, "web-no-webgl2.png");
  await page.waitForTimeout(300);
  assert.deepEqual(wasm, []);
  await page.close();
});

test("on its side the phone shows a turn-upright overlay, gone again when it is upright", async () => {
  const page = await browser.context.newPage();
  await page.goto(browser.url);
  await waitFor(page, () => window.frostrunPage.firstFrameMs !== null);
  assert.equal(await shown(page, "upright"), false);
  const { width, height } = phone.viewport;
  await page.setViewportSize({ width: height, height: width });
  await waitFor(page, () => getComputedStyle(document.getElementById("upright")).display !== "none");
  assert.match(await page.locator("#upright").innerText(), /Turn your phone upright/);
  await frames(page, 2);
  await screenshot(page, "web-upright.png");
  await page.setViewportSize({ width, height });
  await waitFor(page, () => getComputedStyle(document.getElementById("upright")).display === "none");
  await page.close();
});
