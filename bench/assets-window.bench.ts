/**
 * 100 requests of the page for the largest embedded file, through the window's asset scheme:
 * time per request and the peak memory (VmHWM) of the shell process. The peer is the same
 * engine (MiniBrowser) fetching the same plain file 100 times from a local Node HTTP server.
 */
import { readdirSync, readFileSync, readlinkSync, realpathSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { dirname, join, relative } from "node:path";
import { expect, test } from "vitest";
import { defaultBinary, startApp, type App } from "../e2e/harness";

const REQUESTS = 100;
// All requests run in one script call: allow each far more than it takes here (about 0.1 s).
const SCRIPT_TIMEOUT_MS = REQUESTS * 2_000;
const MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";

function embeddedDist(): string {
  const cache = readFileSync(join(dirname(dirname(defaultBinary())), "CMakeCache.txt"), "utf8");
  return /^VANTREL_INTERFACE_DIST:PATH=(.*)$/m.exec(cache)![1];
}

function largestFile(dir: string): string {
  let best = "";
  let size = -1;
  const walk = (d: string) => {
    for (const name of readdirSync(d)) {
      const full = join(d, name);
      const s = statSync(full);
      if (s.isDirectory()) walk(full);
      else if (s.size > size) [best, size] = [full, s.size];
    }
  };
  walk(dir);
  return best;
}

// The shell's own peak: the crash monitor is a second copy of the same executable, started by
// the shell, so the shell is the copy whose parent is not one.
function peakKiB(executable: string): number {
  const target = realpathSync(executable);
  const exe = (pid: number | string) => {
    try {
      return readlinkSync(`/proc/${pid}/exe`);
    } catch {
      return "";
    }
  };
  const parent = (pid: number) => Number(/^PPid:\s+(\d+)$/m.exec(readFileSync(`/proc/${pid}/status`, "utf8"))![1]);
  const shell = readdirSync("/proc")
    .filter((e) => /^\d+$/.test(e))
    .map(Number)
    .find((p) => exe(p) === target && exe(parent(p)) !== target);
  return Number(/VmHWM:\s+(\d+)/.exec(readFileSync(`/proc/${shell}/status`, "utf8"))![1]);
}

const fetchLoop = (app: App, url: string) =>
  app.executeAsync<{ ms: number; bytes: number }>(
    `const [url, n, done] = arguments;
    (async () => {
      let bytes = 0;
      const start = performance.now();
      for (let i = 0; i < n; i++) bytes += (await (await fetch(url)).arrayBuffer()).byteLength;
      return { ms: performance.now() - start, bytes };
    })().then(done, (e) => done({ ms: -1, bytes: String(e) }));`,
    [url, REQUESTS],
  );

test("100 requests for the largest asset", async () => {
  const dist = embeddedDist();
  const file = largestFile(dist);
  const path = "/" + relative(dist, file);
  const size = statSync(file).size;

  const app = await startApp({ scriptTimeoutMs: SCRIPT_TIMEOUT_MS });
  let ours: { ms: number; bytes: number };
  let before = 0;
  let after = 0;
  try {
    before = peakKiB(defaultBinary());
    ours = await fetchLoop(app, path);
    after = peakKiB(defaultBinary());
  } finally {
    await app.stop();
  }

  const body = readFileSync(file);
  const server = createServer((_, res) => {
    res.writeHead(200, { "Access-Control-Allow-Origin": "*", "Content-Type": "application/octet-stream" });
    res.end(body);
  });
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  const port = (server.address() as { port: number }).port;
  const peerApp = await startApp({ binary: MINIBROWSER, scriptTimeoutMs: SCRIPT_TIMEOUT_MS });
  let peer: { ms: number; bytes: number };
  try {
    await peerApp.navigate(`http://127.0.0.1:${port}/`);
    peer = await fetchLoop(peerApp, `http://127.0.0.1:${port}/file`);
  } finally {
    await peerApp.stop();
    server.close();
  }

  console.log(
    `largest asset ${path} (${size} bytes), ${REQUESTS} requests: asset scheme ${ours.ms.toFixed(0)} ms ` +
      `(${(ours.ms / REQUESTS).toFixed(2)} ms each), shell peak ${before} → ${after} KiB; ` +
      `peer HTTP on 127.0.0.1 in MiniBrowser ${peer.ms.toFixed(0)} ms; ratio ${(ours.ms / peer.ms).toFixed(2)}`,
  );
  expect(ours.bytes).toBe(size * REQUESTS);
  expect(peer.bytes).toBe(size * REQUESTS);
});
