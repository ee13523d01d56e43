/**
 * Batch editing in the real window, as a user: three videos chosen one after another in the GTK
 * dialog (two MP4s and a WebM), the batch chosen through "Your files" (opened with Ctrl+O), the output type, the audio
 * quality and a custom video bitrate set once for all three, exported as one ZIP download and
 * opened again with ffprobe; then a row deleted from its menu, Ctrl+Z inside the file-name
 * field editing only the field, and Ctrl+Z on the page putting the row back in its place.
 * Sample media: made here with Debian's ffmpeg (testsrc2 or mandelbrot with added noise, so the
 * encoder needs the whole bitrate it is given, and sine tones).
 */
import { execFileSync } from "node:child_process";
import { mkdtempSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { answerDialog, appWindow, waitForFile, waitForWindow, xdotool } from "./file-driving";
import { startWorkspace, type App } from "./harness";
import { chooseSetting, clickText as clickTextIn } from "./page-driving";

let app: App;
let work: string;
let downloads: string;
let config: string;
const shots = process.env.VANTREL_SCREENSHOTS;

const SOURCES = [
  {
    name: "Alpha.mp4",
    video: "testsrc2=size=640x360:rate=30",
    codec: ["-c:v", "libx264", "-b:v", "3M"],
    audio: ["-c:a", "aac", "-ac", "2", "-ar", "48000", "-b:a", "160k"],
  },
  {
    name: "Beta.mp4",
    video: "mandelbrot=size=640x360:rate=30",
    codec: ["-c:v", "libx264", "-b:v", "3M"],
    audio: ["-c:a", "aac", "-ac", "1", "-ar", "44100", "-b:a", "96k"],
  },
  {
    name: "Gamma.webm",
    video: "testsrc2=size=480x270:rate=25",
    codec: ["-c:v", "libvpx-vp9", "-b:v", "2M", "-deadline", "realtime", "-cpu-used", "8"],
    audio: ["-c:a", "libopus", "-ac", "2", "-b:a", "128k"],
  },
];
const SECONDS = 5;
const VIDEO_KBPS = 800;
const AUDIO_KBPS = 64;

async function shot(name: string) {
  if (shots) await app.screenshot(join(shots, `${name}.png`));
}

const clickText = (selector: string, text: string) => clickTextIn(app, selector, text);
const choose = (label: string, value: string) => chooseSetting(app, label, value);

// Real keys for the text field (its undo comes through the window's own key handling): sent
// with xdotool to this test's window, found by the app's private config folder, since other
// windows may share the display. The key goes to that window itself, so a focus lost to
// another window on a loaded display cannot swallow it.
function windowKeys(combo: string) {
  const windowId = appWindow(config);
  expect(windowId, "the app's window").toBeDefined();
  xdotool("windowfocus", "--sync", windowId!);
  xdotool("sleep", "0.3"); // the toolkit takes the focus change before the key
  xdotool("key", "--clearmodifiers", "--window", windowId!, combo);
}

const CONTROL = "\uE009";
const END = "\uE010";
const ESCAPE = "\uE00C";

const rowNames = () =>
  app.execute<string[]>(`return [...document.querySelectorAll(".queue-row .queue-name")].map((n) => n.textContent)`);

function streams(path: string): Record<string, { codec: string; bitrate: number }> {
  const out = execFileSync(
    "ffprobe",
    ["-v", "error", "-show_entries", "stream=codec_type,codec_name,bit_rate", "-of", "compact=p=0:nk=1", path],
    { encoding: "utf8" },
  ).trim();
  const found: Record<string, { codec: string; bitrate: number }> = {};
  for (const line of out.split("\n")) {
    const [codec, type, bitrate] = line.split("|");
    found[type!] = { codec: codec!, bitrate: Number(bitrate) };
  }
  return found;
}

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "vantrel-e2e-batch-"));
  downloads = join(work, "Downloads");
  for (const source of SOURCES) {
    execFileSync("ffmpeg", [
      "-v",
      "error",
      "-y",
      "-f",
      "lavfi",
      "-i",
      source.video,
      "-f",
      "lavfi",
      "-i",
      "sine=frequency=330:sample_rate=48000",
      "-t",
      String(SECONDS),
      "-vf",
      "noise=alls=24:allf=t",
      "-pix_fmt",
      "yuv420p",
      ...source.codec,
      ...source.audio,
      ...(source.name.endsWith(".mp4") ? ["-movflags", "+faststart"] : []),
      join(work, source.name),
    ]);
  }
  ({ app, config } = await startWorkspace(work, downloads));
  await waitForWindow("Vantrel");
});

