// A static host on 127.0.0.1 that the page checks can stop, start again on
// the same port (the same origin, so the same service worker), and make
// misbehave: answer 500 for a file, hold a file's answer until let go, or
// pack every answer with gzip, the .gz copies too (Content-Encoding: gzip
// over bytes that are already gzip). Each answer says Cache-Control:
// no-cache, so the browser asks again each time and a check sees the
// host's files as they are now.
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import zlib from "node:zlib";

const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".wasm": "application/wasm",
  ".png": "image/png", ".webmanifest": "application/manifest+json", ".gz": "application/gzip",
};

// host.fail: path (from the root, e.g. "/site/brickfall.wasm") -> status;
// host.hold: paths whose answers wait for host.release(); host.gzipAll.
export async function startHost(rootDir) {
  const root = path.resolve(rootDir);
  const sockets = new Set();
  const held = [];
  const host = { fail: new Map(), hold: new Set(), gzipAll: false, requests: [], server: null, port: 0 };

  const answer = (request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://host").pathname);
    host.requests.push(name);
    if (host.hold.has(name)) {
      held.push(() => answer(request, response));
      return;
    }
    if (host.fail.has(name)) {
      response.writeHead(host.fail.get(name), { "Content-Type": "text/plain", "Cache-Control": "no-cache" });
      response.end("failed on purpose");
      return;
    }
    let file = path.join(root, path.normalize(name));
    if (name.endsWith("/")) file = path.join(file, "index.html");
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404, { "Content-Type": "text/plain", "Cache-Control": "no-cache" });
      response.end("not found");
      return;
    }
    let body = fs.readFileSync(file);
    const headers = { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
                      "Cache-Control": "no-cache" };
    if (host.gzipAll && /gzip/.test(request.headers["accept-encoding"] || "")) {
      body = zlib.gzipSync(body);
      headers["Content-Encoding"] = "gzip";
    }
    response.writeHead(200, headers);
    response.end(body);
  };

  host.start = () => new Promise((resolve) => {
    host.server = http.createServer(answer);
    host.server.on("connection", (s) => {
      sockets.add(s);
      s.on("close", () => sockets.delete(s));
    });
    host.server.listen(host.port, "127.0.0.1", () => {
      host.port = host.server.address().port;
      host.origin = `http://127.0.0.1:${host.port}`;
      resolve(host);
    });
  });
  // The process's server gone: connections cut, nothing listening.
  host.stop = () => new Promise((resolve) => {
    for (const s of sockets) s.destroy();
    host.server.close(() => resolve());
  });
  host.release = () => {
    host.hold.clear();
    for (const go of held.splice(0)) go();
  };
  return host.start();
}
