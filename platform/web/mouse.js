// The mouse: a click on the picture gives the game the keys, resumes a
// pause (that click is not also the game's), and after an end or a failure
// starts again; so does a click on the note over the picture.
import { canvas, smooth, picture, endedNote, againButton, state } from "./state.js";
import { setInteracted, updateStatus } from "./status.js";
import { setPaused } from "./pause.js";
import { restartIfEnded } from "./game.js";

let resumeClick = false;

// A finger's pause ends in touchstart (touch.js), which also keeps that tap
// from the game.
window.addEventListener("pointerdown", (e) => {
  setInteracted(true);
  if (e.pointerType !== "touch" && (e.target === canvas || e.target === smooth || e.target === picture)) {
    canvas.focus({ preventScroll: true });
    if (state.paused) {
      resumeClick = true;
      setPaused(false);
    }
  }
  updateStatus();
}, true);

export function forgetResumeClick() {
  resumeClick = false;
}

picture.addEventListener("click", () => {
  if (resumeClick) {
    resumeClick = false;
    return;
  }
  restartIfEnded();
});
endedNote.addEventListener("click", (e) => {
  if (e.target !== againButton) restartIfEnded();
});
