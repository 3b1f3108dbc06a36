// Touch: a finger held on a steering half holds its arrow, a tap on the
// picture presses Enter, and the Esc button presses Escape; the same keys
// as the keyboard's, so the rules stay the same.
import { stage, canvas, smooth, picture, escapeButton, pads, state, device } from "./state.js";
import { KEY } from "./facts.js";
import { interact, updateStatus } from "./status.js";
import { layout } from "./layout.js";
import { setPaused, updatePauseButton, backToGame } from "./pause.js";
import { key, setHeld, releaseAll } from "./instance.js";
import { restartIfEnded } from "./game.js";
import { forgetResumeClick } from "./mouse.js";

function showTouchControls() {
  if (device.touch) return;
  device.touch = true;
  updatePauseButton();
  layout();
  updateStatus();
}

function padOf(touch) {
  const el = document.elementFromPoint(touch.clientX, touch.clientY);
  if (el === pads.left) return "left";
  if (el === pads.right) return "right";
  return null;
}

const isPicture = (el) => el === canvas || el === smooth || el === picture;

function onPicture(touch) {
  return isPicture(document.elementFromPoint(touch.clientX, touch.clientY));
}

function steer(e) {
  const want = { left: false, right: false };
  for (const t of e.touches) {
    const side = padOf(t);
    if (side) want[side] = true;
  }
  setHeld("left", want.left && !state.paused);
  setHeld("right", want.right && !state.paused);
}

const inGameArea = (e) => isPicture(e.target) || e.target === pads.left || e.target === pads.right;

let tapStart = null;
stage.addEventListener("touchstart", (e) => {
  showTouchControls();
  interact();
  if (!inGameArea(e)) return;
  e.preventDefault();
  if (state.paused && onPicture(e.changedTouches[0])) {
    setPaused(false);
    return;
  }
  forgetResumeClick();
  if (restartIfEnded()) return;
  steer(e);
  const t = e.changedTouches[0];
  if (onPicture(t)) tapStart = { x: t.clientX, y: t.clientY, id: t.identifier };
}, { passive: false });

stage.addEventListener("touchmove", (e) => {
  if (inGameArea(e)) e.preventDefault();
  steer(e);
}, { passive: false });

stage.addEventListener("touchend", (e) => {
  steer(e);
  for (const t of e.changedTouches) {
    if (tapStart && t.identifier === tapStart.id) {
      if (Math.abs(t.clientX - tapStart.x) < 30 && Math.abs(t.clientY - tapStart.y) < 30) {
        key(KEY.RETURN, true);
        key(KEY.RETURN, false);
      }
      tapStart = null;
    }
  }
});
stage.addEventListener("touchcancel", (e) => {
  tapStart = null;
  steer(e);
});

escapeButton.addEventListener("click", (e) => {
  e.stopPropagation();
  backToGame(e);
  if (state.paused) setPaused(false);
  key(KEY.ESCAPE, true);
  key(KEY.ESCAPE, false);
});

window.addEventListener("blur", releaseAll);
