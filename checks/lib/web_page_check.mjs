// The web build's page in a real Chromium, as a player meets it. Run by
// checks/web_check.sh, which serves the site and passes:
//   node web_page_check.mjs URL CHROMIUM NATIVE_FRAMES OUT_DIR WWW
// URL serves the folder WWW, which holds the site in play/; the checks make
// more copies of it there (an old and a new build, damaged files).
// NATIVE_FRAMES holds the native shoot_frames PNGs (menu_first.png,
// play_new_game.png); OUT_DIR receives the screenshots. Needs puppeteer-core
// on NODE_PATH. Prints one line per finding and a summary of the named checks; exits 1 if any
// failed.
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { execFileSync } from "node:child_process";
import { startHost } from "./web_host.mjs";
import { report, check, runChecks, launchBrowser, closeBrowser, manualClock, steps, waitFor, canvasPixels, pngPixels,
         differingPixels, batCentre } from "./web_lib.mjs";

const [base, chromium, nativeFrames, outDir, wwwArg] = process.argv.slice(2);
const www = wwwArg && path.resolve(wwwArg);
if (!www) {
  console.error("usage: node web_page_check.mjs URL CHROMIUM NATIVE_FRAMES OUT_DIR WWW");
  process.exit(2);
}
const url = new URL("play/", base).href;
const webSource = path.join(path.dirname(new URL(import.meta.url).pathname), "..", "..", "platform", "web");
const origin = new URL(base).origin;

const browser = await launchBrowser(chromium, outDir, "profile-");
// Every page is watched: console errors, page errors and any request that
// leaves the site fail its check, unless it is opened quiet (a page shown a
// broken site, whose console rightly says so).
const openPage = (t, viewport, context = browser, quiet = false, pageOrigin = origin) =>
  t.page(viewport, { context, origin: pageOrigin, quiet });

// ---- the picture, the keys, Escape twice, the restart: frame by frame.
check("frame by frame: the picture, the keys, Escape twice, the restart", async (t) => {
  const { page, problems } = await openPage(t, { width: 1280, height: 800 });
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
  const focusNote = await page.$eval("#status", (e) => e.textContent);
  report(focusNote === "", "a key press gives the game the keys and the focus message goes", focusNote);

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
  await page.close();
});

// ---- real time: the first frame, a hidden page, the screenshot.
check("real time: the first frame, a hidden page", async (t) => {
  const { page, problems } = await openPage(t, { width: 1280, height: 800 });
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
  await new Promise((r) => setTimeout(r, 10000));
  const framesWhileHidden = (await page.evaluate(() => window.brickfall.frames)) - framesHidden;
  await page.bringToFront();
  await other.close();
  await new Promise((r) => setTimeout(r, 150));
  const livesAfter = hud(await canvasPixels(page));
  report(hidden === "hidden", "another tab in front hides the page", hidden);
  report(differingPixels(livesBefore, livesAfter) === 0,
         "a page hidden for 10 s loses no life", `${framesWhileHidden} frames drawn while hidden`);
  await page.screenshot({ path: path.join(outDir, "page-1280x800.png") });
  const box = await page.$eval("#canvas", (c) => { const r = c.getBoundingClientRect();
    return { x: r.x, y: r.y, w: r.width, h: r.height, sw: document.documentElement.scrollWidth,
             sh: document.documentElement.scrollHeight }; });
  report(Math.abs(box.w / box.h - 1.6) < 0.01 && box.h >= 720 && box.sw <= 1280 && box.sh <= 800,
         "at 1280x800 the picture fills the window beside the help, 16:10, without scroll bars", JSON.stringify(box));
  await page.close();
});

// ---- a phone: touch to steer, a tap for Enter.
check("a phone: touch to steer, a tap for Enter, the pause button", async (t) => {
  const { page, problems } = await openPage(t, { width: 390, height: 844, hasTouch: true, isMobile: true,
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
  const pauseAt = await page.$eval("#pause", (e) => { const r = e.getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; });
  await tap(pauseAt.x, pauseAt.y);
  const touchPaused = await page.evaluate(() => ({ paused: window.brickfall.paused, frames: window.brickfall.frames,
    status: document.getElementById("status").textContent }));
  await steps(page, 10);
  const stillPaused = await page.evaluate((f) => window.brickfall.frames === f, touchPaused.frames);
  await tap(canvasBox.x + canvasBox.w / 2, canvasBox.y + canvasBox.h / 2);
  await steps(page, 3);
  const touchResumed = await page.evaluate((f) => !window.brickfall.paused && window.brickfall.frames === f + 3,
                                           touchPaused.frames);
  report(touchPaused.paused && stillPaused && touchPaused.status === "Paused. Tap the picture to play on." && touchResumed,
         "the pause button pauses, and a tap on the picture plays on", JSON.stringify(touchPaused));
  await steps(page, 3);
  await page.screenshot({ path: path.join(outDir, "page-390x844.png") });
  const box = await page.$eval("#canvas", (c) => { const r = c.getBoundingClientRect();
    return { w: r.width, h: r.height, sw: document.documentElement.scrollWidth,
             sh: document.documentElement.scrollHeight }; });
  report(Math.abs(box.w / box.h - 1.6) < 0.01 && box.w >= 380 && box.sw <= 390 && box.sh <= 844,
         "at 390x844 the picture spans the width, 16:10, without scroll bars", JSON.stringify(box));
  await page.close();
});

// ---- the pause: by P, by a lost focus and by a hidden page; each
// resumed by the player, with no life lost and the ball where it was.
const lives = (p) => p.filter((_, i) => { const y = Math.floor(i / 4 / 640), x = (i / 4) % 640;
  return y >= 290 && y < 340 && x < 140; });
// What changed between two frames, as a box: one frame's step of the
// ball is a small one.
const changed = (a, b) => {
  let x0 = 640, y0 = 400, x1 = -1, y1 = -1;
  for (let i = 0; i < a.length; i += 4)
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) {
      const x = (i / 4) % 640, y = Math.floor(i / 4 / 640);
      x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x); y1 = Math.max(y1, y);
    }
  return x1 < 0 ? { w: 0, h: 0 } : { w: x1 - x0 + 1, h: y1 - y0 + 1 };
};
// A game in play on the manual clock, the ball on its way.
async function playing(t) {
  const { page } = await openPage(t, { width: 1280, height: 800 });
  await page.evaluateOnNewDocument(manualClock);
  await page.goto(url, { waitUntil: "load" });
  await waitFor(page, () => window.brickfall && window.brickfall.ready, 30000);
  await steps(page, 3);
  await page.keyboard.press("Enter"); // a new game
  await steps(page, 2);
  await page.keyboard.press("Enter"); // the ready panel: the ball goes
  await steps(page, 20);
  return page;
}
const pauseWays = [
  { name: "P", seconds: 3, pause: async (page) => page.keyboard.press("p"),
    resume: async (page) => page.keyboard.press("p") },
  { name: "a lost focus", seconds: 3, pause: async (page) => page.evaluate(() => window.dispatchEvent(new Event("blur"))),
    resume: async (page) => page.keyboard.press("x") },
  { name: "a hidden page", seconds: 10, pause: async (page) => {
      const other = await browser.newPage();
      await other.bringToFront();
      await page.waitForFunction(() => document.hidden, { timeout: 5000 });
      return other;
    },
    resume: async (page, other) => {
      await page.bringToFront();
      await other.close();
      const box = await page.$eval("#picture", (e) => { const r = e.getBoundingClientRect();
        return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; });
      await page.mouse.click(box.x, box.y);
    } },
];
for (const way of pauseWays) {
  check(`the pause by ${way.name}`, async (t) => {
    const page = await playing(t);
    const before = await canvasPixels(page);
    const framesBefore = await page.evaluate(() => window.brickfall.frames);
    const other = await way.pause(page);
    const paused = await page.evaluate(() => ({ paused: window.brickfall.paused,
      button: document.getElementById("pause").getAttribute("aria-pressed"),
      status: document.getElementById("status").textContent }));
    await steps(page, way.seconds * 60);
    const framesPaused = (await page.evaluate(() => window.brickfall.frames)) - framesBefore;
    await way.resume(page, other);
    const resumed = await page.evaluate(() => !window.brickfall.paused);
    await steps(page, 1);
    const after = await canvasPixels(page);
    const moved = changed(before, after);
    report(paused.paused && paused.button === "true" && /^Paused\..*play on\.$/.test(paused.status) && framesPaused === 0 &&
           resumed && differingPixels(lives(before), lives(after)) === 0 && moved.w <= 40 && moved.h <= 40,
           `pause by ${way.name}: no frames for ${way.seconds} s, then a key, click or tap plays on, no life lost, the ball one step on`,
           `${JSON.stringify(paused)}, ${framesPaused} frames while paused, changed ${moved.w}x${moved.h}`);
  });
}

