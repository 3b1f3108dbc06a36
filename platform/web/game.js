// The game's instance: started once the files are in, started afresh after
// Escape ended it, and its failures shown in a sentence with Try again.
import { canvas, endedNote, againButton, state, showEnded } from "./state.js";
import { IMAGES, LoadError, load, loading, sentence } from "./loader.js";
import { layout, copyPicture } from "./layout.js";
import { updateStatus } from "./status.js";
import { setPaused, updatePauseButton } from "./pause.js";
import { releaseAll } from "./touch.js";
import { attachPads, readPads } from "./gamepad.js";
import { registerWorker } from "./worker.js";
import { updateWakeLock } from "./wakelock.js";

let game = null; // the running instance
let lastLine = "";

function fail(text) {
  state.error = text;
  state.running = false;
  state.ready = false;
  updatePauseButton();
  releaseAll();
  againButton.hidden = false;
  showEnded(text + " Press Enter or choose Try again.", "Try again");
  updateStatus();
}

// A failed start: the core says which file it could not use.
function startFailure(line) {
  const m = /Unable to load ([^\s:]+)/.exec(line);
  if (m) return sentence(new LoadError("damaged", m[1]));
  return "Brickfall could not start: " + (line.replace(/[.\s]*$/, "") || "its screen could not be set up") + ".";
}

// The game's part of a frame: whether it is the menu's.
function frameDrawn(inMenu) {
  if (state.frames++ === 0 && state.firstFrameMs === null) {
    // From the page's navigation: what a player waits.
    state.firstFrameMs = performance.now();
    registerWorker();
  }
  // Something else (a controller's button) ended the pause.
  if (state.paused) setPaused(false);
  if (state.inMenu !== !!inMenu) {
    state.inMenu = !!inMenu;
    updateWakeLock();
  }
  copyPicture();
}

export function start() {
  state.ended = false;
  state.error = null;
  state.running = true;
  state.ready = false;
  state.paused = false;
  state.inMenu = true;
  state.starts++;
  endedNote.hidden = true;
  updatePauseButton();
  updateStatus();
  loading.then((ready) => Brickfall({
    canvas,
    noInitialRun: false,
    print: (line) => { lastLine = line; console.log(line); },
    printErr: (line) => console.warn(line),
    instantiateWasm: (imports, receive) => {
      WebAssembly.instantiate(ready[0], imports).then((instance) => receive(instance, ready[0]),
        () => fail(sentence(new LoadError("damaged", "brickfall.wasm"))));
      return {};
    },
    preRun: [(m) => {
      m.FS.mkdir("/GFX");
      IMAGES.forEach((name, i) => m.FS.writeFile("/GFX/" + name, new Uint8Array(ready[1][i])));
    }],
    onRefresh: readPads,
    onFrameDrawn: frameDrawn,
    onGameEnded: (code) => {
      game = null;
      state.running = false;
      state.ready = false;
      state.inMenu = true;
      releaseAll();
      updateWakeLock();
      if (code === 0) {
        state.ended = true;
        updatePauseButton();
        againButton.hidden = false;
        showEnded("Brickfall has ended. Press Enter, click or tap to play again.", "Play again");
        updateStatus();
      } else {
        fail(startFailure(lastLine));
      }
    },
  }).then((instance) => {
    // By now main() has run and the loop waits for the next refresh.
    game = instance;
    attachPads(instance);
    state.ready = true;
    layout();
  })).catch((e) => fail(sentence(e)));
}

// Fetches everything anew: the server's files, past the HTTP cache and
// the worker's.
function retry() {
  const clear = window.caches ? caches.keys().then((names) =>
    Promise.all(names.filter((n) => n.indexOf("brickfall-") === 0).map((n) => caches.delete(n)))
  ).catch(() => {}) : Promise.resolve();
  endedNote.hidden = true;
  clear.then(() => { load(true); start(); });
}

// After a failure, Try again; after Escape ended the game, a new one.
// False when a game runs.
export function restartIfEnded() {
  if (state.error !== null) {
    retry();
    return true;
  }
  if (!state.ended) return false;
  start();
  return true;
}

againButton.addEventListener("click", (e) => {
  e.stopPropagation();
  restartIfEnded();
});

// A key the page presses for the player (touch, the Esc button).
export function key(code, down) {
  if (game && state.running) game._BrickfallKey(code, down ? 1 : 0);
}

export function setGamePaused(on) {
  if (game) game._BrickfallSetPaused(on ? 1 : 0);
}

export const hasGame = () => game !== null;
