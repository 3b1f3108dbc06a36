// A controller on the web build's page, in a real Chromium: the page's
// navigator.getGamepads is replaced, before the page loads, by a scripted
// pad the check presses and lets go of, frame by frame on a manual clock.
// Run by checks/web_check.sh, which serves the site and passes:
//   node web_pad_check.mjs URL CHROMIUM NATIVE_FRAMES OUT_DIR
// NATIVE_FRAMES holds the native shoot_frames PNGs (menu_first.png,
// play_new_game.png). Needs puppeteer-core on NODE_PATH. Prints one line per
// finding and a summary of the named checks; exits 1 if any failed.
import fs from "node:fs";
import path from "node:path";
import { report, check, runChecks, launchBrowser, closeBrowser, manualClock, steps as stepsOf, canvasPixels,
         pngPixels, differingPixels, batCentre } from "./web_lib.mjs";

const [url, chromium, nativeFrames, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error("usage: node web_pad_check.mjs URL CHROMIUM NATIVE_FRAMES OUT_DIR");
  process.exit(2);
}

// Before the page's own scripts, after the manual clock: a pad the browser
// does not have. Like a real one, it is not shown until the check "plugs it
// in" (window.__pad.plug), which it does with a button held, as a browser
// shows a pad only once one of its buttons is pressed.
const scriptedPad = () => {
  let pad = null;
  const button = () => ({ pressed: false, touched: false, value: 0 });
  window.__pad = {
    plug(id, mapping) {
      pad = { id, mapping, index: 0, connected: true, timestamp: 0, axes: [0, 0, 0, 0],
              buttons: Array.from({ length: 17 }, button) };
    },
    unplug() { pad = null; },
    press(i, down) {
      pad.buttons[i] = { pressed: down, touched: down, value: down ? 1 : 0 };
      pad.timestamp++;
    },
    axis(i, value) { pad.axes[i] = value; pad.timestamp++; },
  };
  Object.defineProperty(navigator, "getGamepads", { configurable: true,
                                                    value: () => [pad, null, null, null] });
  window.__padEvents = [];
  window.addEventListener("brickfall-pad", (e) => window.__padEvents.push(e.detail));
};

const browser = await launchBrowser(chromium, outDir, "profile-pad-");
const title = (p) => p.slice(0, 640 * 4 * 100); // the menu's title, which does not wave
const STANDARD_ID = "Scripted Pad (STANDARD GAMEPAD Vendor: 1234 Product: 5678)";

// The page on the manual clock with the scripted pad, 40 frames into its
// menu, and what drives it.
async function padPage(t) {
  const { page } = await t.page({ width: 1280, height: 800 });
  await page.evaluateOnNewDocument(manualClock);
  await page.evaluateOnNewDocument(scriptedPad);
  await page.goto(url, { waitUntil: "load" });
  await page.waitForFunction(() => window.brickfall && (window.brickfall.ready || window.brickfall.error),
                             { timeout: 30000, polling: 50 });
  const steps = (count) => stepsOf(page, count);
  const pad = (method, ...args) => page.evaluate((m, a) => window.__pad[m](...a), method, args);
  const tap = async (button) => {
    await pad("press", button, true);
    await steps(1);
    await pad("press", button, false);
    await steps(1);
  };
  await steps(40);
  return { page, steps, pad, tap };
}

// A "standard" pad, shown with its south button down: the new game's first
// frame is the one Enter gives.
async function startWithSouth(p) {
  await p.pad("plug", STANDARD_ID, "standard");
  await p.pad("press", 0, true);
  await p.steps(1);
  const diff = differingPixels(await canvasPixels(p.page),
                               await pngPixels(p.page, path.join(nativeFrames, "play_new_game.png")));
  await p.steps(1);
  await p.pad("press", 0, false);
  await p.steps(1);
  return diff;
}

check("a standard pad: named once seen, its south button starts the game", async (t) => {
  const p = await padPage(t);
  const nameBefore = await p.page.evaluate(() => window.brickfallPadName());
  report(nameBefore === null, "no controller is named before one is seen", String(nameBefore));
  const diff = await startWithSouth(p);
  report(diff === 0, "the south button starts the game: the frame equals the native one after Enter",
         `${diff} pixels differ`);
  const named = await p.page.evaluate(() => ({ name: window.brickfallPadName(), events: window.__padEvents }));
  report(named.name === "Scripted Pad" && named.events.length === 1 && named.events[0].id === STANDARD_ID &&
         named.events[0].connected === true,
         "brickfallPadName names the controller and brickfall-pad told its id once", JSON.stringify(named));
});