// ---- back, forward and reload: after each the game is there and plays
// on, whether the browser kept the page (a hidden page is paused, and a
// key plays on) or loaded it anew. Back is asked of the blank page, after
// the call returns, and the check then waits for the game's page: a page
// the browser kept fires no load event to wait for.
check("back, forward and reload", async (t) => {
  const { page, problems } = await openPage(t, { width: 1280, height: 800 });
  await page.goto(url, { waitUntil: "load" });
  await waitFor(page, () => window.brickfall && window.brickfall.frames > 5, 30000);
  const ways = [
    { name: "away and back", go: async () => {
        await page.goto("about:blank");
        await page.evaluate(() => { setTimeout(() => history.back(), 0); });
      } },
    { name: "forward and back again", go: async () => {
        await page.goForward();
        await page.evaluate(() => { setTimeout(() => history.back(), 0); });
      } },
    { name: "reload", go: async () => { await page.reload(); } },
  ];
  for (const way of ways) {
    let detail = "";
    try {
      await way.go();
      await waitFor(page, (u) => location.href === u && window.brickfall && window.brickfall.ready, 30000, url);
      await page.keyboard.press("x");
      const frames = await page.evaluate(() => window.brickfall.frames);
      await waitFor(page, (f) => !window.brickfall.paused && window.brickfall.error === null &&
                    window.brickfall.frames >= f + 5, 30000, frames);
    } catch (e) {
      detail = e.message;
    }
    report(detail === "", `${way.name}: the game is there and plays on`, detail);
  }
  await page.close();
});

// ---- even pixels: a game pixel is a whole number of device pixels, or
// smoothed between whole scales; panels and buttons never over the
// picture; no scroll bars.
const views = [
  { width: 1400, height: 900, deviceScaleFactor: 1, whole: true },
  { width: 1280, height: 800, deviceScaleFactor: 1 },
  { width: 1366, height: 768, deviceScaleFactor: 1 },
  { width: 1920, height: 1080, deviceScaleFactor: 1 },
  { width: 1280, height: 800, deviceScaleFactor: 2 },
  { width: 1000, height: 700, deviceScaleFactor: 1.25 },
  { width: 844, height: 390, deviceScaleFactor: 3, hasTouch: true, isMobile: true },
  { width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true },
  { width: 160, height: 100, deviceScaleFactor: 1 },
];
for (const v of views) {
  const name = `${v.width}x${v.height}@${v.deviceScaleFactor}`;
  check(`even pixels at ${name}`, async (t) => {
    const { page } = await openPage(t, v);
    await page.evaluateOnNewDocument(manualClock);
    await page.goto(url, { waitUntil: "load" });
    await waitFor(page, () => window.brickfall && window.brickfall.ready, 30000);
    await steps(page, 40);
    const got = await page.evaluate(() => {
      const box = (e) => { const r = e.getBoundingClientRect(); return { x: r.x, y: r.y, w: r.width, h: r.height }; };
      const pic = box(document.getElementById("picture"));
      const over = [];
      for (const e of document.querySelectorAll("button, .pad, #help, #status")) {
        if (e.offsetParent === null) continue;
        const b = box(e);
        if (b.w && b.h && b.x < pic.x + pic.w - 0.5 && b.x + b.w > pic.x + 0.5 && b.y < pic.y + pic.h - 0.5 && b.y + b.h > pic.y + 0.5)
          over.push(e.id || e.className);
      }
      return { layout: window.brickfall.layout, pic, over, sw: document.documentElement.scrollWidth,
               sh: document.documentElement.scrollHeight };
    });
    const L = got.layout;
    const column = L.deviceWidth / 640;  // device pixels a game column
    const evenColumns = L.mode === "whole" ? L.deviceWidth === 640 * L.prescale && Number.isInteger(column) :
      Math.ceil(column) - Math.floor(column) <= 1;
    const onDevicePixels = Number.isInteger(Math.round(L.x * L.ratio * 1000) / 1000) &&
                           Number.isInteger(Math.round(L.y * L.ratio * 1000) / 1000);
    report(evenColumns && onDevicePixels && L.deviceWidth * 5 === L.deviceHeight * 8 && (v.whole ? L.mode === "whole" : true) &&
           got.over.length === 0 && got.sw <= v.width && got.sh <= v.height,
           `at ${name} the picture is ${L.mode === "whole" ? "whole device pixels a game pixel" : "smoothed between whole scales"}, 16:10, nothing over it, no scroll bars`,
           `${L.mode} x${L.prescale}, ${L.deviceWidth}x${L.deviceHeight} device pixels at ${L.x},${L.y}` +
           (got.over.length ? `; over it: ${got.over.join(", ")}` : ""));
    if (L.mode === "whole") {
      // A known frame, the menu's 40th, against the screenshot: every
      // device pixel is its game pixel's colour.
      const shot = await page.screenshot({ clip: { x: L.x, y: L.y, width: L.width, height: L.height }, encoding: "base64" });
      const canvas = await canvasPixels(page);
      const shown = await page.evaluate(async (b64) => {
        const bytes = Uint8Array.from(atob(b64), (ch) => ch.charCodeAt(0));
        const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
        const c = document.createElement("canvas");
        c.width = bitmap.width;
        c.height = bitmap.height;
        c.getContext("2d").drawImage(bitmap, 0, 0);
        return { w: c.width, h: c.height, data: Array.from(c.getContext("2d").getImageData(0, 0, c.width, c.height).data) };
      }, shot);
      let wrong = 0;
      const k = shown.w / 640;
      for (let y = 0; y < shown.h; y++)
        for (let x = 0; x < shown.w; x++) {
          const i = (y * shown.w + x) * 4, j = (Math.floor(y / k) * 640 + Math.floor(x / k)) * 4;
          if (Math.abs(shown.data[i] - canvas[j]) > 2 || Math.abs(shown.data[i + 1] - canvas[j + 1]) > 2 ||
              Math.abs(shown.data[i + 2] - canvas[j + 2]) > 2) wrong++;
        }
      report(shown.w === L.deviceWidth && Number.isInteger(k) && wrong === 0,
             `at ${name} every game column and row is exactly ${k} device pixels on the screen`,
             `${shown.w}x${shown.h} shot, ${wrong} pixels off`);
    }
    if (v.width === 1366 || (v.width === 390 && v.hasTouch) || (v.width === 844 && v.hasTouch) || v.width === 1920)
      await page.screenshot({ path: path.join(outDir, `page-${v.width}x${v.height}-scaled.png`) });
  });
}

