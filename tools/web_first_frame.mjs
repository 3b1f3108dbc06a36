// Times the web build's page to its first frame in headless Chromium:
//   node web_first_frame.mjs URL CHROMIUM RUNS
// Each run is a fresh profile (nothing cached). Prints the times in ms from
// the navigation to the first frame drawn. Needs puppeteer-core on NODE_PATH.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
const puppeteer = require("puppeteer-core");
const [url, chromium, runs = "5"] = process.argv.slice(2);
const times = [];
for (let i = 0; i < Number(runs); i++) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "brickfall-first-frame-"));
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, userDataDir: profile,
    args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", "--disable-component-update",
           "--disable-sync", "--no-first-run"] });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 800 });
    await page.goto(url);
    await page.waitForFunction(() => window.brickfall && window.brickfall.firstFrameMs !== null,
                               { timeout: 30000, polling: 10 });
    times.push(await page.evaluate(() => window.brickfall.firstFrameMs));
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}
console.log(times.map((t) => t.toFixed(0)).join(" "));
