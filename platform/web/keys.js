// The keyboard. The game hears keys through SDL's own listener on the
// window, as they bubble back up; the page's listeners here, which capture
// them first, keep from it the keys that are the page's: P and Pause, any
// key that ends a pause, F11, and the Enter that restarts.
import { state } from "./state.js";
import { interact } from "./status.js";
import { setPaused } from "./pause.js";
import { restartIfEnded } from "./game.js";
import { toggleFullscreen } from "./fullscreen.js";

// The Enter that restarts is the page's, not the game's, until it is let
// go. The module and images are kept, so the new instance is running by
// the time this listener returns (its start-up runs in the promise jobs
// that follow it) and SDL's listener would take that same Enter as the
// menu's: the game would start on a panel, not on its menu. The key that
// resumes a pause is the page's too.
let restartKey = false;
let pageKeys = {};

function keepFromGame(e) {
  e.preventDefault();
  e.stopImmediatePropagation();
}

const MODIFIERS = ["Shift", "Control", "Alt", "Meta", "AltGraph", "CapsLock", "Tab"];
// The arrows and the space bar never scroll the page.
const SCROLLING = ["ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", " ", "PageUp", "PageDown", "Home", "End"];

window.addEventListener("keydown", (e) => {
  // Enter or the space bar on a button reached by Tab is that button's.
  if (e.target instanceof HTMLButtonElement && (e.key === "Enter" || e.key === " ")) {
    e.stopImmediatePropagation();
    return;
  }
  interact();
  if (e.key === "F11") {
    e.preventDefault();
    toggleFullscreen();
    return;
  }
  if (MODIFIERS.indexOf(e.key) >= 0 || e.ctrlKey || e.altKey || e.metaKey) return;
  if (state.paused || e.key === "p" || e.key === "P" || e.key === "Pause") {
    keepFromGame(e);
    pageKeys[e.code] = true;
    if (!e.repeat) setPaused(!state.paused);
    return;
  }
  if (SCROLLING.indexOf(e.key) >= 0) e.preventDefault();
  if (e.key === "Enter" && (restartKey || restartIfEnded())) {
    restartKey = true;
    keepFromGame(e);
  }
}, true);

window.addEventListener("keyup", (e) => {
  if (e.key === "Enter" && restartKey) {
    restartKey = false;
    keepFromGame(e);
  } else if (pageKeys[e.code]) {
    delete pageKeys[e.code];
    keepFromGame(e);
  }
}, true);

// A key let go in another window never comes back up here.
window.addEventListener("blur", () => {
  restartKey = false;
  pageKeys = {};
});
