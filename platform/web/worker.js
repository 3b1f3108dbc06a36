// The service worker (sw.js.in) keeps the site for the next visit; it is
// asked for after the first frame, so it never competes with the start.
// It also brings new builds: the page asks it to look for one when it
// starts, when a game returns to the menu and from time to time; a build
// found is installed whole beside this one and waits. The menu (never
// play) then says so, with a key and a button that switch to it; a page
// that starts with one waiting, still on its menu, takes it at once.
import { state, device, updateNote, updateText, updateButton } from "./state.js";
import { layout } from "./layout.js";

const CHECK_EVERY_MS = 10 * 60 * 1000;
const CHECK_AGAIN_MS = 3 * 1000; // on returning to the menu, no sooner
let registration = null;
let lastCheck = 0;
let switching = false;
let startedInMenu = true;

function workerOk() {
  return "serviceWorker" in navigator && window.isSecureContext;
}

export function registerWorker() {
  if (!workerOk()) return;
  navigator.serviceWorker.register("sw.js").then((reg) => {
    registration = reg;
    lastCheck = Date.now();
    // A build that waited since an earlier visit: taken now, before play.
    if (reg.waiting && navigator.serviceWorker.controller && startedInMenu && state.inMenu) {
      takeUpdate();
      return;
    }
    if (reg.waiting) updateReady();
    // On a first visit the worker installing is this build's own; any
    // later one is a new build's. A page the worker does not control (a
    // first visit) sees a new build take over at once, as no page is its.
    const own = navigator.serviceWorker.controller || reg.active ? null : reg.installing;
    if (!own) reg.update().catch(() => {});
    reg.addEventListener("updatefound", () => {
      const next = reg.installing;
      if (!next || next === own) return;
      next.addEventListener("statechange", () => {
        if (next.state === "installed" || next.state === "activated") updateReady();
      });
    });
    setInterval(checkForUpdate, CHECK_EVERY_MS);
  }, () => {});
  // Another page took the new build: this one runs the old one.
  navigator.serviceWorker.addEventListener("controllerchange", () => {
    if (switching) location.reload();
    else updateReady();
  });
}

export function checkForUpdate() {
  if (!registration || Date.now() - lastCheck < CHECK_AGAIN_MS) return;
  lastCheck = Date.now();
  registration.update().catch(() => {});
}

function updateReady() {
  state.update = true;
  showUpdateNote();
}

// The waiting build takes over and the page loads again on it; where it
// has already taken over (another page took it), only the load.
export function takeUpdate() {
  const next = registration && registration.waiting;
  if (next) {
    switching = true;
    next.postMessage("take-over");
  } else {
    location.reload();
  }
}

export function updateNoteShown() {
  return !updateNote.hidden;
}

function showUpdateNote() {
  const shown = state.update && state.running && state.inMenu && state.error === null;
  updateText.textContent = "A new version of Brickfall is ready: " + (device.touch ? "tap Update." : "press U or choose Update.");
  if (updateNote.hidden !== !shown) {
    updateNote.hidden = !shown;
    layout();
  }
}

// The game went into or out of its menu.
export function menuChanged() {
  if (!state.inMenu) startedInMenu = false;
  if (state.inMenu) checkForUpdate();
  showUpdateNote();
}

// This build has started once: the worker may let older builds' caches go.
export function gameStarted() {
  if (workerOk() && navigator.serviceWorker.controller && state.builds.length === 1)
    navigator.serviceWorker.controller.postMessage({ started: state.builds[0] });
}

updateButton.addEventListener("click", (e) => {
  e.stopPropagation();
  takeUpdate();
});
