/**
 * Driving the file bridge of the real window as a user would: GTK file dialogs answered with
 * xdotool and a pasted path, commands started from the page, window geometry for drags. Shared
 * by the file-bridge tests in this folder and the file-bridge benchmark in bench/.
 */
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { createHash } from "node:crypto";
import { dirname, join } from "node:path";
import { existsSync, readdirSync, readFileSync, readlinkSync, statSync } from "node:fs";

import { defaultBinary, type App } from "./harness";

export const buildRoot = dirname(dirname(defaultBinary()));
export const helper = (name: string) => join(buildRoot, "tests", "support", name);
export const uuid = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
export const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));
export const sha256 = (bytes: Uint8Array) => createHash("sha256").update(bytes).digest("hex");

/** Waits until `dir` holds `name` with some bytes in it, then a moment for the writer to finish; answers its path. */
export async function waitForFile(dir: string, name: string, timeoutMs = 60_000): Promise<string> {
  const path = join(dir, name);
  const until = Date.now() + timeoutMs;
  while (!(existsSync(path) && statSync(path).size > 0)) {
    if (Date.now() > until) {
      throw new Error(`${name} not in ${dir}: ${existsSync(dir) ? readdirSync(dir).join(", ") : "no such folder"}`);
    }
    await sleep(200);
  }
  await sleep(500);
  return path;
}

export function xdotool(...args: string[]): string {
  return execFileSync("xdotool", args, { encoding: "utf8", timeout: 20_000 }).trim();
}

/**
 * The window of the app started with the given private config folder (`XDG_CONFIG_HOME`), since
 * other windows may share the display; undefined while it is not up.
 */
export function appWindow(config: string): string | undefined {
  const pid = readdirSync("/proc").find((entry) => {
    if (!/^\d+$/.test(entry)) return false;
    try {
      const cmdline = readFileSync(`/proc/${entry}/cmdline`, "utf8");
      return (
        cmdline.includes("--automation") &&
        readFileSync(`/proc/${entry}/environ`, "utf8").split("\0").includes(`XDG_CONFIG_HOME=${config}`)
      );
    } catch {
      return false;
    }
  });
  if (!pid) return undefined;
  // Skips GTK's 1×1 helper windows, which carry the program's title too.
  return xdotool("search", "--onlyvisible", "--pid", pid, "--name", "^Vantrel$")
    .split("\n")
    .find((id) => id && geometry(id).width > 1);
}

export async function waitForWindow(title: string, timeoutMs = 20_000): Promise<string> {
  const until = Date.now() + timeoutMs;
  for (;;) {
    try {
      // GTK's off-screen 1×1 helper windows of a drag carry the program's title too.
      const ids = xdotool("search", "--onlyvisible", "--name", `^${title}$`)
        .split("\n")
        .filter((id) => id && geometry(id).width > 1);
      if (ids.length) return ids[ids.length - 1];
    } catch {
      // not there yet (xdotool answers 1 when nothing matches)
    }
    if (Date.now() > until) throw new Error(`no window titled ${title}`);
    await sleep(100);
  }
}

export function geometry(id: string): { x: number; y: number; width: number; height: number } {
  const shell = Object.fromEntries(
    xdotool("getwindowgeometry", "--shell", id)
      .split("\n")
      .map((line) => line.split("=") as [string, string]),
  );
  return { x: +shell.X, y: +shell.Y, width: +shell.WIDTH, height: +shell.HEIGHT };
}

// Types a path into a GTK file dialog the way a user would: location entry, paste, Enter.
// Pasting (rather than typing) avoids racing the entry's inline completion.
export async function answerDialog(title: string, path: string): Promise<void> {
  const id = await waitForWindow(title);
  await sleep(500);
  const clipboard: ChildProcess = spawn("xclip", ["-quiet", "-selection", "clipboard", "-i"], {
    stdio: ["pipe", "ignore", "ignore"],
  });
  clipboard.stdin!.end(path);
  await sleep(200);
  try {
    xdotool("windowfocus", "--sync", id);
    // Leave the "Recent" view first: a folder dialog there does not take a typed location.
    xdotool("key", "--clearmodifiers", "alt+Home");
    await sleep(300);
    xdotool("key", "--clearmodifiers", "ctrl+l");
    await sleep(300);
    xdotool("key", "--clearmodifiers", "ctrl+a");
    xdotool("key", "--clearmodifiers", "ctrl+v");
    await sleep(300);
    xdotool("key", "--clearmodifiers", "Return");
  } finally {
    await sleep(300);
    clipboard.kill();
  }
}

