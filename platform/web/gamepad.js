"use strict";
// The page's controllers. The Gamepad API has no events for buttons, so the
// pads are read once a display refresh and each one's state goes to the
// game (BrickfallPad in main.cpp) whenever it changes; the game takes a
// button newly held as a press, exactly as the desktop does. A browser
// shows no pad to a page until one of its buttons is pressed there.
//
// For the page: window.brickfallPadAttach(instance) hands over each game
// started; window.brickfallPadName() names the first controller seen (null
// until then); a "brickfall-pad" event on window, whose detail has the
// pad's id and name, tells when a controller is first seen.
(function () {
  // The game's parts (PadPart in src/app/input.h).
  var DPAD_LEFT = 1, DPAD_RIGHT = 2, SOUTH = 4, EAST = 8, START = 16, BACK = 32;
  var MAX_PADS = 4;
  // The "standard" mapping knows every button by position; any other pad
  // gives only its first two buttons (nearly always the main ones) and its
  // first axis. The Gamepad API has no hats: a pad it cannot map shows its
  // D-pad as axes of no fixed number, which are left alone.
  var STANDARD = [[0, SOUTH], [1, EAST], [8, BACK], [9, START], [14, DPAD_LEFT], [15, DPAD_RIGHT]];
  var PLAIN = [[0, SOUTH], [1, EAST]];

  var game = null;
  var sent = [];
  var seen = {};
  var firstName = null;

  function resetSent() {
    for (var i = 0; i < MAX_PADS; i++) sent[i] = "0,0";
  }
  resetSent();

  // The id without what the browser adds to it: Chromium's "(STANDARD
  // GAMEPAD Vendor: 045e Product: 028e)", Firefox's "045e-028e-" in front.
  function nameOf(id) {
    var name = id.replace(/\s*\((?:[^()]*\s)?Vendor: [0-9a-f]+ Product: [0-9a-f]+\)\s*$/i, "")
                 .replace(/^[0-9a-f]{1,4}-[0-9a-f]{1,4}-/i, "").trim();
    return name || id;
  }

  function announce(pad) {
    if (seen[pad.id]) return;
    seen[pad.id] = true;
    var name = nameOf(pad.id);
    if (firstName === null) firstName = name;
    window.dispatchEvent(new CustomEvent("brickfall-pad", { detail: { id: pad.id, name: name, index: pad.index } }));
  }

  function held(pad, i) {
    var b = pad.buttons[i];
    return !!b && (b.pressed || b.value > 0.5);
  }

  function stateOf(pad) {
    var parts = 0;
    var map = pad.mapping === "standard" ? STANDARD : PLAIN;
    for (var k = 0; k < map.length; k++)
      if (held(pad, map[k][0])) parts |= map[k][1];
    var x = pad.axes.length > 0 ? Number(pad.axes[0]) || 0 : 0;
    var stick = Math.max(-32768, Math.min(32767, Math.round(x * 32767)));
    return parts + "," + stick;
  }

  function running() {
    return game !== null && !(window.brickfall && window.brickfall.running === false);
  }

  function poll() {
    window.requestAnimationFrame(poll);
    var pads = navigator.getGamepads ? navigator.getGamepads() : [];
    for (var i = 0; i < MAX_PADS; i++) {
      var pad = pads && pads[i];
      var now = "0,0";
      if (pad && pad.connected) {
        announce(pad);
        now = stateOf(pad);
      }
      // A pad gone lets go of everything it held.
      if (now === sent[i] || !running()) continue;
      var values = now.split(",");
      game._BrickfallPad(i, Number(values[0]), Number(values[1]));
      sent[i] = now;
    }
  }

  window.brickfallPadAttach = function (instance) {
    game = instance;
    resetSent(); // a new game starts with nothing held
  };
  window.brickfallPadName = function () { return firstName; };
  window.requestAnimationFrame(poll);
})();
