// The pause: P, the Pause key and the pause button; the page also pauses
// the game when it loses the focus or is hidden. Only the player resumes it
// (a key, a click or a tap), never the page itself.
import { canvas, pauseButton, state, device } from "./state.js";
import { hasGame, setGamePaused, releaseAll } from "./instance.js";
import { layout, copyPicture } from "./layout.js";
import { updateStatus } from "./status.js";
import { updateWakeLock } from "./wakelock.js";

export function setPaused(on) {
  if (on && (!hasGame() || !state.running)) return;
  state.paused = on;
  setGamePaused(on);
  if (on) releaseAll();
  copyPicture();
  updatePauseButton();
  updateStatus();
  updateWakeLock();
}

export function updatePauseButton() {
  pauseButton.disabled = !state.running;
  // Nothing to pause beside a failure or a game over.
  const gone = state.error !== null || state.ended;
  if (pauseButton.hidden !== gone) {
    pauseButton.hidden = gone;
    layout();
  }
  const name = state.paused ? "Resume" : "Pause";
  pauseButton.querySelector(".long").textContent = name;
  pauseButton.querySelector(".short").textContent = state.paused ? "\u25B6" : "\u275A\u275A";
  pauseButton.setAttribute("aria-label", name);
  pauseButton.setAttribute("aria-pressed", state.paused ? "true" : "false");
  pauseButton.title = name + (device.touch ? "" : " (P)");
}

// A button clicked with the mouse hands the keys back to the game.
export function backToGame(e) {
  if (e.detail > 0) canvas.focus({ preventScroll: true });
}

pauseButton.addEventListener("click", (e) => {
  e.stopPropagation();
  backToGame(e);
  setPaused(!state.paused);
});
window.addEventListener("blur", () => setPaused(true));
document.addEventListener("visibilitychange", () => {
  if (document.hidden) setPaused(true);
});