// ---- the help: keys on a desktop, taps on a phone, a controller's
// buttons once one is seen; the tab keeps the page's title.
check("the help on a desktop, with a controller, and through 60 resizes", async (t) => {
  const { page, problems } = await openPage(t, { width: 1280, height: 800 });
  await page.goto(url, { waitUntil: "load" });
  await waitFor(page, () => window.brickfall && window.brickfall.frames > 0, 30000);
  const desk = await page.evaluate(() => ({ help: document.getElementById("help").textContent, title: document.title }));
  report(/←.*→ steer/.test(desk.help) && /Enter start and serve/.test(desk.help) && /Esc menu/.test(desk.help) &&
         /P pause/.test(desk.help) && /F11 full screen/.test(desk.help) && !/[Tt]ap/.test(desk.help),
         "a desktop's help names the keys", desk.help);
  report(desk.title === "Brickfall", "the tab keeps the page's own title once the game runs", desk.title);
  await page.evaluate(() => window.dispatchEvent(new CustomEvent("brickfall-pad", { detail: { id: "Test Pad (Vendor: 1234)" } })));
  const withPad = await page.$eval("#help", (e) => e.textContent);
  report(/Controller: Test Pad\./.test(withPad) && /D-pad stick steer/.test(withPad) && /A Start start and serve/.test(withPad) &&
         /B Back menu/.test(withPad), "a controller seen: the help names it and its buttons", withPad);
  // 60 resizes in about 3.4 s: the frames go on, and the picture ends
  // where the last size puts it.
  const framesBefore = await page.evaluate(() => window.brickfall.frames);
  for (let i = 0; i < 60; i++) {
    await page.setViewport({ width: 700 + (i % 7) * 90, height: 450 + (i % 5) * 80 });
    await new Promise((r) => setTimeout(r, 56));
  }
  await page.setViewport({ width: 1400, height: 900 });
  await new Promise((r) => setTimeout(r, 200));
  const resized = await page.evaluate((f) => ({ frames: window.brickfall.frames - f, layout: window.brickfall.layout }),
                                      framesBefore);
  report(resized.frames > 60 && resized.layout.mode === "whole" && resized.layout.deviceWidth === 1280,
         "60 resizes in 3.4 s: the frames go on and the picture fits the last size",
         `${resized.frames} frames, ${JSON.stringify(resized.layout)}`);
});

check("the help on a phone", async (t) => {
  const phone = await openPage(t, { width: 390, height: 844, hasTouch: true, isMobile: true, deviceScaleFactor: 3 });
  await phone.page.goto(url, { waitUntil: "load" });
  await waitFor(phone.page, () => window.brickfall && window.brickfall.frames > 0, 30000);
  const touch = await phone.page.evaluate(() => ({ help: document.getElementById("help").textContent,
    status: document.getElementById("status").textContent }));
  report(/Tap the picture to start and serve\./.test(touch.help) && /Hold ◀ or ▶ to steer\./.test(touch.help) &&
         /Turn your phone sideways/.test(touch.help) && !/[Kk]ey|Enter|F11|[Cc]lick/.test(touch.help + touch.status),
         "a phone's help speaks of tapping, not of keys, and suggests turning it sideways", touch.help);
  await phone.page.close();
});

// ---- failures: each says what went wrong in a sentence, and its retry
// fetches the files again and plays.
const failureCases = [
  { name: "a missing file", file: "GFX/TAUSTA.png", damage: (f) => fs.rmSync(f),
    want: /^A file the game needs, GFX\/TAUSTA\.png, is missing from the server\./ },
  { name: "a truncated image", file: "GFX/TAUSTA.png",
    damage: (f) => fs.writeFileSync(f, fs.readFileSync(f).subarray(0, 4000)),
    want: /^The file GFX\/TAUSTA\.png arrived damaged, so Brickfall cannot use it\./ },
  { name: "a damaged wasm", file: "brickfall.wasm",
    damage: (f) => {
      const b = fs.readFileSync(f);
      b.fill(0x55, 100, 400);
      fs.writeFileSync(f, b);
      for (const copy of [".gz", ".br"]) fs.rmSync(f + copy);
    },
    want: /^The file brickfall\.wasm arrived damaged, so Brickfall cannot use it\./ },
  // What a first visit fetches where it can: the wasm's gzip copy. Its
  // retry asks for the wasm itself.
  { name: "a truncated copy of the wasm", file: "brickfall.wasm.gz",
    damage: (f) => fs.writeFileSync(f, fs.readFileSync(f).subarray(0, 20000)),
    want: /^The file brickfall\.wasm arrived damaged, so Brickfall cannot use it\./ },
  { name: "a missing script", file: "brickfall.js", damage: (f) => fs.rmSync(f),
    want: /^A file the game needs, brickfall\.js, is missing from the server\./ },
];
failureCases.forEach((c, i) => {
  const n = i + 1;
  check(`a failure: ${c.name}`, async (t) => {
    const dir = path.join(www, `broken-${n}`);
    fs.rmSync(dir, { recursive: true, force: true });
    fs.cpSync(path.join(www, "play"), dir, { recursive: true });
    const good = fs.readFileSync(path.join(dir, c.file));
    c.damage(path.join(dir, c.file));
    const context = await browser.createBrowserContext();
    try {
      const { page } = await openPage(t, { width: 1280, height: 800 }, context, true);
      await page.goto(new URL(`broken-${n}/`, base).href, { waitUntil: "load" });
      await waitFor(page, () => window.brickfall && window.brickfall.error !== null, 30000);
      const shown = await page.evaluate(() => ({ text: document.getElementById("ended-text").textContent,
        noteShown: !document.getElementById("ended").hidden, status: document.getElementById("status").textContent,
        retry: document.getElementById("again").textContent, pauseShown: !document.getElementById("pause").hidden }));
      if (n === 2) await page.screenshot({ path: path.join(outDir, "page-failure.png") });
      fs.writeFileSync(path.join(dir, c.file), good);
      await page.click("#again");
      let played = true;
      try {
        await waitFor(page, () => window.brickfall.error === null && window.brickfall.frames > 0, 30000);
      } catch (e) {
        played = false;
      }
      report(shown.noteShown && c.want.test(shown.text) && /\.$/.test(shown.text) && shown.status === "" &&
             !shown.pauseShown && shown.retry === "Try again" && played,
             `${c.name}: a sentence, no focus note or pause button beside it, and Try again fetches anew and plays`,
             `"${shown.text}"${played ? "" : "; the retry did not play"}`);
    } finally {
      await context.close();
    }
  });
});

