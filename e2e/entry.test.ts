// The real window: start page from the embedded files, its policy, the command channel, the
// web engine's codecs and page-started downloads.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  existsSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  rmSync,
  statSync,
  writeFileSync,
} from "node:fs";
import { createServer, type Server } from "node:http";
import { createHash } from "node:crypto";
import { tmpdir } from "node:os";
import { dirname, extname, join, relative, sep } from "node:path";
import { defaultBinary, startApp, type App } from "./harness";

// The interface build that the executable under test embedded, from its build folder.
function embeddedDist(): string | undefined {
  const cache = join(dirname(dirname(defaultBinary())), "CMakeCache.txt");
  if (!existsSync(cache)) return undefined;
  return /^VANTREL_INTERFACE_DIST:PATH=(.*)$/m.exec(readFileSync(cache, "utf8"))?.[1];
}

function largestFile(dir: string): string {
  let best = { path: "", size: -1 };
  for (const name of readdirSync(dir, { recursive: true }) as string[]) {
    const full = join(dir, name);
    const size = statSync(full).isFile() ? statSync(full).size : -1;
    if (size > best.size) best = { path: full, size };
  }
  return best.path;
}

// The types the asset scheme gives the kinds of file that can be the largest.
const typeByExtension: Record<string, string> = {
  ".wasm": "application/wasm",
  ".mp4": "video/mp4",
  ".mp3": "audio/mpeg",
  ".js": "text/javascript",
  ".jpg": "image/jpeg",
  ".png": "image/png",
  ".gif": "image/gif",
};

let app: App;
let home: string;
let downloads: string;
let outside: Server;
let outsideHits = 0;
let outsidePort = 0;

beforeAll(async () => {
  home = mkdtempSync(join(tmpdir(), "vantrel-e2e-"));
  downloads = join(home, "Downloads");
  const config = join(home, "config");
  mkdirSync(config);
  writeFileSync(join(config, "user-dirs.dirs"), `XDG_DOWNLOAD_DIR="${downloads}"\n`);
  // A server outside the page's origin that records whether anything reached it.
  outside = createServer((_, res) => {
    outsideHits++;
    res.end("reached");
  });
  await new Promise<void>((done) => outside.listen(0, "127.0.0.1", done));
  outsidePort = (outside.address() as { port: number }).port;
  app = await startApp({ env: { XDG_CONFIG_HOME: config, XDG_DOWNLOAD_DIR: downloads } });
});

afterAll(async () => {
  await app?.stop();
  outside?.close();
  rmSync(home, { recursive: true, force: true });
});

describe("start page", () => {
  it("comes from the embedded files of the asset scheme with its scripts and stylesheet", async () => {
    const page = await app.execute<Record<string, unknown>>(`
      const script = document.querySelector('script[type="module"]');
      const sheet = document.querySelector('link[rel="stylesheet"]');
      return {
        href: location.href,
        title: document.title,
        lang: document.documentElement.lang,
        script: script && script.getAttribute("src"),
        scriptCors: script && script.getAttribute("crossorigin"),
        sheet: sheet && sheet.getAttribute("href"),
        sheetCors: sheet && sheet.getAttribute("crossorigin"),
        icon: document.querySelector('link[rel="icon"]').getAttribute("href"),
        rootClass: document.documentElement.className,
        mounted: document.querySelector("#app .vantrel") !== null,
        shell: window.__VANTREL_SHELL__ === true,
      };`);
    expect(page).toMatchObject({
      href: "vantrel://localhost/",
      title: "Vantrel",
      lang: "en",
      script: expect.stringMatching(/^\/assets\/index-[\w-]+\.js$/),
      scriptCors: "",
      sheet: expect.stringMatching(/^\/assets\/index-[\w-]+\.css$/),
      sheetCors: "",
      icon: "/vantrel-icon.png",
      mounted: true,
      shell: true,
    });
    expect(String(page.rootClass).split(" ")).toContain("vantrel-window");
    if (process.env.VANTREL_E2E_SCREENSHOTS)
      await app.screenshot(join(process.env.VANTREL_E2E_SCREENSHOTS, "start-page.png"));
    const dist = embeddedDist();
    if (dist) {
      const built = readFileSync(join(dist, "index.html"), "utf8");
      expect(built).toContain(`src="${page.script}"`);
    }
  });

  it("is served with a policy that lists each script hash once after 'self' and 'wasm-unsafe-eval'", async () => {
    const answer = await app.executeAsync<{ policy: string; mainHash: string; status: number; type: string }>(`
      const done = arguments[arguments.length - 1];
      (async () => {
        const response = await fetch("/");
        const main = document.querySelector('script[type="module"]').getAttribute("src");
        const bytes = await (await fetch(main)).arrayBuffer();
        const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
        const mainHash = "'sha256-" + btoa(String.fromCharCode(...digest)) + "'";
        return { policy: response.headers.get("Content-Security-Policy"), mainHash,
                 status: response.status, type: response.headers.get("Content-Type") };
      })().then(done, (e) => done({ policy: "failed: " + e }));`);
    expect(answer.status).toBe(200);
    expect(answer.type).toBe("text/html");
    const directives = new Map(
      answer.policy.split(";").map((d) => {
        const [name, ...sources] = d.trim().split(/\s+/);
        return [name, sources] as const;
      }),
    );
    const script = directives.get("script-src")!;
    expect(script.slice(0, 2)).toEqual(["'self'", "'wasm-unsafe-eval'"]);
    const hashes = script.slice(2);
    expect(hashes.every((h) => /^'sha256-[A-Za-z0-9+/]{43}='$/.test(h))).toBe(true);
    expect(new Set(hashes).size).toBe(hashes.length);
    expect(hashes.filter((h) => h === answer.mainHash)).toHaveLength(1);
    const dist = embeddedDist();
    if (dist) {
      const scripts = readdirSync(join(dist, "assets")).filter((f) => f.endsWith(".js"));
      expect(hashes).toHaveLength(scripts.length);
    }
    expect(directives.get("connect-src")?.[0]).toBe("'self'");
  });
});

