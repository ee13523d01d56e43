/**
 * Ogg Vorbis files in the real window, as a user: a file made by sox opened in the file editor,
 * played there and exported as WAV; a long file made by ffmpeg (mono, 48 kHz) exported as M4A,
 * cancelled on the way, and exported again in the same window; then those two and a stereo file
 * made by ffmpeg exported together as Ogg in one ZIP. The downloads are opened with ffprobe.
 * Sample media: made here with Debian's sox and ffmpeg (libvorbis) from sine tones.
 */
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { answerDialog, sleep, waitForFile, waitForWindow } from "./file-driving";
import { startWorkspace, type App } from "./harness";
import { chooseSetting, clickText } from "./page-driving";

let app: App;
let work: string;
let downloads: string;
const shots = process.env.VANTREL_SCREENSHOTS;
const LONG_SECONDS = 600;

async function shot(name: string) {
  if (shots) await app.screenshot(join(shots, `${name}.png`));
}

function duration(path: string): number {
  return Number(
    execFileSync("ffprobe", ["-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path], {
      encoding: "utf8",
    }),
  );
}

const editorStatus = () =>
  app.execute<string | null>(`return document.querySelector(".file-status")?.textContent ?? null`);
const exportLabel = () => app.execute<string>(`return document.querySelector(".export-button").textContent.trim()`);

async function openInEditor(name: string, rows: number) {
  if (rows === 1) {
    await app.click(await app.findElement("button.choose-files"));
  } else {
    await app.click(await app.findElement("button.back-button"));
    await clickText(app, "button", "Add files");
    await sleep(500);
    if (await app.execute<boolean>(`return Boolean(document.querySelector("dialog[open] button.primary"))`)) {
      await clickText(app, "dialog[open] button.primary", "Add files");
    }
  }
  await answerDialog("Add files to Vantrel", join(work, name));
  // The first file opens in the editor by itself; a later one is opened from its row.
  if (rows > 1) {
    await app.waitFor(`return document.querySelectorAll(".queue-row").length === ${rows}`, [], 60_000);
    await app.click((await app.findElements(".queue-row .edit-button"))[rows - 1]!);
  }
  await app.waitFor(`return document.querySelector(".file-editor h2")?.textContent === arguments[0]`, [name], 60_000);
}

async function exportAndWait(name: string): Promise<string> {
  await app.waitFor(`return !document.querySelector(".export-button")?.disabled`, [], 30_000);
  await app.click(await app.findElement(".export-button"));
  return waitForFile(downloads, name, 120_000);
}

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "vantrel-e2e-vorbis-"));
  downloads = join(work, "Downloads");
  mkdirSync(downloads);
  const chord = ["synth", "6", "sine", "330", "sine", "415"];
  execFileSync("sox", ["-n", "-r", "44100", "-c", "2", join(work, "Sox chord.ogg"), ...chord]);
  execFileSync("ffmpeg", [
    ...["-v", "error", "-y", "-f", "lavfi", "-i", `sine=frequency=520:sample_rate=48000:duration=${LONG_SECONDS}`],
    ...["-ac", "1", "-c:a", "libvorbis", join(work, "Long hum.ogg")],
  ]);
  execFileSync("ffmpeg", [
    ...["-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=8"],
    ...["-ac", "2", "-c:a", "libvorbis", join(work, "Stereo tone.ogg")],
  ]);
  ({ app } = await startWorkspace(work, downloads));
  await waitForWindow("Vantrel");
});

afterAll(async () => {
  await app?.stop();
  rmSync(work, { recursive: true, force: true });
});

