// The real window and the native-media plugin: the interface asks the platform once when the
// workspace is mounted, hears that native media is unavailable, and converts in the page.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startApp, type App } from "./harness";

interface ChannelCall {
  cmd: string;
  body: string;
  answer?: string;
}

let app: App;
let home: string;
let downloads: string;

const channelCalls = () => app.execute<ChannelCall[]>("return window.__nativeMediaE2eCalls");
const nativeMediaCalls = async () => (await channelCalls()).filter((c) => c.cmd.startsWith("plugin:native-media|"));

beforeAll(async () => {
  home = mkdtempSync(join(tmpdir(), "vantrel-e2e-native-"));
  downloads = join(home, "Downloads");
  const config = join(home, "config");
  mkdirSync(config);
  writeFileSync(join(config, "user-dirs.dirs"), `XDG_DOWNLOAD_DIR="${downloads}"\n`);
  app = await startApp({ env: { XDG_CONFIG_HOME: config, XDG_DOWNLOAD_DIR: downloads } });
  await app.waitFor(`return document.querySelector("#app .welcome") !== null`);

  // The first mount ran before any script of ours could watch it. Record every call of the
  // command channel from here on, then mount the interface again from a fresh copy of its entry
  // module: that mount is the one under observation.
  const remount = await app.executeAsync<{ ok: boolean; error?: string }>(`
    const done = arguments[arguments.length - 1];
    const calls = (window.__nativeMediaE2eCalls = []);
    const original = window.fetch;
    window.fetch = async (input, init) => {
      const url = String(input instanceof Request ? input.url : input);
      const response = await original(input, init);
      if (url.startsWith("ipc://localhost/")) {
        const body = init && init.body instanceof Uint8Array ? new TextDecoder().decode(init.body.slice(0, 400)) : "";
        const call = { cmd: decodeURIComponent(url.slice("ipc://localhost/".length)), body };
        calls.push(call);
        response.clone().text().then((t) => (call.answer = t.slice(0, 400)));
      }
      return response;
    };
    const src = document.querySelector('script[type="module"]').getAttribute("src");
    document.getElementById("app").replaceChildren();
    import(src + "?observed-mount").then(() => done({ ok: true }), (e) => done({ ok: false, error: String(e) }));
  `);
  expect(remount).toEqual({ ok: true });
  await app.waitFor(`return document.querySelector("#app .welcome") !== null`);
});

afterAll(async () => {
  await app?.stop();
  if (home) rmSync(home, { recursive: true, force: true });
});

describe("native media in the real window", () => {
  it("asks the platform once at mount and hears that native media is unavailable", async () => {
    await app.waitFor(
      `return (window.__nativeMediaE2eCalls || []).some((c) => c.answer !== undefined && c.cmd.startsWith("plugin:native-media|"))`,
    );
    // Leave the workspace time for any further query it might make.
    await new Promise((r) => setTimeout(r, 1000));
    expect(await nativeMediaCalls()).toEqual([
      { cmd: "plugin:native-media|get_platform", body: `{"payload":{}}`, answer: `{"available":false}` },
    ]);
  });

  it("from the page every other native-media command is refused by the permission table", async () => {
    const answers = await app.executeAsync<Record<string, string>>(`
      const done = arguments[arguments.length - 1];
      const commands = ["thumbnail", "read_media", "pick_media", "export_clip", "store_export", "load_fixture",
        "share_export", "preview_media", "cancel_export", "release_export", "save_to_photos"];
      Promise.all(commands.map((c) => window.__VANTREL_INTERNALS__
        .invoke("plugin:native-media|" + c, { payload: {} })
        .then((v) => [c, "answered " + JSON.stringify(v)], (e) => [c, String(e)])))
        .then((pairs) => done(Object.fromEntries(pairs)));
    `);
    for (const [command, answer] of Object.entries(answers)) {
      expect(answer).toBe(`Command plugin:native-media|${command} not allowed by ACL`);
    }
    expect(Object.keys(answers)).toHaveLength(11);
  });

  it("converts a generated sample in the page without any further native-media call", async () => {
    const before = (await nativeMediaCalls()).length;
    await app.execute(`
      [...document.querySelectorAll("#app button")].find((b) => b.textContent.trim() === "Try a generated sample").click();`);
    const exportButton = `[...document.querySelectorAll("#app button")].find((b) => b.textContent.trim() === "Export" && !b.disabled)`;
    await app.waitFor(`return Boolean(${exportButton})`);
    await app.execute(`${exportButton}.click()`);
    const file = await waitForDownload();
    if (process.env.VANTREL_E2E_SCREENSHOTS)
      await app.screenshot(join(process.env.VANTREL_E2E_SCREENSHOTS, "native-media-converted.png"));
    // An independent decoder opens the output.
    const probe = execFileSync("ffprobe", ["-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file], {
      encoding: "utf8",
    });
    expect(Number(probe.trim())).toBeGreaterThan(0);
    expect((await nativeMediaCalls()).length).toBe(before);
  });
});

async function waitForDownload(timeoutMs = 120_000): Promise<string> {
  const until = Date.now() + timeoutMs;
  while (Date.now() < until) {
    const files = existsSync(downloads)
      ? readdirSync(downloads).filter((f) => !f.endsWith(".wkdownload") && statSync(join(downloads, f)).size > 0)
      : [];
    if (files.length) return join(downloads, files[0]);
    // A page that has gone (its web process aborted) will never finish the download.
    await app.execute("return 1").catch((error) => {
      throw new Error(`the page is gone while converting: ${String(error)}\n${app.output().slice(-1500)}`);
    });
    await new Promise((r) => setTimeout(r, 250));
  }
  throw new Error(`no converted file in ${downloads}: ${app.output().slice(-2000)}`);
}
