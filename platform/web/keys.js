// The keyboard. The game hears keys through SDL's own listener on the
// window, as they bubble back up; the page's listeners here, which capture
// them first, keep from it the keys that are the page's (P and Pause, any
// key that ends a pause, F11, U for a new version, the Enter that
// restarts) and every key the game does not use, so that those do what the
// browser does with them (F5, Ctrl+R, Ctrl+F, Ctrl+L, zoom, print, F12,
// Alt+Left, Backspace, Tab). The game's keys are the arrows, Enter, Escape,
// P and Pause, and they are the game's only while the picture has the
// focus: on a button, Tab, Enter and the space bar are the button's, and
// Escape gives the keys back to the picture.
import { canvas, state } from "./state.js";
import { interact } from "./status.js";
import { setPaused } from "./pause.js";
import { restartIfEnded } from "./game.js";
import { toggleFullscreen } from "./fullscreen.js";
import { takeUpdate, updateNoteShown } from "./worker.js";

const GAME_KEYS = ["ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", "Enter", "Escape", "p", "P", "Pause"];

// The game's key, pressed on the picture (or on no element, whose keys
// the picture takes).
function pictureKey(e) {
  return GAME_KEYS.indexOf(e.key) >= 0 && !e.ctrlKey && !e.altKey && !e.metaKey;
}

// The browser's own: with Ctrl, Alt or Meta, the function keys, Tab,
// Backspace and the modifiers themselves. Any other key ends a pause.
const BROWSER_KEYS = ["Tab", "Backspace", "Shift", "Control", "Alt", "Meta", "AltGraph", "CapsLock", "ContextMenu"];
function browserKey(e) {
  return e.ctrlKey || e.altKey || e.metaKey || /^F\d+$/.test(e.key) || BROWSER_KEYS.indexOf(e.key) >= 0;
}

function pictureFocused() {
  const at = document.activeElement;
  return !at || at === document.body || at === canvas;
}

// The Enter that restarts is the page's, not the game's, until it is let
// go. The module and images are kept, so the new instance is running by
// the time this listener returns (its start-up runs in the promise jobs
// that follow it) and SDL's listener would take that same Enter as the
// menu's: the game would start on a panel, not on its menu. The key that
// resumes a pause is the page's too.
let restartKey = false;
let pageKeys = {};
let gameHeld = {};

function keepFromGame(e) {
  e.preventDefault();
  e.stopImmediatePropagation();
}

// The browser's key: the game never hears it, and the browser does with
// it what it does.
function keepFromGameOnly(e) {
  e.stopImmediatePropagation();
}

window.addEventListener("keydown", (e) => {
  if (!pictureFocused()) {
    keepFromGameOnly(e);
    if (e.key === "Escape") canvas.focus({ preventScroll: true });
    return;
  }
  if (e.key === "F11") {
    e.preventDefault();
    interact();
    toggleFullscreen();
    return;
  }
  if ((e.key === "u" || e.key === "U") && !e.ctrlKey && !e.altKey && !e.metaKey && updateNoteShown()) {
    keepFromGame(e);
    takeUpdate();
    return;
  }
  if (browserKey(e)) {
    keepFromGameOnly(e);
    return;
  }
  interact();
  if (state.paused || e.key === "p" || e.key === "P" || e.key === "Pause") {
    keepFromGame(e);
    pageKeys[e.code] = true;
    if (!e.repeat) setPaused(!state.paused);
    return;
  }
  if (!pictureKey(e)) {
    keepFromGameOnly(e);
    return;
  }
  // The arrows never scroll the page.
  e.preventDefault();
  gameHeld[e.code] = true;
  if (e.key === "Enter" && (restartKey || restartIfEnded())) {
    restartKey = true;
    keepFromGame(e);
  }
}, true);

window.addEventListener("keyup", (e) => {
  // The game hears a key let go only if it heard it pressed.
  const heard = gameHeld[e.code];
  delete gameHeld[e.code];
  if (!heard && !pageKeys[e.code] && !(e.key === "Enter" && restartKey)) {
    keepFromGameOnly(e);
  } else if (e.key === "Enter" && restartKey) {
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
  gameHeld = {};
});
