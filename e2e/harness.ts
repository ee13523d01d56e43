/**
 * Drives the real Vantrel window (WebKitGTK) through WebKitWebDriver, for the e2e suite.
 *
 *   import { startApp } from "./harness";
 *   const app = await startApp();                 // driver on a free 127.0.0.1 port, app started
 *   await app.execute("return document.title");   // synchronous script, returns its value
 *   await app.executeAsync("const done = arguments[arguments.length - 1]; done(1 + arguments[0])", [41]);
 *   const id = await app.findElement(".vantrel"); // CSS selector; also findElements
 *   await app.click(id); await app.text(id);
 *   await app.screenshot("/tmp/window.png");      // WebDriver screenshot of the page (PNG)
 *   await app.url(); await app.navigate(url);     // current address, go to another
 *   await app.keys(["\uE009", "z"]);             // Ctrl+Z in this session's window; keys("abc") types
 *   await app.stop();                             // ends the session, the app and the driver
 *
 * The executable is $VANTREL_BINARY, else <repo>/build/src/vantrel; it is started with
 * "--automation". `startApp({ env })` adds variables to the app's environment (the driver starts
 * the app, so they go to the driver's process), e.g. HOME or XDG_DOWNLOAD_DIR for a temporary
 * Downloads folder. The window's error reports go to VANTREL_CRASH_ENDPOINT, which is always a
 * loopback address here (a closed port unless the test gives its receiver's). Needs a display:
 * tools/run-tests.sh runs the suite under xvfb-run and dbus-run-session.
 */
import { spawn, type ChildProcess } from "node:child_process";
import { writeFile } from "node:fs/promises";
import { createServer } from "node:net";
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

export const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), "..");
export const defaultBinary = () => process.env.VANTREL_BINARY ?? `${repoRoot}/build/src/vantrel`;

export interface StartOptions {
  binary?: string;
  env?: Record<string, string>;
  // Extra program arguments after "--automation".
  args?: string[];
  // How long to wait for the driver and for the start page (ms).
  timeoutMs?: number;
  // How long one script call may run (ms); the driver's own limit is 30 s.
  scriptTimeoutMs?: number;
}

export interface App {
  sessionId: string;
  // The app's stdout/stderr as seen through the driver's process.
  output(): string;
  execute<T = unknown>(script: string, args?: unknown[]): Promise<T>;
  executeAsync<T = unknown>(script: string, args?: unknown[]): Promise<T>;
  findElement(selector: string): Promise<string>;
  findElements(selector: string): Promise<string[]>;
  click(element: string): Promise<void>;
  /** Chooses a file in a file input, as the file chooser a user answers would. */
  chooseFile(element: string, path: string): Promise<void>;
  text(element: string): Promise<string>;
  screenshot(path: string): Promise<void>;
  url(): Promise<string>;
  navigate(url: string): Promise<void>;
  // Presses keys in this session's window: each entry is held down in order, then all released
  // ("\uE009" is Control, "\uE010" End, "\uE00C" Escape); a plain string types its characters.
  keys(keys: string[] | string): Promise<void>;
  waitFor<T>(script: string, args?: unknown[], timeoutMs?: number): Promise<T>;
  stop(): Promise<void>;
}

const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";

// The window's error reports go to loopback, never to the built-in endpoint: a test that
// looks at them passes its own receiver's address in `env`; every other test points at a port
// where nothing listens.
const noReceiver = "https://00000000000000000000000000000000@127.0.0.1:9/0";

async function freePort(): Promise<number> {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once("error", fail);
    server.listen(0, "127.0.0.1", () => {
      const address = server.address();
      server.close(() => (typeof address === "object" && address ? done(address.port) : fail(new Error("no port"))));
    });
  });
}

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

class WebDriverError extends Error {}

/** Longest wait for one WebDriver answer beyond the script limit: a window that stops answering fails by name. */
const ANSWER_MS = 60_000;