// ---- installable, and a second visit plays with the network gone.
check("installable, and offline", async (t) => {
  const dir = path.join(www, "offline");
  fs.rmSync(dir, { recursive: true, force: true });
  fs.cpSync(path.join(www, "play"), dir, { recursive: true });
  // The default profile: Chromium installs nothing from an incognito one.
  const context = browser;
  const first = await openPage(t, { width: 1280, height: 800 }, context);
  const site = new URL("offline/", base).href;
  await first.page.goto(site, { waitUntil: "load" });
  await waitFor(first.page, () => window.brickfall && window.brickfall.frames > 0, 30000);
  await first.page.evaluate(() => navigator.serviceWorker.ready);
  await waitFor(first.page, () => navigator.serviceWorker.getRegistration().then((r) => r && r.active && r.active.state === "activated"), 30000);
  const cdp = await first.page.createCDPSession();
  const installErrors = (await cdp.send("Page.getInstallabilityErrors")).installabilityErrors;
  const manifest = await cdp.send("Page.getAppManifest");
  report(installErrors.length === 0, "Chromium judges the page installable", JSON.stringify(installErrors));
  const m = JSON.parse(manifest.data);
  const shots = (m.screenshots || []).map((x) => x.form_factor).join();
  report(/manifest\.webmanifest$/.test(manifest.url) && manifest.errors.length === 0 && m.display === "standalone" &&
         m.id === "./" && m.lang === "en" && m.orientation === "landscape" && (m.categories || []).join() === "games" &&
         (m.display_override || []).join() === "fullscreen,standalone" && shots === "wide,narrow",
         "Chromium sees the manifest, whole: id, language, landscape, games, full screen first, two screenshots",
         `${manifest.url}, ${manifest.errors.length} errors`);
  const kept = await first.page.evaluate(async () => {
    const urls = [];
    for (const name of await caches.keys()) urls.push(...(await (await caches.open(name)).keys()).map((r) => r.url));
    return urls;
  });
  report(kept.some((u) => u.endsWith("/index.html")) && !kept.some((u) => /screenshots\//.test(u)),
         "the worker keeps the site but not the screenshots", `${kept.length} files kept`);
  await first.page.close();

  fs.renameSync(dir, dir + "-away"); // the server has nothing there now
  const second = await openPage(t, { width: 1280, height: 800 }, context, true);
  await second.page.setOfflineMode(true);
  const started = Date.now();
  await second.page.goto(site, { waitUntil: "load" });
  let played = false;
  try {
    await waitFor(second.page, () => window.brickfall && window.brickfall.frames > 0, 30000);
    const framesBefore = await second.page.evaluate(() => window.brickfall.frames);
    await second.page.keyboard.press("Enter");
    // Five frames more, however slow a loaded machine draws them.
    await waitFor(second.page, (f) => window.brickfall.frames > f + 5 && window.brickfall.error === null, 10000,
                  framesBefore);
    played = true;
  } catch (e) {
    played = false;
  }
  await second.page.screenshot({ path: path.join(outDir, "page-offline.png") });
  report(played, "a second visit with the network off and the files gone plays", `${Date.now() - started} ms to play`);
  await second.page.close();
  fs.renameSync(dir + "-away", dir);
});

// ---- builds deployed at one origin, each with its identity: the page's
// name of its build (window.brickfall.build, from its index.html), the
// worker's (the X-Brickfall-Build of its answers, window.brickfall.builds)
// and a tag in each of the page, the script (window.brickfallTag) and the
// module (a custom section). Served by a host of the check's own, which it
// can stop, start again and make misbehave (web_host.mjs).
const pageBuildOf = (d) => /\/\*build\*\/\{"id":"([0-9a-f]+)"/.exec(fs.readFileSync(path.join(d, "index.html"), "utf8"))[1];
const workerBuildOf = (d) => /const BUILD = "([0-9a-f]+)"/.exec(fs.readFileSync(path.join(d, "sw.js"), "utf8"))[1];
const identity = (d) => ({ page: pageBuildOf(d), worker: workerBuildOf(d) });

function restamp(dir) {
  execFileSync("/usr/bin/python3", [path.join(webSource, "site_page.py"), "--stamp", dir]);
  execFileSync("cmake", [`-DSITE=${dir}`, `-DTEMPLATE=${path.join(webSource, "sw.js.in")}`, "-P",
                         path.join(webSource, "site_worker.cmake")]);
  for (const file of ["index.html", "brickfall.js", "brickfall.wasm", "sw.js"]) {
    fs.writeFileSync(path.join(dir, file + ".gz"), zlib.gzipSync(fs.readFileSync(path.join(dir, file)), { level: 9 }));
    fs.rmSync(path.join(dir, file + ".br"), { force: true });
  }
}

// A new build from the site in play/: other bytes in its page, script and
// module, its own stamp and list. `after` may then break it, as a deploy
// that went wrong once its list was written.
function makeBuild(to, tag, after = null) {
  fs.rmSync(to, { recursive: true, force: true });
  fs.cpSync(path.join(www, "play"), to, { recursive: true });
  fs.appendFileSync(path.join(to, "index.html"), `<!-- build ${tag} -->\n`);
  fs.appendFileSync(path.join(to, "brickfall.js"), `\nwindow.brickfallTag = "${tag}";\n`);
  const name = Buffer.from("brickfall-tag");
  const payload = Buffer.from(tag);
  fs.appendFileSync(path.join(to, "brickfall.wasm"),
                    Buffer.concat([Buffer.from([0, 1 + name.length + payload.length, name.length]), name, payload]));
  restamp(to);
  if (after) after(to);
  return identity(to);
}

// The host's folder now holds the build made in `built`, whole at once.
function deploy(siteDir, built) {
  fs.rmSync(siteDir + "-old", { recursive: true, force: true });
  if (fs.existsSync(siteDir)) fs.renameSync(siteDir, siteDir + "-old");
  fs.renameSync(built, siteDir);
  fs.rmSync(siteDir + "-old", { recursive: true, force: true });
}

// A host of its own serving root/site/, the build in play/ there.
let hosts = 0;
async function ownHost() {
  const root = path.join(www, `host-${++hosts}`);
  fs.rmSync(root, { recursive: true, force: true });
  fs.mkdirSync(root);
  fs.cpSync(path.join(www, "play"), path.join(root, "site"), { recursive: true });
  const host = await startHost(root);
  host.root = root;
  host.siteDir = path.join(root, "site");
  host.url = `${host.origin}/site/`;
  return host;
}

const workerActive = (page) => waitFor(page, () => navigator.serviceWorker.getRegistration()
  .then((r) => r && r.active && r.active.state === "activated"), 30000);
const whichBuild = (page) => page.evaluate(async () => ({ page: window.brickfall.build, worker: window.brickfall.builds.join(),
  tag: window.brickfallTag || "", frames: window.brickfall.frames, error: window.brickfall.error,
  caches: (await caches.keys()).join() }));
const sameBuild = (seen, want, tag) => seen.page === want.page && seen.worker === want.worker && seen.tag === tag &&
  seen.error === null;
// A visit on the page given, to its first frame.
async function visit(page, url) {
  await page.goto(url, { waitUntil: "load" });
  await waitFor(page, () => window.brickfall && window.brickfall.frames > 0, 30000);
}
// The page once it has loaded again, on its own, into another build.
async function reloadedInto(page, want) {
  await waitFor(page, (id) => window.brickfall && window.brickfall.build === id && window.brickfall.frames > 0, 60000,
                want.page);
}
const noteShown = (page) => page.evaluate(() => ({ shown: !document.getElementById("update-note").hidden,
  text: document.getElementById("update-note").textContent, inMenu: window.brickfall.inMenu }));

check("updates reach the player: builds two, three and four, the note in the menu, U, its button, a reload",
      async (t) => {
  const host = await ownHost();
  const context = await browser.createBrowserContext();
  try {
    const first = identity(host.siteDir);
    const { page } = await openPage(t, { width: 1280, height: 800 }, context, true);
    await visit(page, host.url);
    await workerActive(page);
    let seen = await whichBuild(page);
    report(seen.page === first.page && seen.error === null, "the first visit runs the build on the host", JSON.stringify(seen));

    // Build two is deployed while a game is in play (waiting on its ready
    // panel, where no life can go by itself): nothing changes for that
    // game, no life is lost; back in the menu the note says a new version
    // is ready, and U takes it.
    await page.keyboard.press("Enter");
    await new Promise((r) => setTimeout(r, 300));
    const two = makeBuild(path.join(host.root, "next"), "two");
    const hud = (p) => p.slice(640 * 4 * 290, 640 * 4 * 340).filter((_, i) => (i / 4) % 640 < 140);
    const livesBefore = hud(await canvasPixels(page));
    deploy(host.siteDir, path.join(host.root, "next"));
    const framesBefore = (await whichBuild(page)).frames;
    await new Promise((r) => setTimeout(r, 6000));
    seen = await whichBuild(page);
    const inPlay = await noteShown(page);
    report(sameBuild(seen, { page: first.page, worker: seen.worker }, "") && seen.frames > framesBefore + 100 &&
           differingPixels(livesBefore, hud(await canvasPixels(page))) === 0 && !inPlay.shown && !inPlay.inMenu,
           "a deploy during a game: it plays on, whole on its build, no life lost, no note in play", JSON.stringify(seen));
    const asked = Date.now();
    await page.keyboard.press("Escape");
    let note = null;
    try {
      await waitFor(page, () => !document.getElementById("update-note").hidden, 90000);
      note = await noteShown(page);
    } catch (e) {
      note = { shown: false, error: e.message };
    }
    report(note.shown && note.inMenu && /new version of Brickfall is ready: press U or choose Update\./.test(note.text),
           "back in the menu after a deploy the note says a new version is ready, and how to take it",
           `${JSON.stringify(note)} after ${((Date.now() - asked) / 1000).toFixed(1)} s`);
    await page.screenshot({ path: path.join(outDir, "page-update-note.png") });
    await page.keyboard.press("Enter");
    await new Promise((r) => setTimeout(r, 300));
    const hiddenInPlay = !(await noteShown(page)).shown;
    await page.keyboard.press("Escape");
    await new Promise((r) => setTimeout(r, 300));
    const backInMenu = (await noteShown(page)).shown;
    report(hiddenInPlay && backInMenu, "the note goes in play and comes back in the menu");
    await page.keyboard.press("u");
    await reloadedInto(page, two);
    seen = await whichBuild(page);
    report(sameBuild(seen, two, "two"), "U takes build two: page, script and module all its own", JSON.stringify(seen));
    await waitFor(page, (c) => caches.keys().then((k) => k.join() === c), 10000, `brickfall-${two.worker}`)
      .catch(() => {});
    seen = await whichBuild(page);
    report(seen.caches === `brickfall-${two.worker}`, "once build two has started, the old build's cache goes", seen.caches);

    // Build three, deployed while this page, now under build two's worker,
    // is in play: the new worker installs and waits beside it; back in the
    // menu, the note's button has it take over.
    await page.keyboard.press("Enter");
    const three = makeBuild(path.join(host.root, "next"), "three");
    deploy(host.siteDir, path.join(host.root, "next"));
    await new Promise((r) => setTimeout(r, 4000));
    await page.keyboard.press("Escape");
    note = null;
    try {
      await waitFor(page, () => !document.getElementById("update-note").hidden, 90000);
      note = await noteShown(page);
    } catch (e) {
      note = { shown: false, error: e.message };
    }
    const waiting = await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => !!(r && r.waiting)));
    report(note.shown && waiting, "with a worker in charge, the new build waits and the menu shows the note",
           `${JSON.stringify(note)}, waiting: ${waiting}`);
    await page.click("#update");
    let took = true;
    try {
      await reloadedInto(page, three);
    } catch (e) {
      took = false;
    }
    seen = await whichBuild(page);
    report(took && sameBuild(seen, three, "three"), "the Update button takes build three, whole", JSON.stringify(seen));

    // Build four: within 90 s of a reload the page runs it, or says it is
    // ready; a player who ignores the note gets it when the page next
    // starts.
    const four = makeBuild(path.join(host.root, "next"), "four");
    deploy(host.siteDir, path.join(host.root, "next"));
    await page.reload({ waitUntil: "load" });
    const reloaded = Date.now();
    await waitFor(page, (id) => window.brickfall && (window.brickfall.build === id ||
                  !document.getElementById("update-note").hidden), 90000, four.page).catch(() => {});
    const after = await page.evaluate(() => ({ build: window.brickfall.build,
                                               note: !document.getElementById("update-note").hidden }));
    report(after.build === four.page || after.note, "a reload after a deploy: within 90 s the new build runs, or the note says it is ready",
           `${JSON.stringify(after)} after ${((Date.now() - reloaded) / 1000).toFixed(1)} s`);
    if (after.build !== four.page) {
      await page.close();
      const next = await openPage(t, { width: 1280, height: 800 }, context, true);
      await next.page.goto(host.url, { waitUntil: "load" });
      took = true;
      try {
        await reloadedInto(next.page, four);
      } catch (e) {
        took = false;
      }
      seen = await whichBuild(next.page);
    } else {
      await reloadedInto(page, four);
      seen = await whichBuild(page);
    }
    report(took && sameBuild(seen, four, "four"), "build four runs, whole, by the next start at the latest",
           JSON.stringify(seen));
  } finally {
    await context.close();
    await host.stop();
  }
});

