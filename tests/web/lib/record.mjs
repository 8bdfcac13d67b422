// A recorded input script of a won first level: the desktop executable's autopilot plays it headless
// and records its input, so the page replays a real run of today's scene, not a stale file.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

import { repo, start } from "./harness.mjs";

export function frostrunExe() {
  const exe = process.env.FROSTRUN_EXE || path.join(repo, "build/frostrun");
  if (!fs.existsSync(exe)) throw new Error(`no ${exe}: scripts/test-web builds it`);
  return exe;
}

// {seed, script}: the first seed from `seeds` whose level 1 the autopilot wins.
export function recordWin(seeds = [7, 11, 23, 42, 99]) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "frostrun-record-"));
  try {
    for (const seed of seeds) {
      const file = path.join(dir, `win-${seed}.txt`);
      const out = execFileSync(frostrunExe(), [
        "--headless", "--autopilot", "--levels", "1", "--seed", String(seed),
        "--data-dir", path.join(dir, `data-${seed}`), "--record", file,
      ], { stdio: ["ignore", "pipe", "ignore"], timeout: 120000 }).toString();
      if (/outcome=won/.test(out)) return { seed, script: fs.readFileSync(file, "utf8") };
    }
    throw new Error(`the autopilot won level 1 with none of the seeds ${seeds.join(", ")}`);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The script up to (not including) the first line whose event is `click NAME`.
export function before(script, clickName) {
  const lines = script.split("\n");
  const at = lines.findIndex((l) => new RegExp(`^\\d+ click ${clickName}\\b`).test(l));
  if (at < 0) throw new Error(`the script never clicks ${clickName}`);
  return lines.slice(0, at).join("\n") + "\n";
}

// A browser whose site also serves `/replay/won.txt`: a won first level's script up to its "NextLevel"
// click. Returns {browser, win}.
export async function startWithRecordedWin() {
  const win = recordWin();
  const browser = await start({ extra: { "/replay/won.txt": before(win.script, "NextLevel") } });
  return { browser, win };
}
