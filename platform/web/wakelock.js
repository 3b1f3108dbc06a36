// A phone stays awake while a game is in play: the screen's wake lock is
// asked for then (again after the page was hidden, which lets it go), and
// let go in the menu and while paused.
import { state } from "./state.js";

let wakeLock = null;
let wakeWanted = false;

export function updateWakeLock() {
  const want = state.running && !state.inMenu && !state.paused && document.visibilityState === "visible";
  if (want === wakeWanted) return;
  wakeWanted = want;
  if (!navigator.wakeLock) return;
  if (want) {
    navigator.wakeLock.request("screen").then((lock) => {
      if (wakeWanted && !wakeLock) wakeLock = lock;
      else lock.release().catch(() => {});
    }, () => {});
  } else if (wakeLock) {
    const lock = wakeLock;
    wakeLock = null;
    lock.release().catch(() => {});
  }
}

document.addEventListener("visibilitychange", () => {
  // The browser let the lock go with the page.
  if (document.hidden) {
    wakeLock = null;
    wakeWanted = false;
  }
  updateWakeLock();
});
