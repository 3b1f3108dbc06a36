// Headless Chromium for the web checks and the web report, started one way
// everywhere: puppeteer-core (on NODE_PATH) driving the browser whose path
// is given, in a profile of its own.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
export const puppeteer = require("puppeteer-core");

// Quiet: no updates, sync or first-run pages asking the network for
// anything while a check counts requests or times a start.
export const chromiumArgs = ["--no-sandbox", "--disable-gpu", "--disable-background-networking",
                             "--disable-component-update", "--disable-sync", "--no-first-run",
                             "--disable-dev-shm-usage"];

// The browser, in a fresh profile under dir (default: the system's
// temporary folder) named prefix-XXXXXX. closeBrowser ends it and removes
// the profile.
export async function launchBrowser(chromium, { dir = os.tmpdir(), prefix = "brickfall-", args = [] } = {}) {
  const userDataDir = fs.mkdtempSync(path.join(dir, prefix));
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, userDataDir,
                                           args: [...chromiumArgs, ...args] });
  browser.profileDir = userDataDir;
  return browser;
}

export async function closeBrowser(browser) {
  try {
    await browser.close();
  } finally {
    fs.rmSync(browser.profileDir, { recursive: true, force: true });
  }
}
