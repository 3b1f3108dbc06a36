// The node programs (the autopilot, the frame grabber) read the process's
// environment, SDL_VIDEODRIVER=dummy first of all, as they do natively.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  for (var name in process.env) ENV[name] = process.env[name];
});