// ---- broken deploys leave the good build playing: a module truncated
// after the list was written, a file missing (404), a host answering 500,
// a missing image. The page asks for an update, the install fails, and
// the page plays on, on the build it had, and shows no note.
check("broken deploys leave the good build playing", async (t) => {
  const host = await ownHost();
  const context = await browser.createBrowserContext();
  try {
    const good = identity(host.siteDir);
    const { page } = await openPage(t, { width: 1280, height: 800 }, context, true);
    await visit(page, host.url);
    await workerActive(page);
    const broken = [
      { name: "a module truncated after its list was written", make: (d) => {
          const f = path.join(d, "brickfall.wasm");
          fs.writeFileSync(f, fs.readFileSync(f).subarray(0, 30000));
          fs.writeFileSync(f + ".gz", zlib.gzipSync(fs.readFileSync(f)));
        }, file: "brickfall.wasm" },
      { name: "a script missing (404)", make: (d) => {
          for (const f of ["brickfall.js", "brickfall.js.gz", "brickfall.js.br"]) fs.rmSync(path.join(d, f), { force: true });
        }, file: "brickfall.js" },
      { name: "a host answering 500 for the module", make: () => {}, fail: ["brickfall.wasm", "brickfall.wasm.gz"],
        file: "brickfall.wasm" },
      { name: "a missing image", make: (d) => fs.rmSync(path.join(d, "GFX", "B2.png")), file: "GFX/B2.png" },
    ];
    let n = 0;
    for (const b of broken) {
      makeBuild(path.join(host.root, "next"), `broken-${++n}`, b.make);
      deploy(host.siteDir, path.join(host.root, "next"));
      for (const f of b.fail || []) host.fail.set(`/site/${f}`, 500);
      host.requests.length = 0;
      await page.reload({ waitUntil: "load" });
      await waitFor(page, () => window.brickfall && window.brickfall.frames > 0, 30000);
      // The new worker's install asks for the broken file, and gives up.
      const askedFor = () => host.requests.some((r) => r === `/site/${b.file}` || r === `/site/${b.file}.gz`);
      for (let i = 0; i < 150 && !askedFor(); i++) await new Promise((r) => setTimeout(r, 200));
      const asked = askedFor();
      let tried = true;
      try {
        await waitFor(page, () => navigator.serviceWorker.getRegistration().then((r) => r && !r.installing), 30000);
      } catch (e) {
        tried = false;
      }
      const state = await page.evaluate(async () => {
        const r = await navigator.serviceWorker.getRegistration();
        return { waiting: !!(r && r.waiting), note: !document.getElementById("update-note").hidden };
      });
      const frames = (await whichBuild(page)).frames;
      await page.keyboard.press("Enter");
      await waitFor(page, (f) => window.brickfall.frames > f + 5, 10000, frames).catch(() => {});
      const seen = await whichBuild(page);
      report(tried && asked && !state.waiting && !state.note && sameBuild(seen, good, "") && seen.frames > frames + 5,
             `${b.name}: the install fails and the good build plays on, whole, with no note`,
             `asked for it: ${asked}, ${JSON.stringify(state)}, ${JSON.stringify(seen)}`);
      host.fail.clear();
    }
    // The host whole again: a good build after the broken ones is taken.
    const fixed = makeBuild(path.join(host.root, "next"), "fixed");
    deploy(host.siteDir, path.join(host.root, "next"));
    await page.reload({ waitUntil: "load" });
    await waitFor(page, () => !document.getElementById("update-note").hidden, 90000).catch(() => {});
    await page.keyboard.press("u");
    let took = true;
    try {
      await reloadedInto(page, fixed);
    } catch (e) {
      took = false;
    }
    const seen = await whichBuild(page);
    report(took && sameBuild(seen, fixed, "fixed"), "a good build after the broken ones is taken", JSON.stringify(seen));
  } finally {
    await context.close();
    await host.stop();
  }
});