describe("Ogg Vorbis files in the real window", () => {
  it("plays a file made by sox in the editor and exports it as WAV", async () => {
    await openInEditor("Sox chord.ogg", 1);
    // The Original player takes the file: its length is known and it reports no error.
    const player = await app.waitFor<{ duration: number; error: number | null }>(
      `const audio = document.querySelector('audio[aria-label="Original audio"]');
       return audio && audio.readyState >= 1 ? { duration: audio.duration, error: audio.error && audio.error.code } : null;`,
      [],
      30_000,
    );
    expect(player.error).toBeNull();
    expect(Math.abs(player.duration - 6)).toBeLessThan(0.05);
    expect(await app.execute(`return document.querySelector(".file-preview").innerText`)).not.toContain(
      "cannot be played",
    );
    // The trim editor draws the sound it decoded.
    await app.waitFor(`return document.querySelectorAll(".trim-waveform *").length > 10`, [], 30_000);
    await chooseSetting(app, "Output type", "wav");
    const wav = await exportAndWait("Sox chord-vantrel.wav");
    expect(Math.abs(duration(wav) - duration(join(work, "Sox chord.ogg")))).toBeLessThan(0.05);
    expect(await editorStatus()).toBe("Complete");
    await shot("vorbis-wav-exported");
  });

  it("cancels the export of a long file, leaves the window ready, and exports it again", async () => {
    await openInEditor("Long hum.ogg", 2);
    await chooseSetting(app, "Output type", "m4a");
    await app.waitFor(`return !document.querySelector(".export-button")?.disabled`, [], 30_000);
    await app.click(await app.findElement(".export-button"));
    await app.waitFor(`return Boolean(document.querySelector(".cancel-export"))`, [], 30_000);
    expect(await exportLabel()).toBe("Exporting…");
    await app.click(await app.findElement(".cancel-export"));
    await app.waitFor(`return !document.querySelector(".cancel-export")`, [], 10_000);
    expect(await exportLabel()).toBe("Export");
    expect(await editorStatus()).toBe("AbortError: Cancelled");
    const screen = await app.execute<string>(`return document.body.innerText`);
    expect(screen).not.toContain("Exporting");
    expect(screen).toContain("0 of 1 exports complete. Export cancelled; no automatic save started.");
    await shot("vorbis-export-cancelled");

    const m4a = await exportAndWait("Long hum-vantrel.m4a");
    expect(Math.abs(duration(m4a) - LONG_SECONDS)).toBeLessThan(0.05);
    expect(await editorStatus()).toBe("Complete");
  });

  it("exports a batch of three Vorbis files as Ogg in one ZIP", async () => {
    await openInEditor("Stereo tone.ogg", 3);
    await app.click(await app.findElement("button.back-button"));
    await app.keys(["\uE009", "o"]);
    await app.waitFor(`return document.querySelector("dialog[open] h2")?.textContent === "Your files"`);
    await clickText(app, "dialog[open] button", "Select none");
    for (const id of await app.findElements("dialog[open] input[type=checkbox]")) await app.click(id);
    await clickText(app, "dialog[open] button", "Done · 3 selected");
    await app.waitFor(
      `return !document.querySelector("dialog") && document.querySelector("header h1")?.textContent === "Batch Editor"`,
    );
    await chooseSetting(app, "Output type", "ogg");
    await app.click(await app.findElement(".export-button"));
    await app.waitFor(
      `return /3 of 3 exports complete/.test(document.querySelector(".message-line")?.textContent ?? "")`,
      [],
      120_000,
    );
    await waitForFile(downloads, "vantrel-exports.zip");
    const unpacked = join(work, "unzipped");
    execFileSync("unzip", ["-q", join(downloads, "vantrel-exports.zip"), "-d", unpacked]);
    const lengths = Object.fromEntries(readdirSync(unpacked).map((name) => [name, duration(join(unpacked, name))]));
    await shot("vorbis-batch-exported");
    const expected = { "Sox chord-vantrel.ogg": 6, "Long hum-vantrel.ogg": LONG_SECONDS, "Stereo tone-vantrel.ogg": 8 };
    expect(Object.keys(lengths).sort()).toEqual(Object.keys(expected).sort());
    for (const [name, seconds] of Object.entries(expected))
      expect(Math.abs(lengths[name]! - seconds), name).toBeLessThan(0.05);
  });
});