describe("asset scheme", () => {
  it("answers a POST with a body to a path that names no file with the start page", async () => {
    const answer = await app.executeAsync<Record<string, unknown>>(`
      const done = arguments[arguments.length - 1];
      fetch("/api/vantrel/image-edit", { method: "POST", body: JSON.stringify({ prompt: "x" }) })
        .then(async (r) => done({ status: r.status, type: r.headers.get("Content-Type"),
                                  page: (await r.text()).includes('<div id="app"></div>') }),
              (e) => done({ error: String(e) }));`);
    expect(answer).toEqual({ status: 200, type: "text/html", page: true });
  });

  it("answers the largest embedded file whole, also after a load of it was given up midway", async () => {
    const dist = embeddedDist();
    expect(dist).toBeDefined();
    const file = largestFile(dist!);
    const bytes = readFileSync(file);
    const answer = await app.executeAsync<Record<string, unknown>>(
      `const [path, done] = arguments;
      (async () => {
        // Given up after its first bytes, as when the page aborts a load or navigates away.
        const abort = new AbortController();
        const reader = (await fetch(path, { signal: abort.signal })).body.getReader();
        const started = (await reader.read()).value.byteLength > 0;
        abort.abort();
        let aborted = false;
        try { while (!(await reader.read()).done); } catch (e) { aborted = e.name === "AbortError"; }
        const response = await fetch(path);
        const body = await response.arrayBuffer();
        const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", body));
        return { started, aborted, status: response.status, type: response.headers.get("Content-Type"),
                 size: body.byteLength, sha256: Array.from(digest, (b) => b.toString(16).padStart(2, "0")).join("") };
      })().then(done, (e) => done({ failed: String(e) }));`,
      ["/" + relative(dist!, file).split(sep).join("/")],
    );
    expect(answer).toEqual({
      started: true,
      aborted: true,
      status: 200,
      type: typeByExtension[extname(file)],
      size: bytes.length,
      sha256: createHash("sha256").update(bytes).digest("hex"),
    });
  });
});

describe("window behaviour", () => {
  it("cancels the context menu and the zoom keys in the shell", async () => {
    const cancelled = await app.execute<Record<string, boolean>>(`
      const fire = (event) => (document.body.dispatchEvent(event), event.defaultPrevented);
      return {
        contextmenu: fire(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, button: 2 })),
        ctrlPlus: fire(new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ctrlKey: true, key: "+" })),
        ctrlZero: fire(new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ctrlKey: true, key: "0" })),
        ctrlWheel: fire(new WheelEvent("wheel", { bubbles: true, cancelable: true, ctrlKey: true, deltaY: -100 })),
        plainKey: fire(new KeyboardEvent("keydown", { bubbles: true, cancelable: true, key: "+" })),
      };`);
    expect(cancelled).toEqual({ contextmenu: true, ctrlPlus: true, ctrlZero: true, ctrlWheel: true, plainKey: false });
  });
});

