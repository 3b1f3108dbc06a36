// What the web checks share (web_page_check.mjs, web_pad_check.mjs): named
// checks and their runner, the browser they run in, a watched page, the
// page's clock under the check's hand, and the picture read back as the
// game's pixels. Needs puppeteer-core on NODE_PATH.
import fs from "node:fs";
import { launchBrowser as launch, closeBrowser } from "../../scripts/browser.mjs";

export { closeBrowser };

// One line per finding; a named check fails if any of its findings did.
let failureCount = 0;
export function report(ok, what, detail = "") {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}${detail ? ": " + detail : ""}`);
  if (!ok) failureCount++;
}

// Named checks, run in the order given, each on its own: one that throws or
// hangs is reported under its name and the next one runs. A check gets a
// helper t whose t.page(...) opens a watched page (openWatchedPage's
// arguments) that is closed when the check ends, and, unless opened with
// { quiet: true }, whose console errors, page errors and outside requests
// fail the check.
const checks = [];
export function check(name, fn, { timeout = 240000 } = {}) {
  checks.push({ name, fn, timeout });
}

// BRICKFALL_WEB_ONLY, a regular expression, runs only the checks it finds
// in their names (while working on one).
export async function runChecks(browser) {
  const failed = [];
  const only = process.env.BRICKFALL_WEB_ONLY ? new RegExp(process.env.BRICKFALL_WEB_ONLY) : null;
  const chosen = checks.filter((c) => !only || only.test(c.name));
  for (const c of chosen) {
    const before = failureCount;
    const pages = [];
    const t = {
      name: c.name,
      async page(viewport, { context = browser, origin = null, quiet = false } = {}) {
        const watched = await openWatchedPage(context, viewport, origin);
        pages.push({ ...watched, quiet });
        return watched;
      },
    };
    let timer;
    const started = Date.now();
    try {
      await Promise.race([c.fn(t), new Promise((_, reject) => {
        timer = setTimeout(() => reject(new Error(`no end after ${c.timeout / 1000} s`)), c.timeout);
      })]);
    } catch (e) {
      report(false, `${c.name}: ran to its end`, e.stack || String(e));
    } finally {
      clearTimeout(timer);
    }
    for (const p of pages) {
      if (!p.quiet) report(p.problems.length === 0, `${c.name}: no console error, page error or outside request`,
                           p.problems.join("; "));
      await p.page.close().catch(() => {});
    }
    if (failureCount > before) failed.push(c.name);
    console.log(`     ${c.name}: ${failureCount > before ? "failed" : "passed"} in ${((Date.now() - started) / 1000).toFixed(1)} s`);
  }
  console.log(`${chosen.length - failed.length} passed, ${failed.length} failed`);
  for (const name of failed) console.log(`FAILED: ${name}`);
  return failed.length;
}

// Headless Chromium in a profile of its own under dir; closeBrowser ends it.
export function launchBrowser(chromium, dir, prefix) {
  return launch(chromium, { dir, prefix });
}

// A new page whose console errors, page errors and (given the site's
// origin) requests that leave the site or fail are gathered in problems.
export async function openWatchedPage(context, viewport, origin = null) {
  const page = await context.newPage();
  const problems = [];
  page.on("console", (m) => { if (m.type() === "error") problems.push("console: " + m.text()); });
  page.on("pageerror", (e) => problems.push("page error: " + e.message));
  if (origin !== null) {
    page.on("request", (r) => {
      if (!r.url().startsWith(origin + "/") && !r.url().startsWith("data:")) problems.push("request: " + r.url());
    });
    page.on("requestfailed", (r) => problems.push("failed: " + r.url()));
  }
  await page.setViewport(viewport);
  return { page, problems };
}

// Run in the page before its own scripts (evaluateOnNewDocument): the
// display's refreshes and the clock under the check's hand, so the page's
// frames come at the moments the native frame grabber uses (16 ms).
export const manualClock = () => {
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

export async function steps(page, count, ms = 16) {
  for (let i = 0; i < count; i++) await page.evaluate((m) => window.__clock.step(m), ms);
}

export async function waitFor(page, predicate, ms, arg) {
  await page.waitForFunction(predicate, { timeout: ms, polling: 50 }, arg);
}

// The canvas, or a native frame, as 640x400 RGBA; compare them with
// differingPixels, as the game's RGB565: the two widen it to 8 bits a
// channel each their own way.
export const canvasPixels = (page) => pixelsInPage(page, null);
export const pngPixels = (page, file) => pixelsInPage(page, fs.readFileSync(file).toString("base64"));

// Drawn into a fresh canvas in the page and read back: the game's canvas,
// or the PNG whose bytes are given in base64.
async function pixelsInPage(page, png) {
  return page.evaluate(async (b64) => {
    const source = b64 === null ? document.getElementById("canvas") : await createImageBitmap(
      new Blob([Uint8Array.from(atob(b64), (ch) => ch.charCodeAt(0))], { type: "image/png" }),
      { colorSpaceConversion: "none", premultiplyAlpha: "none" });
    const c = document.createElement("canvas");
    c.width = source.width;
    c.height = source.height;
    const g = c.getContext("2d");
    g.drawImage(source, 0, 0);
    return Array.from(g.getImageData(0, 0, c.width, c.height).data);
  }, png);
}
export function differingPixels(a, b) {
  if (a.length !== b.length) return -1;
  let n = 0;
  for (let i = 0; i < a.length; i += 4)
    if (a[i] >> 3 !== b[i] >> 3 || a[i + 1] >> 2 !== b[i + 1] >> 2 || a[i + 2] >> 3 !== b[i + 2] >> 3) n++;
  return n;
}

// The bat's centre: the middle of the red of its two ends, in its rows.
export function batCentre(pixels) {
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
