// The web build's page in a real Chromium, as a player meets it. Run by
// checks/web_check.sh, which serves the site and passes:
//   node web_page_check.mjs URL CHROMIUM NATIVE_FRAMES OUT_DIR
// NATIVE_FRAMES holds the native shoot_frames PNGs (menu_first.png,
// play_new_game.png); OUT_DIR receives the screenshots. Needs puppeteer-core
// on NODE_PATH. Prints one line per check; exits 1 if any failed.
import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
const puppeteer = require("puppeteer-core");

const [url, chromium, nativeFrames, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error("usage: node web_page_check.mjs URL CHROMIUM NATIVE_FRAMES OUT_DIR");
  process.exit(2);
}
const origin = new URL(url).origin;
let failures = 0;
function report(ok, what, detail = "") {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}${detail ? ": " + detail : ""}`);
  if (!ok) failures++;
}

const userDataDir = fs.mkdtempSync(path.join(outDir, "profile-"));
const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  userDataDir,
  args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", "--disable-component-update",
         "--disable-sync", "--no-first-run", "--disable-dev-shm-usage"],
});

// Every page is watched: console errors, page errors and any request that
// leaves the site.
async function openPage(viewport) {
  const page = await browser.newPage();
  const problems = [];
  page.on("console", (m) => { if (m.type() === "error") problems.push("console: " + m.text()); });
  page.on("pageerror", (e) => problems.push("page error: " + e.message));
  page.on("request", (r) => {
    if (!r.url().startsWith(origin + "/") && !r.url().startsWith("data:")) problems.push("request: " + r.url());
  });
  page.on("requestfailed", (r) => problems.push("failed: " + r.url()));
  await page.setViewport(viewport);
  return { page, problems };
}

// The display's refreshes and the clock under the check's hand, so the
// page's frames come at the moments the native frame grabber uses (16 ms).
const manualClock = () => {
  let now = 0;
  let pending = [];
  performance.now = () => now;
  window.requestAnimationFrame = (cb) => { pending.push(cb); return pending.length; };
  window.__clock = {
    waiting: () => pending.length,
    step(ms) {
      now += ms;
      const run = pending;
      pending = [];
      for (const cb of run) cb(now);
    },
  };
};

async function steps(page, count, ms = 16) {
  for (let i = 0; i < count; i++) await page.evaluate((m) => window.__clock.step(m), ms);
}

// The canvas, or a native frame, as 640x400 RGB565 values: the game draws
// in RGB565, and the two widen it to 8 bits a channel each their own way.
async function canvasPixels(page) {
  return page.evaluate(() => {
    const c = document.getElementById("canvas");
    const copy = document.createElement("canvas");
    copy.width = c.width;
    copy.height = c.height;
    const g = copy.getContext("2d");
    g.drawImage(c, 0, 0);
    return Array.from(g.getImageData(0, 0, c.width, c.height).data);
  });
}
async function pngPixels(page, file) {
  const data = fs.readFileSync(file).toString("base64");
  return page.evaluate(async (b64) => {
    const bytes = Uint8Array.from(atob(b64), (ch) => ch.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }),
                                           { colorSpaceConversion: "none", premultiplyAlpha: "none" });
    const c = document.createElement("canvas");
    c.width = bitmap.width;
    c.height = bitmap.height;
    const g = c.getContext("2d");
    g.drawImage(bitmap, 0, 0);
    return Array.from(g.getImageData(0, 0, c.width, c.height).data);
  }, data);
}
function differingPixels(a, b) {
  if (a.length !== b.length) return -1;
  let n = 0;
  for (let i = 0; i < a.length; i += 4)
    if (a[i] >> 3 !== b[i] >> 3 || a[i + 1] >> 2 !== b[i + 1] >> 2 || a[i + 2] >> 3 !== b[i + 2] >> 3) n++;
  return n;
}

// The bat's centre: the middle of the red of its two ends, in its rows.
function batCentre(pixels) {
  let sum = 0;
  let count = 0;
  for (let y = 376; y < 392; y++)
    for (let x = 160; x < 480; x++) {
      const i = (y * 640 + x) * 4;
      if (pixels[i] > 150 && pixels[i + 1] < 90 && pixels[i + 2] < 90) {
        sum += x;
        count++;
      }
    }
  return count ? sum / count : NaN;
}
async function waitFor(page, predicate, ms, arg) {
  await page.waitForFunction(predicate, { timeout: ms, polling: 50 }, arg);
}

try {
  // ---- the picture, the keys, Escape twice, the restart: frame by frame.
  {
    const { page, problems } = await openPage({ width: 1280, height: 800 });
    await page.evaluateOnNewDocument(manualClock);
    await page.goto(url, { waitUntil: "load" });
    await waitFor(page, () => window.brickfall && (window.brickfall.ready || window.brickfall.error), 30000);
    await steps(page, 40);
    const frames = await page.evaluate(() => window.brickfall.frames);
    report(frames === 40, "the page draws a frame on each display refresh", `${frames} of 40`);
    let diff = differingPixels(await canvasPixels(page), await pngPixels(page, path.join(nativeFrames, "menu_first.png")));
    report(diff === 0, "the menu's 40th frame equals the native one", `${diff} pixels differ`);
    await page.keyboard.press("Enter");
    await steps(page, 1);
    diff = differingPixels(await canvasPixels(page), await pngPixels(page, path.join(nativeFrames, "play_new_game.png")));
    report(diff === 0, "the frame after Enter equals the native one", `${diff} pixels differ`);
    const focusHidden = await page.$eval("#focus", (e) => e.hidden);
    report(focusHidden, "a key press gives the game the keys and the focus message goes");

    await steps(page, 1);
    await page.keyboard.press("Enter"); // the ready panel
    await steps(page, 2);
    const before = batCentre(await canvasPixels(page));
    await page.keyboard.down("ArrowRight");
    await steps(page, 5);
    await page.keyboard.up("ArrowRight");
    await steps(page, 1);
    const after = batCentre(await canvasPixels(page));
    report(after - before >= 30 && after - before <= 50, "a held Right moves the bat 8 pixels a frame",
           `from ${before.toFixed(1)} to ${after.toFixed(1)}`);

    const scrolled = await page.evaluate(() => window.scrollY + document.scrollingElement.scrollTop);
    report(scrolled === 0, "the arrows do not scroll the page");

    await page.keyboard.press("Escape");
    await steps(page, 2);
    const menu = await pngPixels(page, path.join(nativeFrames, "menu_first.png"));
    const title = (p) => p.slice(0, 640 * 4 * 100); // the title, which does not wave
    report(differingPixels(title(await canvasPixels(page)), title(menu)) === 0, "Escape in a game returns to the menu");
    await page.keyboard.press("Escape");
    await steps(page, 2);
    const ended = await page.evaluate(() => ({ ended: window.brickfall.ended,
      text: document.getElementById("ended").hidden ? "" : document.getElementById("ended").textContent }));
    report(ended.ended && /Press Enter, click or tap to play again/.test(ended.text),
           "Escape in the menu ends the game and the page says how to restart", ended.text);
    // Held long enough to repeat: the Enter that restarts is not the new
    // menu's too.
    await page.keyboard.down("Enter");
    await waitFor(page, () => window.brickfall.ready && window.__clock.waiting() > 0, 30000);
    await page.keyboard.down("Enter"); // a repeat
    await page.keyboard.up("Enter");
    const framesBefore = await page.evaluate(() => window.brickfall.frames);
    await steps(page, 40);
    diff = differingPixels(await canvasPixels(page), menu);
    const restarted = await page.evaluate(() => ({ starts: window.brickfall.starts, frames: window.brickfall.frames,
      noteHidden: document.getElementById("ended").hidden }));
    report(restarted.starts === 2 && restarted.frames === framesBefore + 40 && restarted.noteHidden && diff === 0,
           "Enter starts the game again, afresh",
           `start ${restarted.starts}, frames ${framesBefore} then ${restarted.frames}, ${diff} pixels differ from a first menu`);
    await page.screenshot({ path: path.join(outDir, "page-restarted.png") });
    await page.keyboard.press("Enter");
    await steps(page, 1);
    diff = differingPixels(await canvasPixels(page), await pngPixels(page, path.join(nativeFrames, "play_new_game.png")));
    report(diff === 0, "the game started again takes the next Enter, as the first did", `${diff} pixels differ`);
    report(problems.length === 0, "no console error, page error or outside request (frame by frame)", problems.join("; "));
    await page.close();
  }

  // ---- real time: the first frame, a hidden page, the screenshot.
  {
    const { page, problems } = await openPage({ width: 1280, height: 800 });
    const loadStart = Date.now();
    await page.goto(url, { waitUntil: "load" });
    await waitFor(page, () => window.brickfall && window.brickfall.frames > 0, 30000);
    report(true, "the first frame is drawn", `${Date.now() - loadStart} ms after the page was asked for`);
    await page.mouse.click(640, 400); // focus
    await page.keyboard.press("Enter");
    await new Promise((r) => setTimeout(r, 200));
    await page.keyboard.press("Enter"); // play starts; the ball goes up
    await new Promise((r) => setTimeout(r, 100));
    const hud = (p) => p.slice(640 * 4 * 290, 640 * 4 * 340).filter((_, i) => (i / 4) % 640 < 140);
    const livesBefore = hud(await canvasPixels(page));
    const other = await browser.newPage();
    await other.goto("about:blank");
    await other.bringToFront();
    const hidden = await page.evaluate(() => document.visibilityState);
    const framesHidden = await page.evaluate(() => window.brickfall.frames);
    await new Promise((r) => setTimeout(r, 5000));
    const framesWhileHidden = (await page.evaluate(() => window.brickfall.frames)) - framesHidden;
    await page.bringToFront();
    await other.close();
    await new Promise((r) => setTimeout(r, 150));
    const livesAfter = hud(await canvasPixels(page));
    report(hidden === "hidden", "another tab in front hides the page", hidden);
    report(differingPixels(livesBefore, livesAfter) === 0,
           "a page hidden for 5 s loses no life", `${framesWhileHidden} frames drawn while hidden`);
    await page.screenshot({ path: path.join(outDir, "page-1280x800.png") });
    const box = await page.$eval("#canvas", (c) => { const r = c.getBoundingClientRect();
      return { x: r.x, y: r.y, w: r.width, h: r.height, sw: document.documentElement.scrollWidth,
               sh: document.documentElement.scrollHeight }; });
    report(Math.abs(box.w / box.h - 1.6) < 0.01 && box.h >= 790 && box.sw <= 1280 && box.sh <= 800,
           "at 1280x800 the picture fills the window, 16:10, without scroll bars", JSON.stringify(box));
    report(problems.length === 0, "no console error, page error or outside request (real time)", problems.join("; "));
    await page.close();
  }

  // ---- a phone: touch to steer, a tap for Enter.
  {
    const { page, problems } = await openPage({ width: 390, height: 844, hasTouch: true, isMobile: true,
                                                deviceScaleFactor: 1 });
    await page.evaluateOnNewDocument(manualClock);
    await page.goto(url, { waitUntil: "load" });
    await waitFor(page, () => window.brickfall && window.brickfall.ready, 30000);
    await steps(page, 5);
    const canvasBox = await page.$eval("#canvas", (c) => { const r = c.getBoundingClientRect();
      return { x: r.x, y: r.y, w: r.width, h: r.height }; });
    const tap = async (x, y) => { await page.touchscreen.touchStart(x, y); await page.touchscreen.touchEnd(); };
    await tap(canvasBox.x + canvasBox.w / 2, canvasBox.y + canvasBox.h / 3); // Enter: a new game
    await steps(page, 2);
    await tap(canvasBox.x + canvasBox.w / 2, canvasBox.y + canvasBox.h / 3); // Enter: play
    await steps(page, 2);
    const before = batCentre(await canvasPixels(page));
    const pad = await page.$eval("#right", (e) => { const r = e.getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2, visible: !e.hidden }; });
    await page.touchscreen.touchStart(pad.x, pad.y);
    await steps(page, 5);
    await page.touchscreen.touchEnd();
    await steps(page, 1);
    const after = batCentre(await canvasPixels(page));
    report(pad.visible && after - before >= 30 && after - before <= 50, "a finger held on the right half moves the bat",
           `from ${before.toFixed(1)} to ${after.toFixed(1)}`);
    const esc = await page.$eval("#escape", (e) => !e.hidden);
    report(esc, "a touch screen shows the Esc button");
    await steps(page, 3);
    await page.screenshot({ path: path.join(outDir, "page-390x844.png") });
    const box = await page.$eval("#canvas", (c) => { const r = c.getBoundingClientRect();
      return { w: r.width, h: r.height, sw: document.documentElement.scrollWidth,
               sh: document.documentElement.scrollHeight }; });
    report(Math.abs(box.w / box.h - 1.6) < 0.01 && box.w >= 380 && box.sw <= 390 && box.sh <= 844,
           "at 390x844 the picture spans the width, 16:10, without scroll bars", JSON.stringify(box));
    report(problems.length === 0, "no console error, page error or outside request (touch)", problems.join("; "));
    await page.close();
  }
} catch (e) {
  report(false, "the checks ran to their end", e.stack || String(e));
} finally {
  await browser.close();
  fs.rmSync(userDataDir, { recursive: true, force: true });
}
process.exit(failures ? 1 : 0);
