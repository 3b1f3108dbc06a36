// Fetches the game's files: the script beside the module and the images,
// all at once, taking the answers the page's head asked for already; a
// retry asks again for them all, past the HTTP cache (the worker answers
// from its own where it can). Every file is checked against this build's
// digest of it (index.html) before it is used. A failure is a LoadError,
// which sentence() puts in words for the player.
import { state } from "./state.js";

export const IMAGES = window.brickfallImages;
const DIGESTS = window.brickfallBuild.files;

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
    case "mixed": return "Brickfall's files changed on the server while they were loading: a new version " +
                         "is there. Reload the page to play it.";
    case "file": return "Brickfall must be served over http: a browser does not let a page opened as a file " +
                        "load the game. From the folder that holds build-web, serve it with";
  }
  return "Brickfall could not start.";
}

let retries = 0;

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, "0")).join("");
}

// Where a server has moved on to another build, its index.html names
// another: a file whose bytes are not this build's is then the new
// build's ("mixed"), else it is damaged.
function notThisBuild(file) {
  return fetch("index.html?server", { cache: "no-store" }).then((r) => r.text()).then((page) => {
    const m = /\/\*build\*\/\{"id":"([0-9a-f]+)"/.exec(page);
    return new LoadError(m && m[1] !== state.build ? "mixed" : "damaged", file);
  }, () => new LoadError("damaged", file));
}

// The bytes, if they are this build's file: a browser without the digest
// (a page not served from localhost or over https) takes them unchecked.
function verified(file, bytes) {
  const want = DIGESTS[file];
  if (!want || !window.crypto || !crypto.subtle) return Promise.resolve(bytes);
  return crypto.subtle.digest("SHA-256", bytes).then((sum) => {
    if (hex(sum).slice(0, want.length) === want) return bytes;
    return notThisBuild(file).then((e) => { throw e; });
  });
}

function fetchChecked(url, fresh) {
  const asked = !fresh && window.brickfallAsked[url];
  delete window.brickfallAsked[url];
  return (asked || fetch(url, { cache: fresh ? "reload" : "default" })).then((r) => {
    if (r.status === 404) throw new LoadError("missing", url);
    // The worker's answer for a file whose bytes on the server are not its
    // build's.
    if (r.headers.get("X-Brickfall-Other-Build")) throw new LoadError("mixed", url);
    if (!r.ok) throw new LoadError("server", url, r.status);
    const build = r.headers.get("X-Brickfall-Build");
    if (build && state.builds.indexOf(build) < 0) state.builds.push(build);
    return r;
  }, () => { throw new LoadError("network", url); });
}

function fetchBytes(url, fresh) {
  return fetchChecked(url, fresh).then((r) => r.arrayBuffer()).then((bytes) => verified(url, bytes));
}

// A host may pack the module's gzip copy again, which the browser then
// unpacks once: what arrives is still gzip (1f 8b), not wasm.
function unpacked(bytes) {
  const head = new Uint8Array(bytes, 0, Math.min(2, bytes.byteLength));
  if (head[0] !== 0x1f || head[1] !== 0x8b || typeof DecompressionStream !== "function") return bytes;
  return new Response(new Blob([bytes]).stream().pipeThrough(new DecompressionStream("gzip"))).arrayBuffer();
}

// Compiled as it arrives where the server names it wasm (the browser then
// also keeps the compiled code for the next visit), while a copy of its
// bytes is checked; from those bytes where it cannot be streamed.
function compileWasm(r) {
  const file = "brickfall.wasm";
  const damaged = () => { throw new LoadError("damaged", file); };
  const bytes = r.clone().arrayBuffer().then(unpacked).then((b) => verified(file, b), (e) => {
    throw e instanceof LoadError ? e : new LoadError("damaged", file);
  });
  const streamed = typeof WebAssembly.compileStreaming === "function" ?
    WebAssembly.compileStreaming(r).catch(() => null) : Promise.resolve(null);
  return Promise.all([streamed, bytes]).then(([module, checked]) =>
    module || WebAssembly.compile(checked).catch(damaged));
}

// Why the script did not load: gone, refused, another build's (the
// integrity check), or not loadable as a script.
function scriptFailure() {
  return fetch("brickfall.js", { cache: "reload" }).then((r) => {
    if (r.status === 404) return new LoadError("missing", "brickfall.js");
    if (!r.ok) return new LoadError("server", "brickfall.js", r.status);
    return r.arrayBuffer().then((bytes) => verified("brickfall.js", bytes))
      .then(() => new LoadError("unloadable", "brickfall.js"), (e) => e);
  }, () => new LoadError("network", "brickfall.js"));
}

// The head's script, which may have ended already; a retry's own.
function loadScript(fresh) {
  if (typeof Brickfall === "function") return Promise.resolve();
  return new Promise((resolve, reject) => {
    const loaded = () => {
      if (typeof Brickfall === "function") resolve();
      else reject(new LoadError("damaged", "brickfall.js"));
    };
    const failed = () => scriptFailure().then(reject);
    let s = fresh ? null : document.getElementById("brickfall-js");
    if (s && s.ended) return s.ended === "load" ? loaded() : failed();
    if (!s) {
      s = document.createElement("script");
      s.integrity = document.getElementById("brickfall-js").integrity;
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

// The names of the files not in yet, for the player who waits.
export const waitingFor = new Set();

function watched(file, promise) {
  waitingFor.add(file);
  const done = () => waitingFor.delete(file);
  promise.then(done, done);
  return promise;
}

export function load(fresh) {
  if (fresh) retries++;
  state.builds = [];
  waitingFor.clear();
  const wasm = watched("brickfall.wasm", fetchChecked("brickfall.wasm", fresh).then(compileWasm));
  const images = Promise.all(IMAGES.map((name) => watched("GFX/" + name, fetchBytes("GFX/" + name, fresh))));
  loading = Promise.all([wasm, images, watched("brickfall.js", loadScript(fresh))]).then((all) => {
    if (state.builds.length > 1) throw new LoadError("mixed");
    return all;
  });
  // Caught where it is used; not a stray rejection meanwhile.
  loading.catch(() => {});
}
