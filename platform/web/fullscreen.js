// Full screen: the button, F11 (keys.js) or a double click on the picture.
import { stage, picture, fullscreenButton } from "./state.js";
import { layout } from "./layout.js";
import { backToGame } from "./pause.js";

export function toggleFullscreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(() => {});
  } else if (stage.requestFullscreen) {
    stage.requestFullscreen({ navigationUI: "hide" }).catch(() => {});
  }
}

fullscreenButton.addEventListener("click", (e) => {
  e.stopPropagation();
  backToGame(e);
  toggleFullscreen();
});
picture.addEventListener("dblclick", toggleFullscreen);
document.addEventListener("fullscreenchange", layout);
