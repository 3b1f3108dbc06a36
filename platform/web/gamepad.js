// The page's controllers. The Gamepad API has no events for buttons, so the
// pads are read on each display refresh, in the same task as the game's
// frame (readPads, the game's onRefresh), and each one's state goes to the
// game (BrickfallPad in main.cpp) whenever it changes; the game takes a
// button newly held as a press, exactly as the desktop does. A browser
// shows no pad to a page until one of its buttons is pressed there.
//
// For the page: attachPads(instance) hands over each game started;
// connectedPadName() names the first controller plugged in, null for none;
// window.brickfallPadName() names the first controller ever seen (null
// until then); a "brickfall-pad" event on window, whose detail has the
// pad's id, name and whether it is connected, tells when a controller is
// first seen and when it is pulled out.
import { PAD, MAX_PADS } from "./facts.js";
import { state } from "./state.js";
import { setPaused } from "./pause.js";
import { UNNAMED_PAD } from "./help.js";

// The "standard" mapping knows every button by position; any other pad
// gives only its first two buttons (nearly always the main ones) and its
// first axis. The Gamepad API has no hats: a pad it cannot map shows its
// D-pad as axes of no fixed number, which are left alone.
const STANDARD_BUTTONS = [[0, PAD.SOUTH], [1, PAD.EAST], [8, PAD.BACK], [9, PAD.START], [14, PAD.DPAD_LEFT],
                          [15, PAD.DPAD_RIGHT]];
const PLAIN_BUTTONS = [[0, PAD.SOUTH], [1, PAD.EAST]];

let padGame = null;
const padsSent = [];
const padsHeld = [];      // parts held at the last reading
const padsSwallowed = []; // parts pressed to end a pause, kept from the game until let go
const padsPlugged = [];   // each place's pad, while it is there
let firstPadName = null;

function resetSent() {
  for (let i = 0; i < MAX_PADS; i++) {
    padsSent[i] = "0,0";
    padsSwallowed[i] = 0;
  }
}
resetSent();

// The id without what the browser adds to it: Chromium's "(STANDARD
// GAMEPAD Vendor: 045e Product: 028e)" at the end, Firefox's "045e-028e-"
// in front.
// A pad that has no other name is "a controller".
export function padNameOf(id) {
  const name = String(id || "").replace(/\s*\([^()]*\)\s*$/, "")
                 .replace(/^[0-9a-f]{1,4}-[0-9a-f]{1,4}-/i, "").trim();
  return /[a-z]{2}/i.test(name) ? name : UNNAMED_PAD;
}

function tell(pad, connected) {
  window.dispatchEvent(new CustomEvent("brickfall-pad",
    { detail: { id: pad.id, name: padNameOf(pad.id), index: pad.index, connected } }));
}

// A pad newly in its place is told, and the one it replaced as gone.
function announce(pad, i) {
  if (padsPlugged[i] === pad.id) return;
  const gone = padsPlugged[i];
  padsPlugged[i] = pad.id;
  if (gone) tell({ id: gone, index: i }, false);
  if (firstPadName === null) firstPadName = padNameOf(pad.id);
  tell(pad, true);
}

export function connectedPadName() {
  const id = padsPlugged.find((p) => p);
  return id ? padNameOf(id) : null;
}

function buttonHeld(pad, i) {
  const b = pad.buttons[i];
  return !!b && (b.pressed || b.value > 0.5);
}

function partsOf(pad) {
  let parts = 0;
  for (const [button, part] of pad.mapping === "standard" ? STANDARD_BUTTONS : PLAIN_BUTTONS)
    if (buttonHeld(pad, button)) parts |= part;
  return parts;
}

export function readPads() {
  const all = navigator.getGamepads ? navigator.getGamepads() : [];
  let resume = false;
  for (let i = 0; i < MAX_PADS; i++) {
    const pad = all && all[i];
    let parts = 0, stick = 0;
    if (pad && pad.connected) {
      announce(pad, i);
      parts = partsOf(pad);
      const x = pad.axes.length > 0 ? Number(pad.axes[0]) || 0 : 0;
      stick = Math.max(-32768, Math.min(32767, Math.round(x * 32767)));
    } else if (padsPlugged[i]) {
      const gone = padsPlugged[i];
      padsPlugged[i] = null;
      tell({ id: gone, index: i }, false);
    }
    // A button that ends a pause does only that: the game never sees it
    // pressed, and gets it only once it has been let go.
    const newly = parts & ~(padsHeld[i] || 0);
    padsHeld[i] = parts;
    if (state.paused && newly) {
      padsSwallowed[i] |= newly;
      resume = true;
    }
    padsSwallowed[i] &= parts;
    // A pad gone lets go of everything it held.
    const now = (parts & ~padsSwallowed[i]) + "," + stick;
    if (now === padsSent[i] || padGame === null || !state.running) continue;
    const values = now.split(",");
    padGame._BrickfallPad(i, Number(values[0]), Number(values[1]));
    padsSent[i] = now;
  }
  if (resume) setPaused(false);
}

export function attachPads(instance) {
  padGame = instance;
  resetSent(); // a new game starts with nothing held
}

window.brickfallPadName = () => firstPadName;