// ---- a first visit while the host deploys: the page's index.html is one
// build's, the files are another's. The page loads again, once, into the
// new build; where the host keeps mixing, it says so in a sentence.
check("a first visit during a deploy never mixes two builds", async (t) => {
  const host = await ownHost();
  const context = await browser.createBrowserContext();
  try {
    const two = makeBuild(path.join(host.root, "next"), "two");
    // The old page, then the new files.
    host.hold.add("/site/brickfall.js");
    const { page } = await openPage(t, { width: 1280, height: 800 }, context, true);
    page.goto(host.url, { waitUntil: "load" }).catch(() => {});
    await waitFor(page, () => document.getElementById("stage") !== null, 30000).catch(() => {});
    await new Promise((r) => setTimeout(r, 500));
    deploy(host.siteDir, path.join(host.root, "next"));
    host.release();
    let took = true;
    try {
      await reloadedInto(page, two);
    } catch (e) {
      took = false;
    }
    const seen = await whichBuild(page);
    report(took && seen.page === two.page && seen.tag === "two" && seen.error === null,
           "the page found itself mixed and loaded again into build two", JSON.stringify(seen));

    // A page that has loaded again once already and still finds itself
    // mixed says so in a sentence instead of loading again and again.
    const first = identity(host.siteDir);
    makeBuild(path.join(host.root, "next"), "three");
    host.hold.add("/site/brickfall.js");
    const other = await browser.createBrowserContext();
    try {
      const { page: p2 } = await openPage(t, { width: 1280, height: 800 }, other, true);
      await p2.evaluateOnNewDocument((id) => sessionStorage.setItem("brickfall-reloaded", id), first.page);
      p2.goto(host.url, { waitUntil: "load" }).catch(() => {});
      await waitFor(p2, () => document.getElementById("stage") !== null, 30000).catch(() => {});
      await new Promise((r) => setTimeout(r, 500));
      deploy(host.siteDir, path.join(host.root, "next"));
      host.release();
      await waitFor(p2, () => window.brickfall && window.brickfall.error !== null, 30000);
      const text = await p2.$eval("#ended-text", (e) => e.textContent);
      const button = await p2.$eval("#again", (e) => e.textContent);
      report(/^Brickfall's files changed on the server while they were loading: a new version is there\. Reload the page to play it\. Press Enter or choose Reload\.$/.test(text) &&
             button === "Reload",
             "mixed again after loading again once: the page says in a sentence that it must be loaded again", text);
    } finally {
      await other.close();
    }
  } finally {
    await context.close();
    await host.stop();
  }
});

// ---- a first visit: a host answering 500, a host holding the script,
// Try again with the server stopped, and a host that packs the .gz copy
// again.
check("a first visit to a host answering 500: a sentence, and Try again plays", async (t) => {
  const host = await ownHost();
  const context = await browser.createBrowserContext();
  try {
    host.fail.set("/site/GFX/MAILA.png", 500);
    const { page } = await openPage(t, { width: 1280, height: 800 }, context, true);
    await page.goto(host.url, { waitUntil: "load" });
    await waitFor(page, () => window.brickfall && window.brickfall.error !== null, 30000);
    const text = await page.$eval("#ended-text", (e) => e.textContent);
    host.fail.clear();
    await page.click("#again");
    let played = true;
    try {
      await waitFor(page, () => window.brickfall.error === null && window.brickfall.frames > 0, 30000);
    } catch (e) {
      played = false;
    }
    report(/^The server could not send GFX\/MAILA\.png \(it answered with error 500\)\./.test(text) && played,
           "the sentence names the file and the error, and Try again plays", text);
  } finally {
    await context.close();
    await host.stop();
  }
});

check("a first visit to a host holding brickfall.js: the page says what it waits for, then plays", async (t) => {
  const host = await ownHost();
  const context = await browser.createBrowserContext();
  try {
    host.hold.add("/site/brickfall.js");
    const { page } = await openPage(t, { width: 1280, height: 800 }, context, true);
    page.goto(host.url, { waitUntil: "load", timeout: 60000 }).catch(() => {});
    let said = "";
    try {
      await waitFor(page, () => /waiting/.test(document.getElementById("status").textContent), 20000);
      said = await page.$eval("#status", (e) => e.textContent);
    } catch (e) {
      said = "";
    }
    await page.screenshot({ path: path.join(outDir, "page-waiting.png") });
    host.release();
    let played = true;
    try {
      await waitFor(page, () => window.brickfall.frames > 0 && window.brickfall.error === null &&
                    !/waiting/.test(document.getElementById("status").textContent), 30000);
    } catch (e) {
      played = false;
    }
    report(said === "Brickfall is still waiting for the server to send brickfall.js." && played,
           "the status names the file held, and once it comes the game plays", `"${said}", played: ${played}`);
  } finally {
    await context.close();
    await host.stop();
  }
});

check("Try again with the server stopped says so, and plays once it is back", async (t) => {
  const host = await ownHost();
  const context = await browser.createBrowserContext();
  try {
    const image = path.join(host.siteDir, "GFX", "PALLO.png");
    const bytes = fs.readFileSync(image);
    fs.rmSync(image);
    const { page } = await openPage(t, { width: 1280, height: 800 }, context, true);
    await page.goto(host.url, { waitUntil: "load" });
    await waitFor(page, () => window.brickfall && window.brickfall.error !== null, 30000);
    const missing = await page.$eval("#ended-text", (e) => e.textContent);
    await host.stop();
    fs.writeFileSync(image, bytes);
    await page.click("#again");
    await waitFor(page, () => window.brickfall.error !== null, 30000);
    const stopped = await page.$eval("#ended-text", (e) => e.textContent);
    await host.start();
    await page.click("#again");
    let played = true;
    try {
      await waitFor(page, () => window.brickfall.error === null && window.brickfall.frames > 0, 30000);
    } catch (e) {
      played = false;
    }
    report(/^A file the game needs, GFX\/PALLO\.png, is missing/.test(missing) &&
           /^Brickfall could not reach the server to fetch [^ ]+\. Check the connection\./.test(stopped) && played,
           "missing, then unreachable, then playing", `"${missing}" then "${stopped}", played: ${played}`);
  } finally {
    await context.close();
    await host.stop().catch(() => {});
  }
});

