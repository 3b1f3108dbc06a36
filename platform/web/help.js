// The help beside the picture: the keys on a desktop, tapping and steering
// on a touch screen, a controller's buttons once one is seen.
import { help, device } from "./state.js";

let padName = null; // the game controller seen, if any
// The name of a pad that has no other (gamepad.js).
export const UNNAMED_PAD = "a controller";

function item(keys, text) {
  const li = document.createElement("li");
  for (const k of keys) {
    const kbd = document.createElement("kbd");
    kbd.textContent = k;
    li.append(kbd, " ");
  }
  li.append(text);
  help.append(li);
}

export const portrait = () => window.innerHeight > window.innerWidth;
// A touch screen 600 CSS pixels or more across its narrow side.
const tablet = () => Math.min(screen.width, screen.height) >= 600;

export function updateHelp() {
  help.textContent = "";
  if (padName) {
    item([], padName === UNNAMED_PAD ? "A controller is plugged in." : "Controller: " + padName + ".");
    item(["D-pad", "stick"], "steer");
    item(["A", "Start"], "start and serve");
    item(["B", "Back"], "menu");
  } else if (device.touch) {
    item([], "Tap the picture to start and serve.");
    item([], "Hold \u25C0 or \u25B6 to steer.");
    item([], "Esc goes back to the menu.");
    if (portrait()) item([], "Turn your " + (tablet() ? "tablet" : "phone") + " sideways for a bigger picture.");
  } else {
    item(["\u2190", "\u2192"], "steer");
    item(["Enter"], "start and serve");
    item(["Esc"], "menu");
    item(["P"], "pause");
    item(["F11"], "full screen");
  }
}

// Told by gamepad.js when a controller is connected or let go.
export function setPadName(name) {
  padName = name;
}
