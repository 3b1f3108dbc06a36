// The game's instance: started once the files are in, started afresh after
// Escape ended it, and its failures shown in a sentence with Try again.
import { canvas, endedNote, againButton, state, showEnded } from "./state.js";
import { IMAGES, LoadError, load, loading, sentence, waitingFor } from "./loader.js";
import { layout, copyPicture } from "./layout.js";
import { updateStatus } from "./status.js";
import { setPaused, updatePauseButton } from "./pause.js";
import { setGame, releaseAll } from "./instance.js";
import { attachPads, readPads } from "./gamepad.js";
import { registerWorker, gameStarted, menuChanged } from "./worker.js";
import { updateWakeLock } from "./wakelock.js";

let lastLine = "";

// A failure's sentence, with the way on: Try again fetches the files again;
// a page mixed from two builds loads again instead.
let reloadToRetry = false;
function fail(text, reload = false) {
  reloadToRetry = reload;
  state.error = text;
  state.waiting = null;
  state.running = false;
  state.ready = false;
  updatePauseButton();
  releaseAll();
  againButton.hidden = false;
  showEnded(text + (reload ? " Press Enter or choose Reload." : " Press Enter or choose Try again."),
            reload ? "Reload" : "Try again");
  updateStatus();
}

// A failed start: the core says which file it could not use.
function startFailure(line) {
  const m = /Unable to load ([^\s:]+)/.exec(line);
  if (m) return sentence(new LoadError("damaged", m[1]));
  return "Brickfall could not start: " + (line.replace(/[.\s]*$/, "") || "its screen could not be set up") + ".";
}

// A page whose files came from two builds loads again, once, into one.
function failLoading(e) {
  const key = "brickfall-reloaded";
  try {
    if (e instanceof LoadError && e.kind === "mixed" && sessionStorage.getItem(key) !== state.build) {
      sessionStorage.setItem(key, state.build);
      location.reload();
      return;
    }
  } catch (ignored) {
    // No session storage: the sentence says to reload.
  }
  fail(sentence(e), e instanceof LoadError && e.kind === "mixed");
}

// A file that keeps the player waiting is named after a few seconds.
function watchWaiting(starts) {
  setTimeout(() => {
    if (state.starts !== starts || state.ready || state.error !== null) return;
    const files = Array.from(waitingFor);
    state.waiting = files.length ? "Brickfall is still waiting for the server to send " + files.join(", ") + "." : null;
    updateStatus();
    watchWaiting(starts);
  }, state.waiting ? 1000 : 6000);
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
    menuChanged();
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
  state.waiting = null;
  state.starts++;
  watchWaiting(state.starts);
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
      setGame(null);
      state.running = false;
      state.ready = false;
      state.inMenu = true;
      releaseAll();
      updateWakeLock();
      menuChanged();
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
    setGame(instance);
    attachPads(instance);
    state.ready = true;
    state.waiting = null;
    try {
      sessionStorage.removeItem("brickfall-reloaded");
    } catch (ignored) {
      // Nothing was kept there either.
    }
    gameStarted();
    updateStatus();
    layout();
  })).catch(failLoading);
}

// Asks for every file again, past the HTTP cache: the worker answers from
// its build's cache what it has there, and checks what it fetches.
function retry() {
  endedNote.hidden = true;
  load(true);
  start();
}

// After a failure, Try again; after Escape ended the game, a new one.
// False when a game runs.
export function restartIfEnded() {
  if (state.error !== null) {
    if (reloadToRetry) location.reload();
    else retry();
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
