// A release server on loopback for the updater's tests: HTTPS with the given certificate,
// files from one folder, paths under /stall/ that send their headers and then nothing, and
// paths under /slow/ that send 4 KiB every 100 ms for ever.
// Prints "port N" once listening; appends every requested path to <folder>/../requests.log.
import { createServer } from "node:https";
import { appendFileSync, readFileSync, existsSync, statSync } from "node:fs";
import { join, normalize, dirname } from "node:path";

const [cert, key, root] = process.argv.slice(2);
const log = join(dirname(root), "requests.log");

const server = createServer({ cert: readFileSync(cert), key: readFileSync(key) }, (req, res) => {
  const path = decodeURIComponent(new URL(req.url, "https://localhost").pathname);
  appendFileSync(log, path + "\n");
  if (path.startsWith("/stall/")) {
    res.writeHead(200, { "Content-Type": "application/octet-stream", "Content-Length": "1000000" });
    res.write("x");
    return; // the rest never comes
  }
  if (path.startsWith("/slow/")) {
    res.writeHead(200, { "Content-Type": "application/octet-stream" }); // no length: sent in chunks
    const timer = setInterval(() => res.write(Buffer.alloc(4096, 32)), 100);
    res.on("close", () => clearInterval(timer));
    return;
  }
  const file = join(root, normalize(path));
  if (!file.startsWith(root) || !existsSync(file) || !statSync(file).isFile()) {
    res.writeHead(404, { "Content-Type": "text/plain" });
    res.end("not found");
    return;
  }
  const body = readFileSync(file);
  res.writeHead(200, { "Content-Length": String(body.length) });
  res.end(body);
});
server.listen(0, "127.0.0.1", () => {
  process.stdout.write(`port ${server.address().port}\n`);
});
