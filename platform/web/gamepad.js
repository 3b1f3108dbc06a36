// The page's controllers. The Gamepad API has no events for buttons, so the
// pads are read once a display refresh and each one's state goes to the
// game (BrickfallPad in main.cpp) whenever it changes; the game takes a
// button newly held as a press, exactly as the desktop does. A browser
// shows no pad to a page until one of its buttons is pressed there.
//
// For the page: attachPads(instance) hands over each game started;
// window.brickfallPadName() names the first controller seen (null until
// then); a "brickfall-pad" event on window, whose detail has the pad's id
// and name, tells when a controller is first seen.
import { PAD, MAX_PADS } from "./facts.js";
import { state } from "./state.js";

// The "standard" mapping knows every button by position; any other pad
// gives only its first two buttons (nearly always the main ones) and its
// first axis. The Gamepad API has no hats: a pad it cannot map shows its
// D-pad as axes of no fixed number, which are left alone.
const STANDARD_BUTTONS = [[0, PAD.SOUTH], [1, PAD.EAST], [8, PAD.BACK], [9, PAD.START], [14, PAD.DPAD_LEFT],
                          [15, PAD.DPAD_RIGHT]];
const PLAIN_BUTTONS = [[0, PAD.SOUTH], [1, PAD.EAST]];

let padGame = null;
const padsSent = [];
const padsSeen = {};
let firstPadName = null;

function resetSent() {
  for (let i = 0; i < MAX_PADS; i++) padsSent[i] = "0,0";
}
resetSent();

// The id without what the browser adds to it: Chromium's "(STANDARD
// GAMEPAD Vendor: 045e Product: 028e)", Firefox's "045e-028e-" in front.
function nameOf(id) {
  const name = id.replace(/\s*\((?:[^()]*\s)?Vendor: [0-9a-f]+ Product: [0-9a-f]+\)\s*$/i, "")
                 .replace(/^[0-9a-f]{1,4}-[0-9a-f]{1,4}-/i, "").trim();
  return name || id;
}

function announce(pad) {
  if (padsSeen[pad.id]) return;
  padsSeen[pad.id] = true;
  const name = nameOf(pad.id);
  if (firstPadName === null) firstPadName = name;
  window.dispatchEvent(new CustomEvent("brickfall-pad", { detail: { id: pad.id, name, index: pad.index } }));
}

function buttonHeld(pad, i) {
  const b = pad.buttons[i];
  return !!b && (b.pressed || b.value > 0.5);
}

function padStateOf(pad) {
  let parts = 0;
  for (const [button, part] of pad.mapping === "standard" ? STANDARD_BUTTONS : PLAIN_BUTTONS)
    if (buttonHeld(pad, button)) parts |= part;
  const x = pad.axes.length > 0 ? Number(pad.axes[0]) || 0 : 0;
  const stick = Math.max(-32768, Math.min(32767, Math.round(x * 32767)));
  return parts + "," + stick;
}

function pollPads() {
  window.requestAnimationFrame(pollPads);
  const all = navigator.getGamepads ? navigator.getGamepads() : [];
  for (let i = 0; i < MAX_PADS; i++) {
    const pad = all && all[i];
    let now = "0,0";
    if (pad && pad.connected) {
      announce(pad);
      now = padStateOf(pad);
    }
    // A pad gone lets go of everything it held.
    if (now === padsSent[i] || padGame === null || !state.running) continue;
    const values = now.split(",");
    padGame._BrickfallPad(i, Number(values[0]), Number(values[1]));
    padsSent[i] = now;
  }
}

export function attachPads(instance) {
  padGame = instance;
  resetSent(); // a new game starts with nothing held
}

window.brickfallPadName = () => firstPadName;
window.requestAnimationFrame(pollPads);
