// The page's elements, and what its checks read (window.brickfall).
export const $ = (id) => document.getElementById(id);

export const stage = $("stage"), picture = $("picture"), canvas = $("canvas"), smooth = $("smooth");
export const panelA = $("panel-a"), panelB = $("panel-b"), statusLine = $("status"), help = $("help");
export const endedNote = $("ended"), endedText = $("ended-text"), againButton = $("again");
export const fullscreenButton = $("fullscreen"), escapeButton = $("escape"), pauseButton = $("pause");
export const pads = { left: $("left"), right: $("right") };
export const updateNote = $("update-note"), updateText = $("update-text"), updateButton = $("update");

// build: this page's build (its name in index.html); builds: those the
// worker's answers came from; inMenu: the game's last frame was its menu's;
// update: a new build is ready to take.
export const state = window.brickfall = {
  frames: 0, firstFrameMs: null, running: false, ready: false, ended: false, starts: 0,
  error: null, paused: false, builds: [], layout: null, build: window.brickfallBuild.id, inMenu: true,
  update: false,
};

// A touch screen: known from the pointer at first, or from the first touch.
export const device = { touch: !!(window.matchMedia && window.matchMedia("(pointer: coarse)").matches) };

// The note over the picture, shown only while no game runs.
export function showEnded(text, button) {
  endedText.textContent = text;
  againButton.textContent = button;
  endedNote.hidden = false;
}
