// Error reports as they leave the machine: a receiver on loopback (HTTPS with a certificate
// made here by openssl) gets what the shell sends for a fatal failure of a native program, an
// error thrown in the real window's page and a killed web content process. Each body is read
// with the service SDK's own envelope parser; only scrubbed events may arrive. With reporting
// turned off, nothing arrives.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { execFileSync, spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer, type Server } from "node:https";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { parseEnvelope } from "@sentry/core";
import { defaultBinary, startApp } from "./harness";

interface Received {
  path: string;
  auth: string;
  body: Buffer;
}

const KEY = "0123456789abcdef0123456789abcdef";
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));
const buildDir = dirname(dirname(defaultBinary()));
const throwingChild = join(buildDir, "tests/crash_reporting/vantrel-throw-from-main");

let dir: string;
let server: Server;
let received: Received[] = [];
let endpoint: string;

function homeFolder(name: string, reporting: boolean): string {
  const home = join(dir, name);
  mkdirSync(join(home, ".local/share/com.quillforge.vantrel"), {
    recursive: true,
  });
  if (!reporting) writeFileSync(join(home, ".local/share/com.quillforge.vantrel/disable-crash-reports"), "");
  return home;
}

function environment(home: string): Record<string, string> {
  return {
    HOME: home,
    XDG_DATA_HOME: join(home, ".local/share"),
    VANTREL_CRASH_ENDPOINT: endpoint,
    VANTREL_CRASH_CA_FILE: join(dir, "cert.pem"),
  };
}

// Runs the throwing child (asynchronously: the receiver answers from this process) and answers
// its exit status.
function runThrowingChild(home: string): Promise<number | null> {
  return new Promise((done, fail) => {
    const child = spawn(throwingChild, [], {
      env: { ...process.env, ...environment(home) },
      stdio: "ignore",
    });
    const timer = setTimeout(() => child.kill("SIGKILL"), 30_000);
    child.once("error", fail);
    child.once("exit", (code) => {
      clearTimeout(timer);
      done(code);
    });
  });
}

// The events of every envelope received so far, each parsed by the SDK's parser.
function events(): Record<string, any>[] {
  const out: Record<string, any>[] = [];
  for (const r of received) {
    const [, items] = parseEnvelope(new Uint8Array(r.body));
    expect(items.length).toBe(1);
    const [header, payload] = items[0];
    expect(header.type).toBe("event");
    // The parser hands an item with a length over as its bytes.
    out.push(
      payload instanceof Uint8Array ? JSON.parse(new TextDecoder().decode(payload)) : (payload as Record<string, any>),
    );
  }
  return out;
}

async function waitForEvents(count: number, timeoutMs = 20_000): Promise<Record<string, any>[]> {
  const until = Date.now() + timeoutMs;
  while (received.length < count && Date.now() < until) await sleep(100);
  return events();
}

// Only the fields the scrub lets through, whatever the event.
function expectScrubbed(event: Record<string, any>) {
  for (const key of [
    "user",
    "server_name",
    "request",
    "transaction",
    "breadcrumbs",
    "extra",
    "threads",
    "logentry",
    "tags",
    "culprit",
  ]) {
    expect(event, key).not.toHaveProperty(key);
  }
  expect(event.release).toBe("vantrel-next@3.0.1");
  expect(event.environment).toBe("production");
  for (const exception of event.exception?.values ?? []) {
    expect(exception).not.toHaveProperty("value");
    expect(exception).not.toHaveProperty("raw_stacktrace");
    for (const frame of exception.stacktrace?.frames ?? []) {
      for (const key of ["vars", "pre_context", "post_context", "context_line"]) expect(frame).not.toHaveProperty(key);
      if (frame.filename !== undefined) expect(frame.filename).not.toMatch(/[/\\?#]/);
      if (frame.package !== undefined) expect(frame.package).not.toMatch(/[/\\]/);
      if (frame.abs_path !== undefined) expect(frame.abs_path).toBe(`app:///assets/${frame.filename}`);
    }
  }
  for (const image of event.debug_meta?.images ?? []) {
    for (const key of ["code_file", "debug_file", "name"]) {
      if (image[key] !== undefined) expect(image[key]).not.toMatch(/[/\\]/);
    }
  }
  const text = JSON.stringify(event);
  expect(text).not.toContain("holiday");
  expect(text).not.toContain("/home/");
}

// The web content processes whose environment carries this home folder.
function webProcessesOf(home: string): number[] {
  const found: number[] = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const command = readFileSync(`/proc/${entry}/cmdline`, "latin1").split("\0")[0];
      if (!command.endsWith("WebKitWebProcess")) continue;
      if (readFileSync(`/proc/${entry}/environ`, "latin1").split("\0").includes(`HOME=${home}`))
        found.push(Number(entry));
    } catch {
      // gone or not ours
    }
  }
  return found;
}

