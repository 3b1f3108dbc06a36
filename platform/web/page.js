// The page's start: the tab keeps its title, a page opened as a file or in
// a browser without WebAssembly says so, and otherwise the layout is made
// and the game started. The
// other modules each do one job and start nothing themselves but their
// listeners.
import { againButton, endedText, pauseButton, showEnded } from "./state.js";
import { setPadName, updateHelp } from "./help.js";
import { layout } from "./layout.js";
import { LoadError, load, sentence } from "./loader.js";
import { start } from "./game.js";
import { updateStatus } from "./status.js";
import { connectedPadName, padNameOf } from "./gamepad.js";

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

// Sent by gamepad.js when a controller is plugged in or pulled out: the
// help names the one there, or forgets it.
window.addEventListener("brickfall-pad", (e) => {
  const d = e.detail || {};
  setPadName(d.connected === false ? connectedPadName() : d.name || padNameOf(d.id));
  updateHelp();
  layout();
});

if (location.protocol === "file:") {
  // Opened from the disk: the README's one line that serves it.
  againButton.hidden = true;
  showEnded(sentence(new LoadError("file")), "");
  const how = document.createElement("code");
  how.textContent = "python3 -m http.server --bind 127.0.0.1 -d build-web/site";
  const then = document.createElement("p");
  then.textContent = "and open http://127.0.0.1:8000/ instead.";
  endedText.after(how, then);
  pauseButton.hidden = true;
  layout();
  updateStatus();
} else if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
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
