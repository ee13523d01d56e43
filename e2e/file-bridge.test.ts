/**
 * The file bridge in the real window, driven as a user would: files picked in the GTK dialog
 * and read back in the page, an export folder chosen and written into with "keep-both" and
 * "skip", a file revealed in the (stand-in) file manager, and files dragged onto the window.
 * The dialogs are driven with xdotool (focus, ctrl+L, paste the path, Enter); the drag comes
 * from a small GTK drag-source window (tests/support/helpers).
 */
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { randomBytes } from "node:crypto";
import {
  existsSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  readlinkSync,
  realpathSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import {
  answerDialog,
  dragFilesOntoWindow,
  findPids,
  helper,
  invoke,
  outcome,
  sha256,
  sleep,
  startCommand,
  uuid,
  waitForWindow,
  xdotool,
} from "./file-driving";
import { defaultBinary, startApp, type App } from "./harness";

describe("file bridge in the real window", () => {
  let app: App;
  let work: string;
  let manager: ChildProcess | undefined;
  const shownLog = () => (existsSync(join(work, "shown.log")) ? readFileSync(join(work, "shown.log"), "utf8") : "");

  beforeAll(async () => {
    work = mkdtempSync(join(tmpdir(), "vantrel-e2e-files-"));
    manager = spawn(helper("vantrel-fake-file-manager"), [join(work, "shown.log")], {
      stdio: ["ignore", "pipe", "inherit"],
    });
    await new Promise<void>((ready, failed) => {
      manager!.stdout!.once("data", () => ready());
      manager!.once("exit", () => failed(new Error("the stand-in file manager did not start")));
    });
    app = await startApp();
    await app.waitFor("return Boolean(window.__VANTREL_INTERNALS__)");
  });

  afterAll(async () => {
    await app?.stop();
    manager?.kill();
    rmSync(work, { recursive: true, force: true });
  });

  it("reads the bytes of a file picked in the dialog, then reveals it", async () => {
    const content = randomBytes(3 * 1024 * 1024 + 17);
    const file = join(work, "picked clip.mp4");
    writeFileSync(file, content);

    await startCommand(app, "pick", "pick_source_files");
    await answerDialog("Add files to Vantrel", file);
    const picked = await outcome<{ token: string; name: string }[]>(app, "pick");
    expect(picked.rejected).toBeUndefined();
    expect(picked.value).toHaveLength(1);
    const [source] = picked.value!;
    expect(source.name).toBe("picked clip.mp4");
    expect(source.token).toMatch(uuid);

    const read = await invoke(app, "read_source_file", { token: source.token });
    expect(read).toEqual({ length: content.length, sha256: sha256(content) });

    expect(await invoke(app, "reveal_source_file", { token: source.token })).toEqual({ value: null });
    await app.waitFor("return true");
    const until = Date.now() + 10_000;
    while (!shownLog() && Date.now() < until) await sleep(100);
    expect(shownLog()).toBe(`ShowItems file://${work}/picked%20clip.mp4\n`);

    expect(await invoke(app, "release_source_file", { token: source.token })).toEqual({ value: null });
    expect(await invoke(app, "read_source_file", { token: source.token })).toEqual({
      rejected: "Original location is unavailable",
    });
  });

  it("reads beside the channel and inside it alike, with the same refusals, and a reload leaks no descriptor", async () => {
    const MiB = 1024 * 1024;
    const big = join(work, "hundred.bin");
    writeFileSync(big, randomBytes(100 * MiB));
    const over = join(work, "over.bin");
    writeFileSync(over, Buffer.alloc(100 * MiB + 1));
    const tokens: string[] = [];
    for (const file of [big, over]) {
      await startCommand(app, "pick-" + tokens.length, "pick_source_files");
      await answerDialog("Add files to Vantrel", file);
      tokens.push((await outcome<{ token: string }[]>(app, "pick-" + tokens.length)).value![0].token);
    }
    const read = (token: string, inChannel: boolean) =>
      app.executeAsync<{ length?: number; rejected?: string }>(
        `const [token, inChannel, done] = arguments;
         window.__VANTREL_INTERNALS__.invoke("read_source_file", { token }, { bytesInChannel: inChannel })
           .then((b) => done({ length: b.byteLength }), (e) => done({ rejected: String(e) }));`,
        [token, inChannel],
      );
    for (const inChannel of [false, true]) {
      expect(await read(tokens[0], inChannel)).toEqual({ length: 100 * MiB });
      expect(await read(tokens[1], inChannel)).toEqual({ rejected: "Source file exceeds 100 MB" });
      expect(await read("00000000-0000-4000-8000-000000000000", inChannel)).toEqual({
        rejected: "Original location is unavailable",
      });
    }

    const { shell, web } = findPids(realpathSync(defaultBinary()));
    // The descriptors each process holds on the test's files (others come and go with the engine's threads).
    const descriptors = (pid: number) =>
      readdirSync(`/proc/${pid}/fd`).filter((fd) => {
        try {
          return readlinkSync(`/proc/${pid}/fd/${fd}`).startsWith(work);
        } catch {
          return false;
        }
      }).length;
    const before = [descriptors(shell), descriptors(web)];
    // Reloading while the bytes are on their way: the page that asked is gone.
    await app.execute(
      `window.__VANTREL_INTERNALS__.invoke("read_source_file", { token: arguments[0] }); location.reload();`,
      [tokens[0]],
    );
    await sleep(500);
    await app.waitFor("return Boolean(window.__VANTREL_INTERNALS__)");
    expect(await read(tokens[0], false)).toEqual({ length: 100 * MiB });
    await sleep(500);
    expect([descriptors(shell), descriptors(web)]).toEqual(before);
    expect(before).toEqual([0, 0]);
    rmSync(big);
    rmSync(over);
  });

  it("cancelling the file dialog answers an empty list", async () => {
    await startCommand(app, "cancel", "pick_source_files");
    const id = await waitForWindow("Add files to Vantrel");
    await sleep(500);
    xdotool("windowfocus", "--sync", id);
    xdotool("key", "--clearmodifiers", "Escape");
    expect(await outcome(app, "cancel")).toEqual({ value: [] });
  });

  it("writes into a chosen folder with keep-both and skip", async () => {
    const folder = join(work, "exports");
    execFileSync("mkdir", ["-p", folder]);
    await startCommand(app, "folder", "pick_export_directory");
    await answerDialog("Choose Vantrel export folder", folder);
    const chosen = await outcome<{ token: string; label: string }>(app, "folder");
    expect(chosen.rejected).toBeUndefined();
    expect(chosen.value!.label).toBe(folder);
    expect(chosen.value!.token).toMatch(uuid);
    const token = chosen.value!.token;

    // Beside the channel (the page's web process writes into the file the shell created) and
    // inside it: the same names, bytes and refusals.
    for (const bytesInChannel of [false, true]) {
      const first = Array.from(randomBytes(4096));
      const second = Array.from(randomBytes(10));
      const write = (bytes: number[], conflict: string, name = "clip.mp4") =>
        invoke(app, "write_export_file", { token, name, conflict }, bytes, { bytesInChannel });
      expect(await write(first, "keep-both")).toEqual({ value: "clip.mp4" });
      expect(await write(second, "keep-both")).toEqual({ value: "clip (2).mp4" });
      expect(await write([1, 2, 3], "skip")).toEqual({ value: null });
      expect(await write([], "keep-both", "empty.mp4")).toEqual({ value: "empty.mp4" });
      expect(readdirSync(folder).sort()).toEqual(["clip (2).mp4", "clip.mp4", "empty.mp4"]);
      expect(Array.from(readFileSync(join(folder, "clip.mp4")))).toEqual(first);
      expect(Array.from(readFileSync(join(folder, "clip (2).mp4")))).toEqual(second);
      expect(readFileSync(join(folder, "empty.mp4")).length).toBe(0);

      expect(await write([], "skip", "con.mp4")).toEqual({ rejected: "Invalid export filename" });
      expect(await write([1], "sometimes")).toEqual({ rejected: "Invalid conflict policy" });
      for (const name of readdirSync(folder)) rmSync(join(folder, name));
    }
  });

  it("files dropped on the window arrive as one event with their sources", async () => {
    // Real media, so that the workspace keeps both as items and does not release their tokens.
    const a = join(work, "dropped-a.wav");
    const b = join(work, "dropped b.gif");
    execFileSync("ffmpeg", ["-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-y", a]);
    execFileSync("convert", ["-size", "16x16", "xc:orange", b]);

    await app.executeAsync(
      `const done = arguments[arguments.length - 1];
       const internals = window.__VANTREL_INTERNALS__;
       window.__drops = [];
       window.__dropReads = [];
       // Each dropped file is read the moment its event arrives, before the workspace (which
       // listens too) may release a token it does not keep.
       const digest = async (buffer) => Array.from(new Uint8Array(await crypto.subtle.digest("SHA-256", buffer)),
         (b) => b.toString(16).padStart(2, "0")).join("");
       const handler = internals.transformCallback((event) => {
         window.__drops.push(event);
         for (const source of event.payload) {
           internals.invoke("read_source_file", { token: source.token }).then(
             async (buffer) => window.__dropReads.push({ name: source.name, length: buffer.byteLength, sha256: await digest(buffer) }),
             (error) => window.__dropReads.push({ name: source.name, rejected: String(error) }));
         }
       });
       internals.invoke("plugin:event|listen", { event: "vantrel-source-drop", target: { kind: "Any" }, handler })
         .then(() => done(true), (e) => done(String(e)));`,
    );

    await dragFilesOntoWindow([a, b], { x: 0.6, y: 0.6 }, async () => {
      const drops = await app.waitFor<{ event: string; payload: { token: string; name: string }[] }[]>(
        "return window.__drops.length && window.__drops",
      );
      expect(drops).toHaveLength(1);
      expect(drops[0].event).toBe("vantrel-source-drop");
      expect(drops[0].payload.map((s) => s.name)).toEqual(["dropped-a.wav", "dropped b.gif"]);
      for (const s of drops[0].payload) expect(s.token).toMatch(uuid);
      const reads = await app.waitFor<object[]>("return window.__dropReads.length === 2 && window.__dropReads");
      const expected = [a, b].map((path, i) => {
        const bytes = readFileSync(path);
        return { name: drops[0].payload[i].name, length: bytes.length, sha256: sha256(bytes) };
      });
      expect(reads).toEqual(expect.arrayContaining(expected));
      // The drop was taken by the shell: the web view did not navigate to a dropped file.
      expect(await app.url()).toMatch(/^vantrel:\/\/localhost\//);
    });
  });
  it("a dragged web link stays with the page and is no drop of files", async () => {
    await app.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.__linkDrops = [];
       window.__domDrops = [];
       const internals = window.__VANTREL_INTERNALS__;
       const handler = internals.transformCallback((event) => window.__linkDrops.push(event));
       // A page that takes drops cancels both: over a control WebKit asks dragenter too.
       document.addEventListener("dragenter", (e) => e.preventDefault());
       document.addEventListener("dragover", (e) => e.preventDefault());
       document.addEventListener("drop", (e) => {
         e.preventDefault();
         window.__domDrops.push(e.dataTransfer.getData("text/uri-list"));
       });
       internals.invoke("plugin:event|listen", { event: "vantrel-source-drop", target: { kind: "Any" }, handler })
         .then(() => done(true), (e) => done(String(e)));`,
    );
    await dragFilesOntoWindow(["https://example.com/clip.mp4"], { x: 0.5, y: 0.5 }, async () => {
      const dom = await app.waitFor<string[]>("return window.__domDrops.length && window.__domDrops");
      expect(dom[0]).toContain("https://example.com/clip.mp4");
      await sleep(500);
      expect(await app.execute("return window.__linkDrops")).toEqual([]);
    });
  });
});
