// The manifest's screenshots, for install prompts, made from the game's own
// frames: the page served at URL, a game in play on a manual clock, shot
// wide (a desktop window) and narrow (a phone held upright):
//   node web_screenshots.mjs URL CHROMIUM OUT_DIR
// writes OUT_DIR/wide.png (1280x800) and OUT_DIR/narrow.png (780x1688).
// Needs puppeteer-core on NODE_PATH. platform/web/screenshots/ holds the
// ones the site ships; run again when the page's look changes.
import path from "node:path";
import { launchBrowser, closeBrowser } from "../scripts/browser.mjs";

const [url, chromium, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error("usage: node web_screenshots.mjs URL CHROMIUM OUT_DIR");
  process.exit(2);
}

// The display's refreshes under the tool's hand, so each shot is the same
// frame of the same game.
const manualClock = () => {
  let now = 0;
  let pending = [];
  performance.now = () => now;
  window.requestAnimationFrame = (cb) => { pending.push(cb); return pending.length; };
  window.__step = (ms) => {
    now += ms;
    const run = pending;
    pending = [];
    for (const cb of run) cb(now);
  };
};

const shots = [
  { name: "wide.png", viewport: { width: 1280, height: 800, deviceScaleFactor: 1 } },
  { name: "narrow.png", viewport: { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true } },
];
const browser = await launchBrowser(chromium, { prefix: "brickfall-screenshots-" });
try {
  for (const shot of shots) {
    const page = await browser.newPage();
    await page.setViewport(shot.viewport);
    await page.evaluateOnNewDocument(manualClock);
    await page.goto(url, { waitUntil: "load" });
    await page.waitForFunction(() => window.brickfall && window.brickfall.ready, { timeout: 30000 });
    const steps = async (n) => { for (let i = 0; i < n; i++) await page.evaluate(() => window.__step(16)); };
    await steps(5);
    await page.keyboard.press("Enter"); // a new game
    await steps(3);
    await page.keyboard.press("Enter"); // the ball goes
    await steps(90);
    await page.screenshot({ path: path.join(outDir, shot.name) });
    await page.close();
  }
} finally {
  await closeBrowser(browser);
}
