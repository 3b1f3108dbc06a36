// Times the web build's page to its first frame in headless Chromium, and
// how much of the real time a game plays on a slowed processor:
//   node web_first_frame.mjs URL CHROMIUM RUNS [--game-time]
// Each run is a fresh profile in a browser that has already shown a blank
// page, as a player's has: a cold visit (nothing cached), then, once the
// service worker holds the site, a warm one. Then one cold visit over a
// throttled network (400 kbit/s each way, 400 ms latency). Prints the times
// in ms from the navigation to the first frame drawn. With --game-time, a
// game is played for 8 s with the processor slowed 4 and 10 times, and the
// game time is worked out from the frames' spacing by the loop's rule (a gap
// over 250 ms is a stall, played as 16 ms) and given as a share of the real
// time. Needs puppeteer-core on NODE_PATH.
import { launchBrowser, closeBrowser } from "../scripts/browser.mjs";

const [url, chromium, runs = "3", gameTime] = process.argv.slice(2);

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
  const browser = await launchBrowser(chromium, { prefix: "brickfall-first-frame-" });
  try {
    // A browser's first page pays for starting its own parts.
    const blank = await browser.newPage();
    await blank.goto("about:blank");
    return await work(browser);
  } finally {
    await closeBrowser(browser);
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

// The moment of every frame drawn, from before the page's own scripts.
const frameClock = () => {
  window.__frameTimes = [];
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf((t) => {
    const before = window.brickfall ? window.brickfall.frames : 0;
    cb(t);
    if (window.brickfall && window.brickfall.frames !== before) window.__frameTimes.push(performance.now());
  });
};
if (gameTime === "--game-time") {
  await withProfile(async (browser) => {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 800 });
    await page.evaluateOnNewDocument(frameClock);
    await page.goto(url);
    await page.waitForFunction(() => window.brickfall && window.brickfall.ready, { timeout: 60000 });
    await page.keyboard.press("Enter"); // a new game
    await new Promise((r) => setTimeout(r, 500));
    await page.keyboard.press("Enter"); // the ball goes
    for (const rate of [4, 10]) {
      await page.emulateCPUThrottling(rate);
      await page.evaluate(() => { window.__frameTimes = []; });
      await new Promise((r) => setTimeout(r, 8000));
      const times = await page.evaluate(() => window.__frameTimes);
      let played = 0;
      let longest = 0;
      for (let i = 1; i < times.length; i++) {
        const gap = times[i] - times[i - 1];
        played += gap > 250 ? 16 : gap;
        longest = Math.max(longest, gap);
      }
      const real = times[times.length - 1] - times[0];
      console.log(`  processor ${rate}x slower: game time ${(played / real).toFixed(3)} of real time, ` +
                  `${times.length} frames in ${(real / 1000).toFixed(1)} s, longest gap ${longest.toFixed(0)} ms`);
    }
  });
}
