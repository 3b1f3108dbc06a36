// A static host for the web report, as a host that serves the site's
// compressed copies would: FILE.br or FILE.gz in place of FILE when the
// browser accepts that encoding, with keep-alive. Serves DIR on 127.0.0.1
// and prints "port N" once it listens:
//   node web_serve.mjs DIR
import fs from "node:fs";
import http from "node:http";
import path from "node:path";

const root = path.resolve(process.argv[2] || ".");
const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".wasm": "application/wasm",
  ".png": "image/png", ".webmanifest": "application/manifest+json",
};

function send(response, status, headers, file) {
  response.writeHead(status, headers);
  if (file) fs.createReadStream(file).pipe(response);
  else response.end();
}

http.createServer((request, response) => {
  let name = decodeURIComponent(new URL(request.url, "http://host").pathname);
  if (name.endsWith("/")) name += "index.html";
  const file = path.join(root, path.normalize(name));
  if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile())
    return send(response, 404, { "Content-Type": "text/plain" });
  const headers = { "Content-Type": types[path.extname(file)] || "application/octet-stream", "Vary": "Accept-Encoding" };
  const accepts = request.headers["accept-encoding"] || "";
  for (const [encoding, ending] of [["br", ".br"], ["gzip", ".gz"]]) {
    if (accepts.includes(encoding) && fs.existsSync(file + ending))
      return send(response, 200, { ...headers, "Content-Encoding": encoding }, file + ending);
  }
  send(response, 200, headers, file);
}).listen(0, "127.0.0.1", function () {
  console.log("port " + this.address().port);
});