describe("shell channel and policy", () => {
  it("blocks a fetch to an outside address while the command channel answers", async () => {
    const result = await app.executeAsync<{ outside: string; eventId: unknown }>(
      `const done = arguments[arguments.length - 1];
      (async () => {
        let outside;
        try { await fetch(arguments[0]); outside = "reached"; } catch (e) { outside = "failed"; }
        const eventId = await window.__VANTREL_INTERNALS__.invoke("plugin:event|listen", {
          event: "vantrel-e2e", target: { kind: "Any" },
          handler: window.__VANTREL_INTERNALS__.transformCallback(() => {}) });
        return { outside, eventId };
      })().then(done, (e) => done({ outside: "error " + e }));`,
      [`http://127.0.0.1:${outsidePort}/`],
    );
    expect(result.outside).toBe("failed");
    expect(outsideHits).toBe(0);
    expect(typeof result.eventId).toBe("number");
  });

  it("answers plugin:event|listen and refuses core window commands", async () => {
    const result = await app.executeAsync<Record<string, string>>(`
      const done = arguments[arguments.length - 1];
      const settle = (p) => p.then((v) => "answered " + JSON.stringify(v), (e) => "refused " + e);
      (async () => ({
        listen: await settle(window.__VANTREL_INTERNALS__.invoke("plugin:event|listen",
          { event: "vantrel-source-drop", target: { kind: "Any" }, handler: 1 })),
        core: await settle(window.__VANTREL_INTERNALS__.invoke("core:window|set_title", { label: "main", value: "x" })),
        plugin: await settle(window.__VANTREL_INTERNALS__.invoke("plugin:window|set_title", { label: "main", value: "x" })),
      }))().then(done);`);
    expect(result.listen).toMatch(/^answered \d+$/);
    expect(result.core).toBe("refused Command core:window|set_title not found");
    expect(result.plugin).toBe("refused Command plugin:window|set_title not allowed by ACL");
    expect(await app.execute("return document.title")).toBe("Vantrel");
  });
});

describe("web engine codecs", () => {
  it("answers H.264 and AAC encoder questions and encodes a frame without the content process dying", async () => {
    await app.execute("window.__vantrelE2eMarker = 'still here'");
    const result = await app.executeAsync<Record<string, unknown>>(`
      const done = arguments[arguments.length - 1];
      (async () => {
        const video = await VideoEncoder.isConfigSupported({
          codec: "avc1.42001f", width: 640, height: 360, bitrate: 1_000_000, framerate: 30 });
        const audio = await AudioEncoder.isConfigSupported({
          codec: "mp4a.40.2", sampleRate: 48000, numberOfChannels: 2, bitrate: 128000 });
        const chunks = [];
        const encoder = new VideoEncoder({ output: (c) => chunks.push(c.byteLength), error: (e) => chunks.push(String(e)) });
        encoder.configure({ codec: "avc1.42001f", width: 320, height: 240, bitrate: 500_000, framerate: 30 });
        const canvas = new OffscreenCanvas(320, 240);
        canvas.getContext("2d").fillRect(0, 0, 100, 100);
        const frame = new VideoFrame(canvas, { timestamp: 0 });
        encoder.encode(frame, { keyFrame: true });
        frame.close();
        await encoder.flush();
        encoder.close();
        return { video: video.supported, audio: audio.supported, chunks };
      })().then(done, (e) => done({ error: String(e) }));`);
    expect(result).toMatchObject({ video: true, audio: true });
    expect((result.chunks as unknown[]).length).toBeGreaterThan(0);
    expect(typeof (result.chunks as unknown[])[0]).toBe("number");
    expect(await app.execute("return window.__vantrelE2eMarker")).toBe("still here");
  });
});

describe("downloads", () => {
  it("stores a page-started download in the Downloads folder without overwriting", async () => {
    const start = (text: string) =>
      app.execute(
        `const a = document.createElement("a");
        a.href = URL.createObjectURL(new Blob([arguments[0]], { type: "text/plain" }));
        a.download = "vantrel-e2e.txt";
        document.body.appendChild(a);
        a.click();
        a.remove();`,
        [text],
      );
    const waitForFiles = async (count: number) => {
      for (let i = 0; i < 100; i++) {
        const files = existsSync(downloads)
          ? readdirSync(downloads).filter((f) => !f.endsWith(".wkdownload") && statSync(join(downloads, f)).size > 0)
          : [];
        if (files.length >= count) return files.sort();
        await new Promise((r) => setTimeout(r, 100));
      }
      throw new Error(`no download in ${downloads}: ${app.output().slice(-2000)}`);
    };
    await start("first");
    const [first] = await waitForFiles(1);
    expect(first).toBe("vantrel-e2e.txt");
    await start("second");
    const files = await waitForFiles(2);
    expect(files).toHaveLength(2);
    expect(readFileSync(join(downloads, "vantrel-e2e.txt"), "utf8")).toBe("first");
    const other = files.find((f) => f !== "vantrel-e2e.txt")!;
    expect(readFileSync(join(downloads, other), "utf8")).toBe("second");
  });
});