check("a standard pad steers: the D-pad, the stick and its dead zone, and lets go when pulled out", async (t) => {
  const p = await padPage(t);
  await startWithSouth(p);
  await p.tap(0); // the ready panel
  await p.steps(1);
  const moved = async (hold, release, frames = 5) => {
    const before = batCentre(await canvasPixels(p.page));
    await hold();
    await p.steps(frames);
    await release();
    await p.steps(1);
    return batCentre(await canvasPixels(p.page)) - before;
  };
  let d = await moved(() => p.pad("press", 15, true), () => p.pad("press", 15, false));
  report(d >= 30 && d <= 50, "the D-pad's right moves the bat 8 pixels a frame", `${d.toFixed(1)} pixels`);
  d = await moved(() => p.pad("press", 14, true), () => p.pad("press", 14, false));
  report(d <= -30 && d >= -50, "the D-pad's left moves it back", `${d.toFixed(1)} pixels`);
  d = await moved(() => p.pad("axis", 0, 0.25), () => p.pad("axis", 0, 0));
  report(d === 0, "a stick a quarter of the way out (inside the dead zone) does not", `${d.toFixed(1)} pixels`);
  d = await moved(() => p.pad("axis", 0, 1), () => p.pad("axis", 0, 0));
  report(d >= 30 && d <= 50, "the stick all the way right moves it", `${d.toFixed(1)} pixels`);

  // Pulled out while steering: the bat stops.
  await p.pad("press", 14, true);
  await p.steps(2);
  await p.pad("unplug");
  await p.steps(1);
  const stopped = batCentre(await canvasPixels(p.page));
  await p.steps(4);
  d = batCentre(await canvasPixels(p.page)) - stopped;
  report(d === 0, "a pad pulled out while steering lets go", `${d.toFixed(1)} pixels in 4 frames`);
});

check("the east button returns to the menu; an unmapped pad plays with button 0", async (t) => {
  const p = await padPage(t);
  await startWithSouth(p);
  await p.tap(1);
  await p.steps(1);
  const menu = title(await pngPixels(p.page, path.join(nativeFrames, "menu_first.png")));
  const diff = differingPixels(title(await canvasPixels(p.page)), menu);
  report(diff === 0, "the east button returns to the menu", `${diff} pixels of the title differ`);

  // A pad the browser cannot map: button 0 is taken, Start's place in the
  // standard mapping (9) is not.
  await p.pad("unplug");
  await p.steps(1);
  await p.pad("plug", "045e-1234-Plain Stick", "");
  await p.steps(1);
  await p.tap(9);
  const stillMenu = differingPixels(title(await canvasPixels(p.page)), menu) === 0;
  await p.tap(0);
  const left = differingPixels(title(await canvasPixels(p.page)), menu) !== 0;
  const events = await p.page.evaluate(() => window.__padEvents.map((e) => `${e.name} ${e.connected}`));
  report(stillMenu && left, "an unmapped pad starts the game with button 0 and nothing with button 9",
         `menu after 9: ${stillMenu}, left it after 0: ${left}`);
  report(events.join() === "Scripted Pad true,Scripted Pad false,Plain Stick true",
         "a pad pulled out is told, and a second controller too, by its own name", JSON.stringify(events));
  const help = await p.page.$eval("#help", (e) => e.textContent);
  report(/Controller: Plain Stick\./.test(help) && !/Scripted/.test(help),
         "the help names the controller plugged in, not the one pulled out", help);
  await p.pad("unplug");
  await p.steps(1);
  const none = await p.page.$eval("#help", (e) => e.textContent);
  report(!/Controller/.test(none) && /Enter/.test(none), "with every pad pulled out the help is the keys' again", none);
  await p.pad("plug", "(STANDARD GAMEPAD Vendor: 0079 Product: 0006)", "standard");
  await p.steps(1);
  const unnamed = await p.page.$eval("#help", (e) => e.textContent);
  report(/A controller is plugged in\./.test(unnamed), "a pad with no readable name is called a controller", unnamed);
  await p.page.screenshot({ path: path.join(outDir, "page-pad.png") });
});

// The ready panel waits for Enter (the south button); a pause ended with
// that button only resumes: the game then goes on exactly as one never
// paused, still waiting to serve.
check("a pad's south button while paused only resumes, it does not also serve", async (t) => {
  // A game never paused, to its serve and 10 frames on; closed before the
  // other page opens (a page behind another is hidden, and so paused).
  const plain = await padPage(t);
  await startWithSouth(plain);
  await plain.steps(30);
  const expected = await canvasPixels(plain.page);
  await plain.tap(0);
  await plain.steps(10);
  const expectedServed = await canvasPixels(plain.page);
  await plain.page.close();

  const p = await padPage(t);
  await startWithSouth(p);
  await p.page.keyboard.press("p");
  const paused = await p.page.evaluate(() => window.brickfall.paused);
  await p.steps(10);
  await p.pad("press", 0, true);
  await p.steps(1);
  const resumed = await p.page.evaluate(() => !window.brickfall.paused);
  await p.pad("press", 0, false);
  await p.steps(29);
  const diff = differingPixels(await canvasPixels(p.page), expected);
  report(paused && resumed && diff === 0, "the south button ends the pause and the ball still waits on the bat",
         `paused ${paused}, resumed ${resumed}, ${diff} pixels differ from a game never paused`);
  await p.tap(0);
  await p.steps(10);
  const served = differingPixels(await canvasPixels(p.page), expectedServed);
  const moved = differingPixels(await canvasPixels(p.page), expected);
  report(served === 0 && moved > 0, "the next press of it serves, as it would have without the pause",
         `${served} pixels differ from the game never paused, ${moved} from before the serve`);
});

const failed = await runChecks(browser);
await closeBrowser(browser);
process.exit(failed ? 1 : 0);