check("a host that packs the .gz copy again: the page unpacks it and plays, and so does its worker", async (t) => {
  const host = await ownHost();
  const context = await browser.createBrowserContext();
  try {
    host.gzipAll = true;
    const { page } = await openPage(t, { width: 1280, height: 800 }, context, false, host.origin);
    await visit(page, host.url);
    const first = await whichBuild(page);
    await workerActive(page);
    await host.stop();
    await page.reload({ waitUntil: "load" });
    await waitFor(page, () => window.brickfall && window.brickfall.frames > 0, 30000);
    const second = await whichBuild(page);
    report(first.error === null && second.error === null && second.worker !== "",
           "the first visit plays, the worker's copy is whole and plays with the server stopped",
           `${JSON.stringify(first)} then ${JSON.stringify(second)}`);
  } finally {
    await context.close();
    await host.stop().catch(() => {});
  }
});

// ---- offline, the server stopped (a worker's own fetches ignore the
// page's network emulation): a new tab, a reload and a query string all
// play; installable at the root of a host too.
check("offline with the server stopped: a new tab, a reload and a query string play; installable at /", async (t) => {
  const root = path.join(www, "root-host");
  fs.rmSync(root, { recursive: true, force: true });
  fs.cpSync(path.join(www, "play"), root, { recursive: true });
  const host = await startHost(root);
  const context = browser; // Chromium installs nothing from an incognito profile
  try {
    const url = `${host.origin}/`;
    const first = await openPage(t, { width: 1280, height: 800 }, context, false, host.origin);
    await visit(first.page, url);
    await workerActive(first.page);
    const cdp = await first.page.createCDPSession();
    const installErrors = (await cdp.send("Page.getInstallabilityErrors")).installabilityErrors;
    report(installErrors.length === 0, "installable at the root of a host", JSON.stringify(installErrors));
    await host.stop();
    const plays = async (page) => {
      try {
        await waitFor(page, () => window.brickfall && window.brickfall.frames > 0 && window.brickfall.error === null, 30000);
        const f = await page.evaluate(() => window.brickfall.frames);
        await page.keyboard.press("Enter");
        await waitFor(page, (n) => window.brickfall.frames > n + 5 && window.brickfall.error === null, 10000, f);
        return true;
      } catch (e) {
        return false;
      }
    };
    const tab = await openPage(t, { width: 1280, height: 800 }, context, true);
    await tab.page.goto(url, { waitUntil: "load" });
    const newTab = await plays(tab.page);
    await tab.page.reload({ waitUntil: "load" });
    const reload = await plays(tab.page);
    await tab.page.goto(url + "?from=home-screen", { waitUntil: "load" });
    const query = await plays(tab.page);
    report(newTab && reload && query, "with the server stopped, a new tab, a reload and a query string play",
           `new tab ${newTab}, reload ${reload}, query ${query}`);
  } finally {
    await host.stop().catch(() => {});
  }
});

// ---- site data cleared in the middle of a game: the game plays on, ends
// and starts again from what the page holds, and the next visit fetches
// everything anew.
check("site data cleared mid-game: the game plays on and starts again", async (t) => {
  const host = await ownHost();
  const context = await browser.createBrowserContext();
  try {
    const { page } = await openPage(t, { width: 1280, height: 800 }, context, true);
    await visit(page, host.url);
    await workerActive(page);
    await page.keyboard.press("Enter");
    await new Promise((r) => setTimeout(r, 300));
    await page.keyboard.press("Enter");
    const cdp = await page.createCDPSession();
    await cdp.send("Storage.clearDataForOrigin", { origin: host.origin, storageTypes: "all" });
    const frames = (await whichBuild(page)).frames;
    await new Promise((r) => setTimeout(r, 1000));
    const playing = (await whichBuild(page)).frames > frames + 20;
    await page.keyboard.press("Escape");
    await new Promise((r) => setTimeout(r, 200));
    await page.keyboard.press("Escape");
    await waitFor(page, () => window.brickfall.ended, 10000);
    await page.keyboard.press("Enter");
    let again = true;
    try {
      await waitFor(page, () => window.brickfall.ready && window.brickfall.starts === 2, 30000);
    } catch (e) {
      again = false;
    }
    await page.reload({ waitUntil: "load" });
    let fresh = true;
    try {
      await waitFor(page, () => window.brickfall.frames > 0 && window.brickfall.error === null, 30000);
    } catch (e) {
      fresh = false;
    }
    report(playing && again && fresh, "it plays on, starts again after Escape twice, and a reload plays",
           `playing ${playing}, again ${again}, reload ${fresh}`);
  } finally {
    await context.close();
    await host.stop();
  }
});

// ---- the first frame over a slow network (400 kbit/s, 400 ms): only
// that it comes; the time is reported.
check("the first frame over a slow network", async (t) => {
  const context = await browser.createBrowserContext();
  const { page } = await openPage(t, { width: 1280, height: 800 }, context, true);
  await page.emulateNetworkConditions({ download: 400000 / 8, upload: 400000 / 8, latency: 400 });
  await page.goto(url, { waitUntil: "load", timeout: 180000 });
  await waitFor(page, () => window.brickfall && window.brickfall.firstFrameMs !== null, 180000);
  const ms = await page.evaluate(() => window.brickfall.firstFrameMs);
  report(ms > 0, "the first frame comes over 400 kbit/s with 400 ms latency", `after ${ms.toFixed(0)} ms`);
  await context.close();
});

// ---- the browser's keys are the player's: the page and the game cancel
// only the game's keys, and only while the picture has the focus; Tab
// reaches the buttons in order, each with a visible focus.
// Before the page's scripts: every preventDefault of a key is written down.
const preventedKeys = () => {
  window.__prevented = [];
  const prevent = Event.prototype.preventDefault;
  Event.prototype.preventDefault = function () {
    if (this instanceof KeyboardEvent) window.__prevented.push(this.type + " " + this.key);
    return prevent.call(this);
  };
};
check("the browser's keys are the player's; Tab reaches the buttons with a visible focus", async (t) => {
  const { page } = await openPage(t, { width: 1280, height: 800 });
  await page.evaluateOnNewDocument(preventedKeys);
  await page.goto(url, { waitUntil: "load" });
  await waitFor(page, () => window.brickfall && window.brickfall.ready, 30000);
  await page.mouse.click(640, 300); // the picture takes the keys
  // Each key as the browser would send it, to the element with the focus:
  // whether anything cancelled it (its default would then not happen).
  const send = (keys) => page.evaluate((list) => list.map(([key, code, keyCode, mods]) => {
    window.__prevented = [];
    const init = { key, code, bubbles: true, cancelable: true, ctrlKey: mods === "ctrl", altKey: mods === "alt" };
    const target = document.activeElement || document.body;
    const down = new KeyboardEvent("keydown", init);
    Object.defineProperty(down, "keyCode", { value: keyCode });
    target.dispatchEvent(down);
    const up = new KeyboardEvent("keyup", init);
    Object.defineProperty(up, "keyCode", { value: keyCode });
    target.dispatchEvent(up);
    return { key: (mods ? mods + "+" : "") + key, cancelled: window.__prevented.join() };
  }), keys);
  const browserKeys = [["F5", "F5", 116], ["r", "KeyR", 82, "ctrl"], ["f", "KeyF", 70, "ctrl"], ["l", "KeyL", 76, "ctrl"],
                       ["+", "Equal", 187, "ctrl"], ["-", "Minus", 189, "ctrl"], ["0", "Digit0", 48, "ctrl"],
                       ["p", "KeyP", 80, "ctrl"], ["F12", "F12", 123], ["ArrowLeft", "ArrowLeft", 37, "alt"],
                       ["Backspace", "Backspace", 8], ["Tab", "Tab", 9], [" ", "Space", 32]];
  const got = await send(browserKeys);
  const cancelled = got.filter((k) => k.cancelled !== "");
  report(await page.evaluate(() => document.activeElement.id === "canvas") && cancelled.length === 0,
         "on the picture, F5, Ctrl+R, Ctrl+F, Ctrl+L, Ctrl+Plus, Minus and 0, Ctrl+P, F12, Alt+Left, Backspace, Tab and Space are the browser's",
         JSON.stringify(cancelled));
  const gameKeys = await send([["ArrowLeft", "ArrowLeft", 37], ["ArrowDown", "ArrowDown", 40]]);
  report(gameKeys.every((k) => /keydown/.test(k.cancelled)), "the game's arrows are cancelled on the picture",
         JSON.stringify(gameKeys));

  // Tab from the picture: the buttons in order, each visibly focused; on a
  // button the arrows are the browser's, and Escape gives the keys back.
  const order = [];
  for (let i = 0; i < 2; i++) {
    await page.keyboard.press("Tab");
    order.push(await page.evaluate(() => {
      const e = document.activeElement;
      const style = getComputedStyle(e);
      return { id: e.id, outline: style.outlineStyle, width: parseFloat(style.outlineWidth),
               visible: e.matches(":focus-visible") };
    }));
  }
  report(order.map((o) => o.id).join() === "pause,fullscreen" && order.every((o) => o.visible && o.outline === "solid" && o.width >= 2),
         "Tab reaches the pause and full-screen buttons in order, each with a visible focus", JSON.stringify(order));
  const onButton = await send([["ArrowLeft", "ArrowLeft", 37]]);
  await page.keyboard.press("Escape");
  const back = await page.evaluate(() => document.activeElement.id);
  report(onButton[0].cancelled === "" && back === "canvas",
         "on a button the arrows are the browser's, and Escape gives the keys back to the picture",
         `${JSON.stringify(onButton)}, focus then on ${back}`);
  await page.screenshot({ path: path.join(outDir, "page-focus.png") });
});

