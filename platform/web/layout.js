// Where the picture, the panels and the steering halves go. The picture
// takes the largest 16:10 box the window holds beside the panels (below
// it, or in columns at its sides, whichever leaves it larger). A game
// pixel is a whole number of device pixels where that fills most of the
// box; between whole scales it is drawn at the next whole scale and
// smoothed down, so every column is as wide as the next but for one device
// pixel.
import { stage, picture, canvas, smooth, panelA, panelB, statusLine, help, escapeButton, pads, state,
         device } from "./state.js";
import { updateHelp } from "./help.js";
import { pausedText } from "./status.js";

const view = { mode: "whole", prescale: 1 };

function place(el, x, y, w, h) {
  el.style.left = x + "px";
  el.style.top = y + "px";
  el.style.width = Math.max(0, w) + "px";
  el.style.height = Math.max(0, h) + "px";
}

function fitPicture(ax, ay, aw, ah) {
  const ratio = window.devicePixelRatio || 1;
  const s = Math.max(0.01, Math.min(aw * ratio / 640, ah * ratio / 400));
  const k = Math.floor(s);
  let dw, dh;
  if (k >= 1 && (k / s >= 0.9 || s >= 5)) {
    view.mode = "whole";
    view.prescale = k;
    dw = 640 * k;
    dh = 400 * k;
  } else {
    view.mode = "smooth";
    view.prescale = Math.max(1, Math.ceil(s));
    // A multiple of 8 keeps 16:10 exact.
    dw = Math.max(8, Math.floor(640 * s / 8) * 8);
    dh = dw * 5 / 8;
  }
  // In device pixels, so the edges fall on whole ones.
  const dx = Math.round(ax * ratio) + Math.floor((Math.round(aw * ratio) - dw) / 2);
  const dy = Math.round(ay * ratio) + Math.floor((Math.round(ah * ratio) - dh) / 2);
  place(picture, dx / ratio, dy / ratio, dw / ratio, dh / ratio);
  // SDL sizes its canvas when the game starts; the page's box wins.
  canvas.style.width = canvas.style.height = "100%";
  const twoSteps = view.mode === "smooth" && view.prescale > 1;
  picture.classList.toggle("smooth", twoSteps);
  smooth.hidden = !twoSteps;
  canvas.style.imageRendering = view.mode === "smooth" && view.prescale === 1 ? "auto" : "";
  if (twoSteps && smooth.width !== 640 * view.prescale) {
    smooth.width = 640 * view.prescale;
    smooth.height = 400 * view.prescale;
  }
  copyPicture();
  state.layout = { mode: view.mode, prescale: view.prescale, ratio, x: dx / ratio, y: dy / ratio,
                   width: dw / ratio, height: dh / ratio, deviceWidth: dw, deviceHeight: dh };
  return { w: dw / ratio, h: dh / ratio, y: dy / ratio };
}

const picSize = (aw, ah) => Math.max(0, Math.min(aw / 640, ah / 400));

export function layout() {
  const w = window.innerWidth, h = window.innerHeight;
  const touch = device.touch;
  // A small window: the buttons' short labels.
  const compact = w < 560 || h < 240;
  stage.classList.toggle("compact", compact);
  stage.classList.toggle("touch", touch);
  pads.left.hidden = pads.right.hidden = escapeButton.hidden = !touch;
  updateHelp();
  // Panels below: measure how tall they are at the window's width.
  panelA.classList.remove("column");
  panelB.classList.remove("column");
  help.hidden = statusLine.hidden = false;
  // Room for the longest status line, so the picture keeps its size as
  // the line comes and goes.
  const shownStatus = statusLine.textContent;
  statusLine.textContent = pausedText();
  place(panelB, 0, 0, 0, 0);
  panelB.style.width = "auto";
  panelB.style.height = "auto";
  place(panelA, 0, 0, w, 0);
  panelA.style.height = "auto";
  const bw = Math.ceil(panelB.getBoundingClientRect().width);
  place(panelA, 0, 0, Math.max(0, w - bw), 0);
  panelA.style.height = "auto";
  const barHeight = () =>
    Math.ceil(Math.max(panelA.getBoundingClientRect().height, panelB.getBoundingClientRect().height));
  let below = barHeight();
  if (below > h * 0.3) { // a tiny window: only the buttons
    help.hidden = statusLine.hidden = true;
    below = barHeight();
  }
  const column = touch ? Math.max(96, Math.floor((w - h * 1.6) / 2)) : compact ? 48 : 170;
  const sides = touch ? w > h : picSize(w - 2 * column, h) > picSize(w, h - below) + 0.02;
  if (sides) {
    panelA.classList.add("column");
    panelB.classList.add("column");
    fitPicture(column, 0, w - 2 * column, h);
    place(panelA, 0, 0, column, h);
    place(panelB, w - column, 0, column, h);
    panelA.style.height = panelB.style.height = "auto";
    // The steering halves alike, below the taller of the two panels.
    const top = Math.ceil(Math.max(panelA.getBoundingClientRect().height, panelB.getBoundingClientRect().height));
    if (touch) {
      place(pads.left, 0, top, column, h - top);
      place(pads.right, w - column, top, column, h - top);
    }
  } else {
    const room = touch ? h - Math.max(below + 160, h * 0.3) : h - below;
    const size = picSize(w, room);
    // Touch: the picture at the top, the panels under it, and the
    // steering halves filling the rest. Keys: picture and panels centred.
    const top = touch ? 0 : Math.max(0, Math.floor((h - below - 400 * size) / 2));
    const f = fitPicture(0, top, w, Math.ceil(400 * size));
    const py = Math.ceil(f.y + f.h);
    place(panelA, 0, py, Math.max(0, w - bw), below);
    panelB.style.width = "auto";
    place(panelB, w - bw, py, bw, below);
    if (touch) {
      const padTop = py + below;
      place(pads.left, 0, padTop, w / 2, h - padTop);
      place(pads.right, w / 2, padTop, w / 2, h - padTop);
    }
  }
  statusLine.textContent = shownStatus;
}

// The smoothed picture follows every frame the game draws.
let smoothContext = null;
export function copyPicture() {
  // SDL empties the canvas when a game that could not start shuts down.
  if (view.mode !== "smooth" || view.prescale === 1 || !canvas.width || !canvas.height) return;
  if (!smoothContext) smoothContext = smooth.getContext("2d");
  smoothContext.imageSmoothingEnabled = false;
  smoothContext.drawImage(canvas, 0, 0, smooth.width, smooth.height);
}

window.addEventListener("resize", layout);