afterAll(async () => {
  await app?.stop();
  rmSync(work, { recursive: true, force: true });
});

describe("batch editing in the real window", () => {
  it("chooses three files and selects the batch through “Your files”", async () => {
    await app.click(await app.findElement("button.choose-files"));
    await answerDialog("Add files to Vantrel", join(work, SOURCES[0]!.name));
    await app.waitFor(`return document.querySelector("header h1")?.textContent === "File Editor"`, [], 60_000);
    await app.click(await app.findElement("button.back-button"));
    for (const [index, source] of SOURCES.slice(1).entries()) {
      await clickText("button", "Add files");
      await clickText("dialog[open] button.primary", "Add files");
      await answerDialog("Add files to Vantrel", join(work, source.name));
      await app.waitFor(`return document.querySelectorAll(".queue-row").length === ${index + 2}`, [], 60_000);
    }

    await app.keys([CONTROL, "o"]);
    await app.waitFor(`return document.querySelector("dialog[open] h2")?.textContent === "Your files"`);
    await clickText("dialog[open] button", "Select none");
    await app.waitFor(`return document.querySelector("dialog[open] .primary")?.textContent === "Done · 0 selected"`);
    for (const id of await app.findElements("dialog[open] input[type=checkbox]")) await app.click(id);
    const listed = await app.execute<string[][]>(
      `return [...document.querySelectorAll("dialog[open] li")].map((li) => [li.querySelector(".files-name").textContent, li.querySelector(".small").textContent, String(li.querySelector("input").checked)])`,
    );
    expect(listed).toEqual(SOURCES.map((source) => [source.name, "0:05.0", "true"]));
    expect(await app.execute(`return document.querySelector("dialog[open] .primary").textContent`)).toBe(
      "Done · 3 selected",
    );
    await shot("your-files");
    await clickText("dialog[open] button", "Done · 3 selected");
    await app.waitFor(
      `return !document.querySelector("dialog") && document.querySelector("header h1")?.textContent === "Batch Editor"`,
    );
  });

  it("sets the output type, the audio quality and the video bitrate once for all three and exports them", async () => {
    // Two MP4 sources and a WebM: "Per-file formats" until one output type is chosen for all.
    expect(
      await app.execute(
        `return document.querySelector(".settings-aside select").selectedOptions[0]?.textContent ?? ""`,
      ),
    ).toBe("Per-file formats");
    await choose("Output type", "mp4");
    await choose("Audio quality", "small");
    await app.execute(`[...document.querySelectorAll(".settings-aside details")].forEach((d) => (d.open = true))`);
    await choose("Video bitrate", "custom");
    await app.waitFor(
      `return [...document.querySelectorAll(".settings-aside label")].some((l) => l.textContent.trim().startsWith("Output video bitrate"))`,
    );
    await choose("Output video bitrate", String(VIDEO_KBPS));
    const shown = await app.execute<string[]>(
      `return [...document.querySelectorAll(".settings-aside select")].slice(0, 2).map((s) => s.selectedOptions[0].textContent)`,
    );
    expect(shown).toEqual(["MP4 video · H.264", "Smaller file · 64 kb/s"]);
    expect(await app.execute(`return document.querySelector(".settings-aside input[type=number]").value`)).toBe(
      String(VIDEO_KBPS),
    );
    await shot("export-settings");

    await app.click(await app.findElement(".export-button"));
    await app.waitFor(
      `return /3 of 3 exports complete/.test(document.querySelector(".message-line")?.textContent ?? "")`,
      [],
      240_000,
    );
    await waitForFile(downloads, "vantrel-exports.zip");
    const unpacked = join(work, "unzipped");
    execFileSync("unzip", ["-q", join(downloads, "vantrel-exports.zip"), "-d", unpacked]);
    const outputs = readdirSync(unpacked).sort();
    expect(outputs).toEqual(["Alpha-vantrel.mp4", "Beta-vantrel.mp4", "Gamma-vantrel.mp4"]);
    for (const output of outputs) {
      const found = streams(join(unpacked, output));
      console.info(
        `${output}: video ${found.video?.codec} ${found.video?.bitrate} b/s, audio ${found.audio?.codec} ${found.audio?.bitrate} b/s`,
      );
      expect(found.video?.codec, output).toBe("h264");
      expect(found.audio?.codec, output).toBe("aac");
      expect(
        Math.abs(found.video!.bitrate / (VIDEO_KBPS * 1_000) - 1),
        `${output} video ${found.video!.bitrate}`,
      ).toBeLessThan(0.15);
      expect(
        Math.abs(found.audio!.bitrate / (AUDIO_KBPS * 1_000) - 1),
        `${output} audio ${found.audio!.bitrate}`,
      ).toBeLessThan(0.15);
    }
  });

  it("puts a deleted row back in its place with Ctrl+Z, while Ctrl+Z in a text field edits the field", async () => {
    const second = await app.execute<string>(`return document.querySelectorAll(".queue-row")[1].dataset.itemId`);
    await app.click(await app.findElement(`#queue-menu-${second}`));
    await app.waitFor(`return Boolean(document.querySelector(".workspace-menu"))`);
    await shot("row-menu");
    await clickText(".workspace-menu button", "Delete from queue");
    await app.waitFor(`return document.querySelectorAll(".queue-row").length === 2`);
    expect(await rowNames()).toEqual(["Alpha.mp4", "Gamma.webm"]);
    expect(await app.execute(`return document.querySelector(".toast p")?.textContent`)).toBe("Deleted Beta.mp4.");
    await shot("deletion-toast");

    // The file-name field keeps its own undo.
    await app.click(await app.findElement(".queue-row .output-filename"));
    await app.waitFor(
      `return document.activeElement?.matches("dialog[open] input[type=text], dialog[open] input:not([type])")`,
    );
    const before = await app.execute<string>(`return document.activeElement.value`);
    await app.keys([END]);
    await app.keys("xyz");
    await app.waitFor(`return document.activeElement.value === arguments[0] + "xyz"`, [before]);
    // Real keys through the X server reach the window's own key handling (WebDriver's do not);
    // on a loaded display the first press can be lost before the window has the focus.
    for (let attempt = 1; ; attempt++) {
      windowKeys("ctrl+z");
      try {
        await app.waitFor(`return document.activeElement.value !== arguments[0] + "xyz"`, [before], 5_000);
        break;
      } catch (error) {
        if (attempt === 3) throw error;
      }
    }
    expect(await rowNames()).toEqual(["Alpha.mp4", "Gamma.webm"]);
    await app.keys([ESCAPE]);
    await app.waitFor(`return !document.querySelector("dialog")`);

    await app.keys([CONTROL, "z"]);
    await app.waitFor(`return document.querySelectorAll(".queue-row").length === 3`);
    expect(await rowNames()).toEqual(["Alpha.mp4", "Beta.mp4", "Gamma.webm"]);
    expect(await app.execute(`return document.activeElement?.id`)).toBe(`queue-menu-${second}`);
    expect(
      await app.execute(
        `return document.querySelector(".queue-row[data-item-id='${second}'] .queue-status")?.textContent ?? ""`,
      ),
    ).not.toBe("Not selected");
  });
});
