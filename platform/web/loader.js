// Fetches the game's files: the script beside the module and the images,
// all at once, taking the answers the page's head asked for already; a
// retry asks the server again, past every cache. A failure is a LoadError,
// which sentence() puts in words for the player.
import { state } from "./state.js";

export const IMAGES = window.brickfallImages;

export function LoadError(kind, file, detail) {
  this.kind = kind;
  this.file = file;
  this.detail = detail;
}

export function sentence(e) {
  if (!(e instanceof LoadError))
    return "Brickfall could not start because of an error in the page: " +
           String(e && e.message || e).replace(/[.\s]*$/, "") + ".";
  switch (e.kind) {
    case "missing": return "A file the game needs, " + e.file + ", is missing from the server.";
    case "server": return "The server could not send " + e.file + " (it answered with error " + e.detail + ").";
    case "network": return "Brickfall could not reach the server to fetch " + e.file + ". Check the connection.";
    case "damaged": return "The file " + e.file + " arrived damaged, so Brickfall cannot use it.";
    case "unloadable": return "The game's script, " + e.file + ", could not be loaded.";
    case "mixed": return "Brickfall's files changed on the server while they were loading.";
    case "file": return "Brickfall must be served over http: a browser does not let a page opened as a file " +
                        "load the game. From the folder that holds build-web, serve it with";
  }
  return "Brickfall could not start.";
}

let retries = 0;

function fetchChecked(url, fresh) {
  const asked = !fresh && window.brickfallAsked[url];
  delete window.brickfallAsked[url];
  return (asked || fetch(url, { cache: fresh ? "reload" : "default" })).then((r) => {
    if (r.status === 404) throw new LoadError("missing", url);
    if (!r.ok) throw new LoadError("server", url, r.status);
    const build = r.headers.get("X-Brickfall-Build");
    if (state.builds.indexOf(build) < 0) state.builds.push(build);
    return r;
  }, () => { throw new LoadError("network", url); });
}

function fetchBytes(url, fresh) {
  return fetchChecked(url, fresh).then((r) => r.arrayBuffer());
}

// Compiled as it arrives, where the server names it wasm: the browser then
// also keeps the compiled code for the next visit.
function compileWasm(r) {
  const damaged = () => { throw new LoadError("damaged", "brickfall.wasm"); };
  const whole = (response) => response.arrayBuffer().then((bytes) => WebAssembly.compile(bytes).catch(damaged),
                                                          damaged);
  if (typeof WebAssembly.compileStreaming !== "function") return whole(r);
  const copy = r.clone();
  return WebAssembly.compileStreaming(r).catch((e) => {
    if (e instanceof WebAssembly.CompileError) damaged();
    return whole(copy);
  });
}

// The head's script, which may have ended already; a retry's own.
function loadScript(fresh) {
  if (typeof Brickfall === "function") return Promise.resolve();
  return new Promise((resolve, reject) => {
    const loaded = () => {
      if (typeof Brickfall === "function") resolve();
      else reject(new LoadError("damaged", "brickfall.js"));
    };
    const failed = () => reject(new LoadError("unloadable", "brickfall.js"));
    let s = fresh ? null : document.getElementById("brickfall-js");
    if (s && s.ended) return s.ended === "load" ? loaded() : failed();
    if (!s) {
      s = document.createElement("script");
      s.src = "brickfall.js?retry=" + retries;
      document.body.appendChild(s);
    }
    s.addEventListener("load", loaded);
    s.addEventListener("error", failed);
  });
}

// The compiled module, the images' bytes (IMAGES' order) and the script,
// or the first failure.
export let loading = null;

export function load(fresh) {
  if (fresh) retries++;
  state.builds = [];
  const wasm = fetchChecked("brickfall.wasm", fresh).then(compileWasm);
  const images = Promise.all(IMAGES.map((name) => fetchBytes("GFX/" + name, fresh)));
  loading = Promise.all([wasm, images, loadScript(fresh)]).then((all) => {
    if (state.builds.length > 1) throw new LoadError("mixed");
    return all;
  });
  // Caught where it is used; not a stray rejection meanwhile.
  loading.catch(() => {});
}
