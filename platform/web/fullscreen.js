// Full screen: the button, F11 (keys.js) or a double click on the picture.
import { stage, picture, fullscreenButton, device } from "./state.js";
import { layout } from "./layout.js";
import { backToGame } from "./pause.js";

export function toggleFullscreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(() => {});
  } else if (stage.requestFullscreen) {
    // Sideways, where the browser lets a full-screen page choose.
    stage.requestFullscreen({ navigationUI: "hide" }).then(() => {
      if (device.touch && screen.orientation && screen.orientation.lock)
        return screen.orientation.lock("landscape");
    }).catch(() => {});
  }
}

fullscreenButton.addEventListener("click", (e) => {
  e.stopPropagation();
  backToGame(e);
  toggleFullscreen();
});
picture.addEventListener("dblclick", toggleFullscreen);
document.addEventListener("fullscreenchange", layout);
