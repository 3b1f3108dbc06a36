// The running game and the page's calls on it: the keys it presses for the
// player (touch, the Esc button), the arrows a finger holds, and the pause.
// game.js starts and ends it; the modules below game.js reach it here.
import { pads, state } from "./state.js";
import { KEY } from "./facts.js";

let game = null; // the running instance

// Set by game.js when a game starts (its instance) and ends (null).
export function setGame(instance) {
  game = instance;
}

export const hasGame = () => game !== null;

// A key the page presses for the player (touch, the Esc button).
export function key(code, down) {
  if (game && state.running) game._BrickfallKey(code, down ? 1 : 0);
}

export function setGamePaused(on) {
  if (game) game._BrickfallSetPaused(on ? 1 : 0);
}

// The arrows a finger holds on the steering halves (touch.js).
const held = {};

export function setHeld(side, down) {
  if (!!held[side] === down) return;
  held[side] = down;
  pads[side].classList.toggle("held", down);
  key(side === "left" ? KEY.LEFT : KEY.RIGHT, down);
}

export function releaseAll() {
  setHeld("left", false);
  setHeld("right", false);
}
