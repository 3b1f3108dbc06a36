// The page's start: the tab keeps its title, a browser without WebAssembly
// is told so, and otherwise the layout is made and the game started. The
// other modules each do one job and start nothing themselves but their
// listeners.
import { againButton, state, showEnded } from "./state.js";
import { setPadName, updateHelp } from "./help.js";
import { layout } from "./layout.js";
import { load } from "./loader.js";
import { start } from "./game.js";
import { updateStatus } from "./status.js";

// The game's window caption would replace the tab's title: the page keeps
// its own.
const titleProperty = Object.getOwnPropertyDescriptor(Document.prototype, "title");
if (titleProperty && titleProperty.configurable !== false) {
  Object.defineProperty(document, "title", {
    configurable: true,
    get: () => titleProperty.get.call(document),
    set: () => {},
  });
}

// Sent by gamepad.js when a controller is connected or let go.
window.addEventListener("brickfall-pad", (e) => {
  const d = e.detail || {};
  setPadName(d.connected === false ? null
    : String(d.id || "a game controller").replace(/\s*\(.*$/, "") || "a game controller");
  updateHelp();
  layout();
});

if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
  againButton.hidden = true;
  showEnded("Brickfall needs WebAssembly, which this browser does not offer or has turned off.", "");
  updateStatus();
} else {
  layout();
  load(false);
  updateHelp();
  updateStatus();
  start();
}