// Kills the window's web content processes and waits for the reload's new one. The driver's
// session ends with the old process, so the new page is seen from outside.
async function killWebContent(home: string) {
  const victims = webProcessesOf(home);
  expect(victims.length).toBeGreaterThan(0);
  for (const pid of victims) process.kill(pid, "SIGKILL");
  const until = Date.now() + 20_000;
  while (!webProcessesOf(home).some((pid) => !victims.includes(pid))) {
    if (Date.now() > until) throw new Error("the page was not loaded again");
    await sleep(100);
  }
  if (process.env.VANTREL_E2E_SCREENSHOTS) {
    await sleep(2_000);
    execFileSync("import", [
      "-window",
      "root",
      join(process.env.VANTREL_E2E_SCREENSHOTS, `reloaded-${Date.now()}.png`),
    ]);
  }
}

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), "vantrel-reports-e2e-"));
  execFileSync(
    "openssl",
    [
      "req",
      "-x509",
      "-newkey",
      "rsa:2048",
      "-nodes",
      "-days",
      "1",
      "-subj",
      "/CN=127.0.0.1",
      "-addext",
      "subjectAltName=IP:127.0.0.1",
      "-keyout",
      join(dir, "key.pem"),
      "-out",
      join(dir, "cert.pem"),
    ],
    { stdio: "ignore" },
  );
  server = createServer(
    {
      key: readFileSync(join(dir, "key.pem")),
      cert: readFileSync(join(dir, "cert.pem")),
    },
    (req, res) => {
      const chunks: Buffer[] = [];
      req.on("data", (c) => chunks.push(c));
      req.on("end", () => {
        received.push({
          path: req.url ?? "",
          auth: String(req.headers["x-sentry-auth"] ?? ""),
          body: Buffer.concat(chunks),
        });
        res.writeHead(200, { "Content-Type": "application/json" }).end("{}");
      });
    },
  );
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  const address = server.address();
  const port = typeof address === "object" && address ? address.port : 0;
  endpoint = `https://${KEY}@127.0.0.1:${port}/42`;
});

afterAll(async () => {
  await new Promise((done) => server?.close(done));
  rmSync(dir, { recursive: true, force: true });
});

describe("error reports on loopback", () => {
  it("a program that throws out of main sends one fatal event", async () => {
    received = [];
    expect(await runThrowingChild(homeFolder("child", true))).toBe(101);
    const [event, ...more] = events();
    expect(more).toEqual([]);
    expect(received[0].path).toBe("/api/42/envelope/");
    expect(received[0].auth).toContain(`sentry_key=${KEY}`);
    expect(event.level).toBe("fatal");
    expect(event.platform).toBe("native");
    expect(event.exception.values[0].type).toBe("std::runtime_error");
    expect(event.exception.values[0].mechanism).toEqual({
      type: "panic",
      handled: false,
    });
    expect(event.exception.values[0].stacktrace.frames.length).toBeGreaterThan(1);
    expect(event.debug_meta.images.map((i: { code_file: string }) => i.code_file)).toContain("vantrel-throw-from-main");
    expectScrubbed(event);
  });

  it("the real window reports a page error and a killed content process, scrubbed", async () => {
    received = [];
    const home = homeFolder("window", true);
    const app = await startApp({ env: environment(home) });
    try {
      await app.waitFor("return window.__SENTRY__ !== undefined");
      await app.execute("setTimeout(() => { throw new TypeError('no such file /home/someone/holiday.mp4'); }, 0)");
      const [pageEvent] = await waitForEvents(1);
      expect(pageEvent.platform).toBe("javascript");
      expect(pageEvent.level).toBe("error");
      expect(pageEvent.exception.values[0].type).toBe("TypeError");
      expect(pageEvent.sdk.settings?.infer_ip ?? "never").toBe("never");
      expectScrubbed(pageEvent);

      await killWebContent(home);
      const all = await waitForEvents(2);
      const warning = all[1];
      expect(warning.level).toBe("warning");
      expect(warning.message).toBe("Application error");
      expectScrubbed(warning);
      await sleep(500);
      expect(received.length).toBe(2);
    } finally {
      await app.stop();
    }
  });

  it("with reporting off nothing arrives", async () => {
    received = [];
    const home = homeFolder("off", false);
    expect(await runThrowingChild(home)).toBe(3);
    const app = await startApp({ env: environment(home) });
    try {
      expect(await app.execute("return window.__SENTRY__ === undefined")).toBe(true);
      // No bridge plugin is registered at all.
      const answer = await app.executeAsync(
        `const done = arguments[arguments.length - 1];
         window.__VANTREL_INTERNALS__.invoke("plugin:sentry|envelope", { envelope: "{}" }).then(() => done("answered"), done);`,
      );
      expect(answer).toBe("plugin sentry not found");
      await app.execute("setTimeout(() => { throw new Error('not reported'); }, 0)");
      await killWebContent(home);
      await sleep(2_000);
    } finally {
      await app.stop();
    }
    expect(received).toEqual([]);
  });
});
