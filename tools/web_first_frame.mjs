// Times the web build's page to its first frame in headless Chromium:
//   node web_first_frame.mjs URL CHROMIUM RUNS
// Each run is a fresh profile: a cold visit (nothing cached), then, once
// the service worker holds the site, a warm one. Then one cold visit over a
// throttled network (400 kbit/s each way, 400 ms latency). Prints the times
// in ms from the navigation to the first frame drawn. Needs puppeteer-core
// on NODE_PATH.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
const puppeteer = require("puppeteer-core");
const [url, chromium, runs = "3"] = process.argv.slice(2);

async function firstFrame(browser, throttled) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  if (throttled) await page.emulateNetworkConditions({ download: 400000 / 8, upload: 400000 / 8, latency: 400 });
  await page.goto(url, { timeout: 180000 });
  await page.waitForFunction(() => window.brickfall && window.brickfall.firstFrameMs !== null,
                             { timeout: 180000, polling: 10 });
  const ms = await page.evaluate(() => window.brickfall.firstFrameMs);
  return { page, ms };
}

async function withProfile(work) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "brickfall-first-frame-"));
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, userDataDir: profile,
    args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", "--disable-component-update",
           "--disable-sync", "--no-first-run"] });
  try {
    return await work(browser);
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

const cold = [];
const warm = [];
for (let i = 0; i < Number(runs); i++) {
  await withProfile(async (browser) => {
    const first = await firstFrame(browser, false);
    cold.push(first.ms);
    await first.page.waitForFunction(() => navigator.serviceWorker.getRegistration()
      .then((r) => r && r.active && r.active.state === "activated"), { timeout: 30000 });
    await first.page.close();
    const second = await firstFrame(browser, false);
    warm.push(second.ms);
  });
}
const slow = await withProfile(async (browser) => (await firstFrame(browser, true)).ms);
const show = (list) => list.map((t) => t.toFixed(0)).join(" ");
console.log(`  cold (nothing cached):            ${show(cold)}`);
console.log(`  warm (from the service worker):   ${show(warm)}`);
console.log(`  cold over 400 kbit/s, 400 ms:     ${slow.toFixed(0)}`);