async function request(base: string, method: string, path: string, body?: unknown, waitMs = ANSWER_MS): Promise<any> {
  let response: Response;
  try {
    response = await fetch(base + path, {
      method,
      headers: body === undefined ? undefined : { "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(waitMs),
    });
  } catch (error) {
    if ((error as Error).name !== "TimeoutError") throw error;
    const what = (body as { script?: string } | undefined)?.script?.slice(0, 160);
    throw new WebDriverError(`${method} ${path} had no answer in ${waitMs / 1_000} s${what ? `: ${what}` : ""}`);
  }
  const text = await response.text();
  const json = text ? JSON.parse(text) : {};
  if (!response.ok || json?.value?.error) {
    throw new WebDriverError(
      `${method} ${path}: ${json?.value?.error ?? response.status}: ${json?.value?.message ?? text}`,
    );
  }
  return json.value;
}

/**
 * The window of a user whose settings live in `<work>/config` and whose Downloads folder is
 * `downloads`, once it shows its welcome screen; answers the app and that config folder.
 */
export async function startWorkspace(
  work: string,
  downloads: string,
  options: StartOptions = {},
): Promise<{ app: App; config: string }> {
  const config = join(work, "config");
  mkdirSync(config, { recursive: true });
  writeFileSync(join(config, "user-dirs.dirs"), `XDG_DOWNLOAD_DIR="${downloads}"\n`);
  const env = { XDG_CONFIG_HOME: config, XDG_DOWNLOAD_DIR: downloads, ...options.env };
  const app = await startApp({ ...options, env });
  await app.waitFor(`return Boolean(document.querySelector(".welcome"))`);
  return { app, config };
}

export async function startApp(options: StartOptions = {}): Promise<App> {
  const timeoutMs = options.timeoutMs ?? 30_000;
  const port = await freePort();
  const base = `http://127.0.0.1:${port}`;
  let output = "";
  const driver: ChildProcess = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
    env: { ...process.env, VANTREL_CRASH_ENDPOINT: noReceiver, ...options.env },
    stdio: ["ignore", "pipe", "pipe"],
  });
  driver.stdout?.on("data", (d) => (output += d));
  driver.stderr?.on("data", (d) => (output += d));
  const stopDriver = () => {
    if (driver.exitCode === null && driver.signalCode === null) driver.kill("SIGTERM");
  };

  try {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      try {
        await request(base, "GET", "/status");
        break;
      } catch (error) {
        if (Date.now() > deadline || driver.exitCode !== null)
          throw new Error(`WebKitWebDriver did not start: ${output}`);
        await sleep(50);
      }
    }
    const session = await request(
      base,
      "POST",
      "/session",
      {
        capabilities: {
          alwaysMatch: {
            ...(options.scriptTimeoutMs ? { timeouts: { script: options.scriptTimeoutMs } } : {}),
            "webkitgtk:browserOptions": {
              binary: options.binary ?? defaultBinary(),
              args: ["--automation", ...(options.args ?? [])],
            },
          },
        },
      },
      2 * ANSWER_MS,
    );
    const sessionId: string = session.sessionId;
    const scriptWait = (options.scriptTimeoutMs ?? 30_000) + ANSWER_MS;
    const s = `/session/${sessionId}`;

    const app: App = {
      sessionId,
      output: () => output,
      execute: (script, args = []) => request(base, "POST", `${s}/execute/sync`, { script, args }, scriptWait),
      executeAsync: (script, args = []) => request(base, "POST", `${s}/execute/async`, { script, args }, scriptWait),
      findElement: async (selector) =>
        (await request(base, "POST", `${s}/element`, { using: "css selector", value: selector }))[ELEMENT],
      findElements: async (selector) =>
        (await request(base, "POST", `${s}/elements`, { using: "css selector", value: selector })).map(
          (e: Record<string, string>) => e[ELEMENT],
        ),
      click: async (element) => void (await request(base, "POST", `${s}/element/${element}/click`, {})),
      chooseFile: async (element, path) =>
        void (await request(base, "POST", `${s}/element/${element}/value`, { text: path })),
      text: (element) => request(base, "GET", `${s}/element/${element}/text`),
      screenshot: async (path) => writeFile(path, Buffer.from(await request(base, "GET", `${s}/screenshot`), "base64")),
      url: () => request(base, "GET", `${s}/url`),
      navigate: async (url) => void (await request(base, "POST", `${s}/url`, { url })),
      keys: async (keys) => {
        const steps = Array.isArray(keys)
          ? [
              ...keys.map((value) => ({ type: "keyDown", value })),
              ...[...keys].reverse().map((value) => ({ type: "keyUp", value })),
            ]
          : [...keys].flatMap((value) => [
              { type: "keyDown", value },
              { type: "keyUp", value },
            ]);
        await request(base, "POST", `${s}/actions`, { actions: [{ type: "key", id: "keyboard", actions: steps }] });
        await request(base, "DELETE", `${s}/actions`);
      },
      async waitFor<T>(script: string, args: unknown[] = [], waitMs = timeoutMs): Promise<T> {
        const until = Date.now() + waitMs;
        let last: unknown;
        for (;;) {
          try {
            last = await app.execute(script, args);
            if (last) return last as T;
          } catch (error) {
            last = error;
          }
          if (Date.now() > until) throw new Error(`timed out waiting for ${script}: ${String(last)}`);
          await sleep(100);
        }
      },
      async stop() {
        try {
          await request(base, "DELETE", s);
        } catch {
          // the app may be gone already
        }
        stopDriver();
      },
    };
    await app.waitFor("return document.readyState === 'complete'");
    return app;
  } catch (error) {
    stopDriver();
    // The driver's own output tells a window that never came up from one that crashed.
    throw new Error(`${error instanceof Error ? error.message : String(error)}\nWebKitWebDriver said:\n${output}`, {
      cause: error,
    });
  }
}
