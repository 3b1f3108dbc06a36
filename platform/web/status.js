// The status line: paused and how to play on, or, on a desktop, that the
// game takes the keys once the picture is clicked or a key pressed.
import { canvas, endedNote, statusLine, state, device } from "./state.js";

let interacted = false;

export function pausedText() {
  return device.touch ? "Paused. Tap the picture to play on." : "Paused. Press a key or click the picture to play on.";
}

export function updateStatus() {
  let text = "";
  if (!endedNote.hidden) text = "";
  else if (state.waiting) text = state.waiting;
  else if (state.paused) text = pausedText();
  else if (!device.touch && (!interacted || !document.hasFocus())) text = "Click the picture or press a key to play.";
  statusLine.textContent = text;
}

// A key, a click or a touch: the game has the player's attention, and the
// canvas the keys unless a button has them.
export function interact() {
  interacted = true;
  if (document.activeElement === document.body || !document.activeElement) canvas.focus({ preventScroll: true });
  updateStatus();
}

export function setInteracted(on) {
  interacted = on;
}

window.addEventListener("focus", updateStatus);
window.addEventListener("blur", () => {
  interacted = false;
  updateStatus();
});