// ---- a phone stays awake in play: the screen's wake lock is asked for in
// play and let go when paused and in the menu (a stand-in for the API
// writes down what the page asks of it).
const wakeLockLog = () => {
  window.__wake = [];
  Object.defineProperty(navigator, "wakeLock", { configurable: true, value: {
    request: (type) => {
      window.__wake.push("request " + type);
      return Promise.resolve({ release: () => { window.__wake.push("release"); return Promise.resolve(); } });
    } } });
};
check("the screen's wake lock: asked for in play, let go when paused and in the menu", async (t) => {
  const { page } = await openPage(t, { width: 390, height: 844, hasTouch: true, isMobile: true });
  await page.evaluateOnNewDocument(manualClock);
  await page.evaluateOnNewDocument(wakeLockLog);
  await page.goto(url, { waitUntil: "load" });
  await waitFor(page, () => window.brickfall && window.brickfall.ready, 30000);
  await steps(page, 5);
  const log = () => page.evaluate(() => window.__wake.join());
  const inMenu = await log();
  await page.keyboard.press("Enter");
  await steps(page, 3);
  const inPlay = await log();
  await page.keyboard.press("p");
  await steps(page, 2);
  const paused = await log();
  await page.keyboard.press("p");
  await steps(page, 2);
  const resumed = await log();
  await page.keyboard.press("Escape");
  await steps(page, 3);
  const back = await log();
  report(inMenu === "" && inPlay === "request screen" && paused === "request screen,release" &&
         resumed === "request screen,release,request screen" && back === "request screen,release,request screen,release",
         "none in the menu, asked for in play, let go paused, asked again, let go back in the menu",
         JSON.stringify({ inMenu, inPlay, paused, resumed, back }));
});

// ---- touch: every target a finger uses at least 44x44 CSS pixels, the two
// steering halves of one size, the help naming the device it is on; a
// phone upright and sideways, and a tablet. Screenshots of each.
const touchViews = [
  { name: "phone upright", file: "page-phone-390x844.png", v: { width: 390, height: 844, deviceScaleFactor: 3 },
    device: "phone", upright: true },
  { name: "phone sideways", file: "page-phone-844x390.png", v: { width: 844, height: 390, deviceScaleFactor: 3 },
    device: "phone", upright: false },
  { name: "tablet upright", file: "page-tablet-820x1180.png", v: { width: 820, height: 1180, deviceScaleFactor: 2 },
    device: "tablet", upright: true },
  { name: "tablet sideways", file: "page-tablet-1180x820.png", v: { width: 1180, height: 820, deviceScaleFactor: 2 },
    device: "tablet", upright: false },
];
for (const tv of touchViews) {
  check(`touch targets and help on a ${tv.name}`, async (t) => {
    const { page } = await openPage(t, { ...tv.v, hasTouch: true, isMobile: true });
    await page.goto(url, { waitUntil: "load" });
    await waitFor(page, () => window.brickfall && window.brickfall.ready && window.brickfall.frames > 2, 30000);
    const got = await page.evaluate(() => {
      const box = (e) => { const r = e.getBoundingClientRect(); return { id: e.id, w: r.width, h: r.height }; };
      const targets = [...document.querySelectorAll("button, .pad")].filter((e) => e.offsetParent !== null).map(box);
      return { targets, left: box(document.getElementById("left")), right: box(document.getElementById("right")),
               help: document.getElementById("help").textContent };
    });
    const small = got.targets.filter((b) => b.w < 44 || b.h < 44);
    report(got.targets.length >= 5 && small.length === 0, `on a ${tv.name} every touch target is at least 44x44`,
           JSON.stringify(small.length ? small : got.targets));
    report(got.left.w === got.right.w && got.left.h === got.right.h && got.left.w > 0,
           `on a ${tv.name} the steering halves are of one size`, JSON.stringify([got.left, got.right]));
    const other = tv.device === "phone" ? "tablet" : "phone";
    const turn = new RegExp(`Turn your ${tv.device} sideways`);
    report((tv.upright ? turn.test(got.help) : !/Turn your/.test(got.help)) && !new RegExp(other).test(got.help),
           `on a ${tv.name} the help speaks of a ${tv.device}`, got.help);
    await page.screenshot({ path: path.join(outDir, tv.file) });
  });
}

// ---- opened from the disk: the page says it must be served, and how.
check("opened as a file the page says it must be served over http, and how", async (t) => {
  const { page } = await openPage(t, { width: 1280, height: 800 }, browser, true);
  await page.goto("file://" + path.join(www, "play", "index.html"), { waitUntil: "load" });
  await waitFor(page, () => !document.getElementById("ended").hidden, 10000);
  const text = await page.$eval("#ended", (e) => e.textContent);
  await page.screenshot({ path: path.join(outDir, "page-file.png") });
  report(/^Brickfall must be served over http/.test(text) &&
         text.includes("python3 -m http.server --bind 127.0.0.1 -d build-web/site"),
         "a sentence and the README's one line that serves it", text);
});

// ---- the download: every file of the site a visit fetches, gzipped (-9),
// at most 120 KB.
check("the site is at most 120 KB gzipped", async () => {
  const site = path.join(www, "play");
  let total = 0;
  for (const file of fs.readdirSync(site, { recursive: true })) {
    const full = path.join(site, file);
    // The screenshots are for install prompts only, never part of a visit.
    if (/\.(gz|br)$|^screenshots\//.test(file) || !fs.statSync(full).isFile()) continue;
    total += zlib.gzipSync(fs.readFileSync(full), { level: 9 }).length;
  }
  report(total <= 120 * 1024, "the site is at most 120 KB gzipped", `${(total / 1024).toFixed(1)} KB`);
});

const failed = await runChecks(browser);
await closeBrowser(browser);
process.exit(failed ? 1 : 0);