// Starts a shell command from the page and keeps its outcome on the window, so that a dialog
// can be answered while the command waits.
export async function startCommand(app: App, slot: string, cmd: string, args: object = {}): Promise<void> {
  await app.execute(
    `const [slot, cmd, args] = arguments;
     window.__fileTests = window.__fileTests || {};
     window.__fileTests[slot] = null;
     window.__VANTREL_INTERNALS__.invoke(cmd, args).then(
       (value) => { window.__fileTests[slot] = { value }; },
       (error) => { window.__fileTests[slot] = { rejected: String(error) }; });`,
    [slot, cmd, args],
  );
}

export async function outcome<T>(app: App, slot: string): Promise<{ value?: T; rejected?: string }> {
  return app.waitFor(`return window.__fileTests && window.__fileTests[arguments[0]]`, [slot], 30_000);
}

// Runs one command to its end inside the page; byte answers come back as length and SHA-256.
// `options.bytesInChannel` keeps bytes inside the command channel instead of beside it.
export async function invoke(
  app: App,
  cmd: string,
  args: Record<string, unknown> = {},
  bytesArg?: number[],
  options: { bytesInChannel?: boolean } = {},
) {
  return app.executeAsync<{ value?: unknown; rejected?: string; length?: number; sha256?: string }>(
    `const [cmd, args, bytes, options, done] = arguments;
     if (bytes) args.bytes = new Uint8Array(bytes);
     window.__VANTREL_INTERNALS__.invoke(cmd, args, options).then(async (value) => {
       if (value instanceof ArrayBuffer) {
         const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", value));
         const hex = Array.from(digest, (b) => b.toString(16).padStart(2, "0")).join("");
         done({ length: value.byteLength, sha256: hex });
       } else {
         done({ value });
       }
     }, (error) => done({ rejected: String(error) }));`,
    [cmd, args, bytesArg ?? null, options],
  );
}

// Drags `paths` out of the small drag-source helper program onto the window titled "Vantrel",
// releasing at the fractions `at` of its width and height, as a user's mouse would. `afterDrop`
// runs while the helper still offers the files; the helper ends afterwards in any case.
export async function dragFilesOntoWindow(
  paths: string[],
  at: { x: number; y: number },
  afterDrop: () => Promise<void>,
): Promise<void> {
  const target = geometry(await waitForWindow("Vantrel"));
  const source = spawn(helper("vantrel-drag-source"), ["--at", "20,20", ...paths], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  try {
    await new Promise<void>((ready) => source.stdout!.once("data", () => ready()));
    const button = geometry(await waitForWindow("Vantrel drag source"));
    await sleep(500);
    const from = { x: button.x + button.width / 2, y: button.y + button.height / 2 };
    const to = { x: target.x + Math.round(target.width * at.x), y: target.y + Math.round(target.height * at.y) };
    xdotool("mousemove", `${from.x}`, `${from.y}`);
    await sleep(200);
    xdotool("mousedown", "1");
    for (let i = 1; i <= 12; i++) {
      xdotool(
        "mousemove",
        `${Math.round(from.x + ((to.x - from.x) * i) / 12)}`,
        `${Math.round(from.y + ((to.y - from.y) * i) / 12)}`,
      );
      await sleep(60);
    }
    await sleep(300);
    xdotool("mouseup", "1");
    await afterDrop();
  } finally {
    // Its window is gone before the next drag looks for one of that title.
    const exited = source.exitCode !== null ? Promise.resolve() : new Promise((ended) => source.once("exit", ended));
    source.kill();
    await exited;
  }
}

function processes(): { pid: number; ppid: number; exe: string }[] {
  const out = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const status = readFileSync(`/proc/${entry}/status`, "utf8");
      const ppid = +(/PPid:\s+(\d+)/.exec(status)?.[1] ?? 0);
      out.push({ pid: +entry, ppid, exe: readlinkSync(`/proc/${entry}/exe`) });
    } catch {
      // gone, or not ours to read
    }
  }
  return out;
}

/** The shell started from `binary` (the newest) and its web content process. */
export function findPids(binary: string): { shell: number; web: number } {
  const all = processes();
  const isWeb = (p: { exe: string }) => p.exe.endsWith("WebKitWebProcess");
  // The crash monitor runs the same executable: the shell is the copy with a web process.
  const shell = all
    .filter((p) => p.exe === binary && all.some((c) => c.ppid === p.pid && isWeb(c)))
    .map((p) => p.pid)
    .sort((a, b) => b - a)[0];
  const web = all.filter((p) => p.ppid === shell && isWeb(p)).map((p) => p.pid)[0];
  if (!shell || !web) throw new Error(`could not find the shell (${shell}) or its web process (${web})`);
  return { shell, web };
}
