// Stages the page into its own folder: the linked index.html, index.js and index.wasm from the build
// tree, the web app manifest, the icons (drawn by icons.mjs) and the offline worker, whose cache is
// named for a hash of everything else. Nothing of the build tree goes along, and a file that did not
// change is left as it was, so the server's validators stay the same for it.
//
//   node src/hosts/web/stage.mjs --from BUILD_TREE --to PAGE_DIR
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { drawIcon } from "./icons.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
if (!args.from || !args.to) {
  console.error("usage: stage.mjs --from BUILD_TREE --to PAGE_DIR");
  process.exit(2);
}
const from = path.resolve(args.from), to = path.resolve(args.to);
if (to === from || fs.existsSync(path.join(to, "CMakeCache.txt"))) {
  console.error(`stage.mjs: ${to} is a build tree; the page needs a folder of its own`);
  process.exit(2);
}

const files = new Map();  // name -> bytes
const wasm = fs.readFileSync(path.join(from, "index.wasm"));
// The page's loading bar counts the wasm's bytes against its size.
files.set("index.html", Buffer.from(fs.readFileSync(path.join(from, "index.html"), "utf8")
  .replaceAll("__FROSTRUN_WASM_BYTES__", String(wasm.length))));
files.set("index.js", fs.readFileSync(path.join(from, "index.js")));
files.set("index.wasm", wasm);
for (const [name, size] of [["icon-192.png", 192], ["icon-512.png", 512], ["apple-touch-icon.png", 180]]) {
  files.set(name, drawIcon(size));
}
files.set("manifest.webmanifest", Buffer.from(JSON.stringify({
  name: "frostrun",
  short_name: "frostrun",
  description: "A casual 3D runner: steer over ice and fire, build bridges, win the luck wheel.",
  start_url: "./",
  scope: "./",
  display: "fullscreen",
  orientation: "portrait",
  theme_color: "#8cc7f2",
  background_color: "#0d1b2a",
  icons: [
    { src: "icon-192.png", sizes: "192x192", type: "image/png", purpose: "any maskable" },
    { src: "icon-512.png", sizes: "512x512", type: "image/png", purpose: "any maskable" },
  ],
}, null, 2) + "\n"));

const hash = crypto.createHash("sha256");
for (const [name, bytes] of [...files].sort(([a], [b]) => a.localeCompare(b))) hash.update(name).update(bytes);
const build = hash.digest("hex").slice(0, 16);
const cached = ["./", ...files.keys()];
files.set("sw.js", Buffer.from(fs.readFileSync(path.join(here, "sw.js"), "utf8")
  .replace("__FROSTRUN_BUILD__", build)
  .replace("__FROSTRUN_FILES__", JSON.stringify(cached))));

fs.mkdirSync(to, { recursive: true });
for (const entry of fs.readdirSync(to)) {
  if (!files.has(entry)) fs.rmSync(path.join(to, entry), { recursive: true, force: true });
}
for (const [name, bytes] of files) {
  const file = path.join(to, name);
  if (fs.existsSync(file) && fs.readFileSync(file).equals(bytes)) continue;
  fs.writeFileSync(file + ".tmp", bytes);
  fs.renameSync(file + ".tmp", file);
}
console.log(`page staged in ${to} (build ${build})`);
