/**
 * A joined WAV with a shared music layer in the real window, as a user: two quiet tones chosen in
 * the GTK dialog, "Join into one file" as WAV, a loud music file added as a shared audio layer
 * from 1 s to 3 s, the audio preview generated and listened to, the joined file renamed through
 * the save panel's name button and exported. The saved file carries its new name, is the file
 * the preview measured, and is louder where the music plays (ffmpeg's astats).
 * Sample media: made here with sox (two quiet sine tones and a loud one, 48 kHz stereo WAV).
 */
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { formatByteSize } from "../interface/src/engine/estimates/byte-size";
import { answerDialog, sleep, waitForFile, waitForWindow } from "./file-driving";
import { startWorkspace, type App } from "./harness";
import { loudness } from "./layered-media";
import { chooseSetting, clickText, exportSingleOutput, typeInto } from "./page-driving";

let app: App;
let work: string;
let downloads: string;
const shots = process.env.VANTREL_SCREENSHOTS;

async function shot(name: string, selector: string) {
  if (!shots) return;
  await app.execute(`document.querySelector(arguments[0])?.scrollIntoView({ block: "start" })`, [selector]);
  // The window's snapshot lags the page by a few frames.
  await sleep(500);
  await app.screenshot(join(shots, `${name}.png`));
}

const text = (selector: string) =>
  app.execute<string | undefined>(`return document.querySelector(arguments[0])?.textContent.trim()`, [selector]);

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "vantrel-e2e-joined-sound-"));
  downloads = join(work, "Downloads");
  const tone = (name: string, seconds: number, hertz: number, volume: number) =>
    execFileSync(
      "sox",
      ["-n", "-r", "48000", "-c", "2", "-b", "16", join(work, name), "synth", String(seconds)].concat([
        "sine",
        String(hertz),
        "vol",
        String(volume),
      ]),
    );
  tone("Low.wav", 2, 220, 0.03);
  tone("High.wav", 2, 330, 0.03);
  tone("music.wav", 4, 660, 0.5);
  ({ app } = await startWorkspace(work, downloads));
  await waitForWindow("Vantrel");
});

afterAll(async () => {
  await app?.stop();
  if (work) rmSync(work, { recursive: true, force: true });
});

describe("a joined WAV with a shared music layer in the real window", () => {
  it("joins two tones as one WAV and lays the music over 1–3 s", async () => {
    await app.click(await app.findElement("button.choose-files"));
    await answerDialog("Add files to Vantrel", join(work, "Low.wav"));
    await app.waitFor(`return document.querySelector("header h1")?.textContent === "File Editor"`, [], 60_000);
    await app.click(await app.findElement("button.back-button"));
    await clickText(app, "button", "Add files");
    await clickText(app, "dialog[open] button.primary", "Add files");
    await answerDialog("Add files to Vantrel", join(work, "High.wav"));
    await app.waitFor(`return document.querySelectorAll(".queue-row").length === 2`, [], 60_000);

    await clickText(app, ".settings-aside label", "Join into one file");
    await app.waitFor(`return Boolean(document.querySelector(".settings-aside .single-output"))`);
    await chooseSetting(app, "Output type", "wav");
    await app.waitFor(
      `return document.querySelector(".joined-preview header .small")?.textContent === "WAV · 0:04.0 · 2 clips"`,
    );

    await clickText(app, ".layers-panel button", "Add audio layer");
    await app.chooseFile(await app.findElement(".layers-panel input[type=file]"), join(work, "music.wav"));
    await app.waitFor(`return document.querySelector(".layer-settings")?.getAttribute("aria-label") === arguments[0]`, [
      "Settings for music.wav",
    ]);
    await typeInto(app, ".layer-settings", "Start (s)", "1");
    await typeInto(app, ".layer-settings", "End (s)", "3");
    await app.waitFor(`return document.querySelector(".layers-panel").innerText.includes("1.00s–3.00s")`);
  });

  it("prepares the audio preview of the whole output beside the originals", async () => {
    await clickText(app, ".joined-preview button", "Generate audio preview");
    await app.waitFor(
      `return [...document.querySelectorAll(".joined-preview audio")].filter((a) => a.src.startsWith("blob:")).length === 2`,
      [],
      120_000,
    );
    expect(await text(".joined-preview .audio-preview h3")).toBe("Listen before exporting");
    expect(await text(".joined-preview .size-box .small")).toBe("Total export size");
    // Both players hold the whole four seconds.
    await app.waitFor(
      `return [...document.querySelectorAll(".joined-preview audio")].every((a) => Math.abs(a.duration - 4) < 0.1)`,
      [],
      20_000,
    );
    await shot("joined-wav-audio-preview", ".joined-preview");
  });

  it("renames the joined file through the name button and saves it under that name, music included", async () => {
    const measured = await text(".joined-preview .size-box strong");
    await clickText(app, ".save-panel button", "Rename output for Joined audio");
    await app.waitFor(`return Boolean(document.querySelector("dialog[open]"))`);
    // One file alone: no batch pattern to choose.
    expect(await app.execute(`return document.querySelectorAll("dialog[open] input[type=radio]").length`)).toBe(0);
    await typeInto(app, "dialog[open]", "Name for Joined audio", "Tones with music");
    await clickText(app, "dialog[open] button", "Save");
    await app.waitFor(
      `return document.querySelector(".save-panel .output-filename")?.textContent.trim() === arguments[0]`,
      ["Tones with music.wav"],
    );
    await shot("joined-wav-renamed", ".save-panel");

    expect(await exportSingleOutput(app, 120_000)).toMatch(/^Combined export complete\./);
    const path = await waitForFile(downloads, "Tones with music.wav");

    // The prepared preview is what was saved: the size it showed is the file's.
    expect(formatByteSize(statSync(path).size)).toBe(measured);
    const seconds = Number(
      execFileSync("ffprobe", ["-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path], {
        encoding: "utf8",
      }),
    );
    expect(Math.abs(seconds - 4)).toBeLessThan(0.15);
    const before = loudness(path, 0.1, 0.8);
    const during = loudness(path, 1.2, 1.6);
    const after = loudness(path, 3.2, 0.7);
    console.info(`RMS level dB: ${before} before, ${during} with the music, ${after} after`);
    expect(during - before).toBeGreaterThan(15);
    expect(during - after).toBeGreaterThan(15);
  });
});
