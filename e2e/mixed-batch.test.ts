/**
 * Everyday files of every kind in the real window, as a user drops them: files it cannot read
 * refused in plain sentences; a photo too large for WebP told so once; a 12-megapixel photo
 * exported as AVIF and opened again as one picture; a 5.1 AAC recording
 * exported with its default "Original" channels; a batch of a PNG with transparency, a CMYK
 * JPEG, an H.264/AAC MP4 and an MP3 made by lame, every row answered, the outputs opened again
 * with ffprobe and ImageMagick.
 * Sample media, all made here: ImageMagick (the PNG with alpha; the JPEG converted with
 * `-colorspace CMYK`; a 4200 × 4000 gradient; a 4000 × 3000 plasma as JPEG), ffmpeg (the MP4 from testsrc2 and a sine; the 5.1
 * AAC in M4A from a sine panned to six channels; the MP4 cut in half, which loses its "moov" box
 * at its end), sox and lame (the MP3), sox again (headerless samples named .mp4), and an empty
 * file, a text file and an SVG written here.
 */
import { execFileSync, spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { dragFilesOntoWindow, waitForFile, waitForWindow } from "./file-driving";
import { startWorkspace, type App } from "./harness";
import { chooseSetting, clickText as clickTextIn } from "./page-driving";

let app: App;
let work: string;
let downloads: string;
const shots = process.env.VANTREL_SCREENSHOTS;

async function shot(name: string) {
  if (shots) await app.screenshot(join(shots, `${name}.png`));
}

const run = (command: string, args: string[]) => execFileSync(command, args, { cwd: work, stdio: "pipe" });
const text = (command: string, args: string[]) => execFileSync(command, args, { encoding: "utf8" }).trim();
const message = () => app.execute<string>(`return document.querySelector(".message-line")?.textContent ?? ""`);
const clickText = (selector: string, label: string) => clickTextIn(app, selector, label);

/** Codec and channel count of each stream of a file, as ffprobe reads them. */
function streams(path: string): string[] {
  return text("ffprobe", [
    "-v",
    "error",
    "-show_entries",
    "stream=codec_type,codec_name,channels",
    "-of",
    "compact=p=0:nk=1",
    path,
  ]).split("\n");
}

/** Drops files on the window and waits until `settled` (a page script) holds. */
async function drop(names: string[], settled: string) {
  await dragFilesOntoWindow(
    names.map((name) => join(work, name)),
    { x: 0.6, y: 0.6 },
    () => app.waitFor(settled, [], 90_000),
  );
}

/** One file dropped alone opens in the file editor. */
const editing = (name: string) =>
  `return document.querySelector(".file-editor h2")?.textContent === ${JSON.stringify(name)}`;
const batchOf = (count: number) =>
  `return document.querySelector("header h1")?.textContent === "Batch Editor" && document.querySelectorAll(".queue-row").length === ${count}`;

/** Waits for the export summary and the download of `name`; answers its path (moved aside for the next run). */
async function exported(summary: RegExp, name: string): Promise<string> {
  await app.waitFor(
    `return /exports complete/.test(document.querySelector(".message-line")?.textContent ?? "")`,
    [],
    240_000,
  );
  expect(await message()).toMatch(summary);
  const path = await waitForFile(downloads, name);
  const kept = join(work, `${Date.now()}-${name}`);
  writeFileSync(kept, readFileSync(path));
  rmSync(path);
  return kept;
}

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "vantrel-e2e-mixed-"));
  downloads = join(work, "Downloads");
  mkdirSync(downloads);
  run("convert", ["-size", "320x240", "radial-gradient:#e04010-none", "alpha.png"]);
  run("convert", ["-size", "400x300", "plasma:fractal", "-seed", "7", "rgb.jpg"]);
  run("convert", ["rgb.jpg", "-colorspace", "CMYK", "cmyk.jpg"]);
  run("convert", ["-size", "4200x4000", "gradient:#204060-#e0c080", "large.png"]);
  run("convert", ["-seed", "7", "-size", "4000x3000", "plasma:fractal", "-quality", "90", "photo.jpg"]);
  // prettier-ignore
  run("ffmpeg", ["-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30", "-f", "lavfi",
    "-i", "sine=frequency=330:sample_rate=48000", "-t", "10", "-pix_fmt", "yuv420p", "-c:v", "libx264",
    "-c:a", "aac", "-b:a", "128k", "clip.mp4"]);
  run("sox", ["-n", "-r", "44100", "-c", "2", "tone.wav", "synth", "6", "sine", "440", "sine", "554"]);
  run("lame", ["--quiet", "-b", "160", "tone.wav", "tone.mp3"]);
  // prettier-ignore
  run("ffmpeg", ["-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "6",
    "-af", "pan=5.1|FL=c0|FR=c0|FC=c0|LFE=c0|BL=c0|BR=c0", "-c:a", "aac", "-b:a", "256k", "surround.m4a"]);
  const clip = readFileSync(join(work, "clip.mp4"));
  writeFileSync(join(work, "cut-off.mp4"), clip.subarray(0, clip.length / 2));
  writeFileSync(join(work, "empty.mp4"), "");
  writeFileSync(join(work, "notes.mp4"), "Shopping list: milk, bread, tea.\n");
  writeFileSync(join(work, "drawing.svg"), '<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64"/>\n');
  // Headerless samples: binary bytes that no container reader recognises.
  run("sox", ["tone.wav", "-t", "raw", "samples.mp4"]);
  expect(text("identify", ["-format", "%[colorspace]", join(work, "cmyk.jpg")])).toBe("CMYK");
  expect(streams(join(work, "surround.m4a"))).toEqual(["aac|audio|6"]);

  ({ app } = await startWorkspace(work, downloads));
  await waitForWindow("Vantrel");
});

afterAll(async () => {
  await app?.stop();
  rmSync(work, { recursive: true, force: true });
});

describe("everyday files of every kind in the real window", () => {
  it("says what is wrong with each file it cannot read", async () => {
    const names = ["empty.mp4", "notes.mp4", "cut-off.mp4", "drawing.svg", "samples.mp4"];
    await drop(names, `return document.querySelector(".message-line")?.textContent.includes("${names.at(-1)}:")`);
    await shot("unreadable-files");
    const lines = (await message()).split("\n").filter(Boolean);
    console.info(lines.join("\n"));
    const unknown = "Error: Input has an unsupported or unrecognizable format.";
    expect(lines).toEqual([
      `empty.mp4: ${unknown}`,
      `notes.mp4: ${unknown}`,
      "cut-off.mp4: Error: This file is incomplete or damaged and cannot be read. Choose a complete copy of it.",
      `drawing.svg: ${unknown}`,
      `samples.mp4: ${unknown}`,
    ]);
  });

  it("names a photo too large for WebP in one sentence", async () => {
    await drop(["large.png"], editing("large.png"));
    await chooseSetting(app, "Output type", "webp");
    await app.click(await app.findElement(".export-button"));
    await app.waitFor(
      `return /exports complete/.test(document.querySelector(".message-line")?.textContent ?? "")`,
      [],
      120_000,
    );
    expect(await app.execute(`return document.querySelector(".file-status")?.textContent`)).toBe(
      "Error: Web image encoding is limited to 16 megapixels; resize the image first.",
    );
    await app.click(await app.findElement(".remove-file"));
    await app.waitFor(`return Boolean(document.querySelector(".welcome"))`);
  });

  it("exports a 12-megapixel photo as one AVIF picture of its size, close to the photo", async () => {
    await drop(["photo.jpg"], editing("photo.jpg"));
    await chooseSetting(app, "Output type", "avif");
    await app.click(await app.findElement(".export-button"));
    const avif = await exported(/1 of 1 exports complete/, "photo-vantrel.avif");
    await shot("avif-photo-exported");
    // One AV1 picture, not an image grid (which ffmpeg before version 7 cannot read).
    expect(readFileSync(avif).includes("grid")).toBe(false);
    expect(text("identify", ["-format", "%m %w×%h", avif])).toBe("HEIC 4000×3000");
    run("avifdec", [avif, "photo-avif.png"]);
    // Mean absolute error as a fraction of full scale (on standard error; exit status 1 when
    // the pictures differ at all): quality 75 gives about 1 %.
    const compared = spawnSync("compare", ["-metric", "MAE", "photo.jpg", "photo-avif.png", "null:"], { cwd: work });
    expect(Number(/\(([\d.e-]+)\)/.exec(compared.stderr.toString())?.[1])).toBeLessThan(0.02);
    await app.click(await app.findElement(".remove-file"));
    await app.waitFor(`return Boolean(document.querySelector(".welcome"))`);
  });

  it("exports a 5.1 AAC recording with its default channels, and refuses MP3 before export", async () => {
    await drop(["surround.m4a"], editing("surround.m4a"));
    await app.execute(`[...document.querySelectorAll(".settings-aside details")].forEach((d) => (d.open = true))`);
    const channels = () =>
      app.execute<string>(
        `return [...document.querySelectorAll(".settings-aside label")].find((l) => l.textContent.trim().startsWith("Channels"))?.querySelector("select").selectedOptions[0].textContent`,
      );
    expect(await channels()).toBe("Original · 6 channels");
    const alert = () =>
      app.execute<string | null>(`return document.querySelector(".settings-aside [role=alert]")?.textContent ?? null`);

    for (const [format, codec] of [
      ["m4a", "aac"],
      ["ogg", "opus"],
    ] as const) {
      await chooseSetting(app, "Output type", format);
      expect(await alert()).toBeNull();
      await app.click(await app.findElement(".export-button"));
      const output = await exported(/1 of 1 exports complete/, `surround-vantrel.${format}`);
      expect(streams(output)).toEqual([`${codec}|audio|2`]);
      const seconds = Number(
        text("ffprobe", ["-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", output]),
      );
      expect(Math.abs(seconds - 6)).toBeLessThan(0.15);
    }

    // MP3 takes mono or stereo only: the panel says so before anything is exported.
    await chooseSetting(app, "Output type", "mp3");
    await app.waitFor(`return document.querySelector(".settings-aside [role=alert]")`);
    expect(await alert()).toBe("Choose mono or stereo for MP3 output.");
    await shot("surround-mp3-before-export");
    await chooseSetting(app, "Channels", "2");
    await app.waitFor(`return !document.querySelector(".settings-aside [role=alert]")`);
    await app.click(await app.findElement(".export-button"));
    const mp3 = await exported(/1 of 1 exports complete/, "surround-vantrel.mp3");
    expect(streams(mp3)).toEqual(["mp3|audio|2"]);

    await app.click(await app.findElement(".remove-file"));
    await app.waitFor(`return Boolean(document.querySelector(".welcome"))`);
  });

  it("answers every row of a batch of a still, a CMYK JPEG, a video and an MP3", async () => {
    await drop(["alpha.png", "cmyk.jpg", "clip.mp4", "tone.mp3"], batchOf(4));
    // Pictures without sound beside sound without a picture share no output type.
    const offered = () =>
      app.execute<string[]>(
        `return [...document.querySelector(".settings-aside select").options].map((o) => (o.disabled ? "-" : "") + o.value)`,
      );
    expect(await offered()).toEqual(["-"]);
    // A value the list does not hold (how a script sets "mp4" there) changes nothing.
    await chooseSetting(app, "Output type", "mp4");
    await app.click(await app.findElement(".export-button"));
    const first = await exported(/4 of 4 exports complete/, "vantrel-exports.zip");
    const unpacked = join(work, "first");
    execFileSync("unzip", ["-q", first, "-d", unpacked]);
    expect(readdirSync(unpacked).sort()).toEqual([
      "alpha-vantrel.png",
      "clip-vantrel.mp4",
      "cmyk-vantrel.png",
      "tone-vantrel.wav",
    ]);
    const picture = (name: string) =>
      text("identify", ["-format", "%m %wx%h %[channels]", join(unpacked, name)]).toLowerCase();
    expect(picture("alpha-vantrel.png")).toMatch(/^png 320x240 srgba/);
    expect(picture("cmyk-vantrel.png")).toMatch(/^png 400x300 srgb/);
    // The CMYK photo keeps its colours (a decoder that ignores the Adobe inversion turns it negative).
    // compare answers the distance on standard error, "<absolute> (<normalised>)".
    const compared = spawnSync(
      "compare",
      ["-metric", "RMSE", join(work, "rgb.jpg"), join(unpacked, "cmyk-vantrel.png"), "null:"],
      {
        encoding: "utf8",
      },
    );
    const normalised = Number(/\(([\d.e-]+)\)/.exec(compared.stderr)?.[1]);
    expect(normalised, compared.stderr).toBeLessThan(0.05);
    expect(streams(join(unpacked, "clip-vantrel.mp4"))).toEqual(["h264|video", "aac|audio|1"]);
    expect(streams(join(unpacked, "tone-vantrel.wav"))).toEqual(["pcm_s16le|audio|2"]);

    // One output type for the pictures: the MP3 set aside while it is chosen, then back.
    const toggle = async (name: string, label: string) => {
      await clickText(".queue-row .actions-button", `Actions for ${name}`);
      // The menu stands where it opened: a click without scrolling the page first.
      const item = await app.waitFor<string>(
        `return [...document.querySelectorAll(".workspace-menu button")].find((b) => b.textContent.trim() === arguments[0])`,
        [label],
      );
      await app.click((item as unknown as Record<string, string>)["element-6066-11e4-a52e-4f735466cecf"]!);
      await app.waitFor(`return !document.querySelector(".workspace-menu")`);
    };
    await toggle("tone.mp3", "Disable file");
    await app.waitFor(
      `return [...document.querySelector(".settings-aside select").options].some((o) => o.value === "mp4")`,
    );
    await chooseSetting(app, "Output type", "mp4");
    await toggle("tone.mp3", "Enable file");
    await app.waitFor(`return document.querySelector(".export-button")?.title === "Export 4 files"`);
    await app.click(await app.findElement(".export-button"));
    const second = await exported(/4 of 4 exports complete/, "vantrel-exports.zip");
    const statuses = await app.execute<string[]>(
      `return [...document.querySelectorAll(".queue-row .queue-status")].map((s) => s.textContent)`,
    );
    expect(statuses).toEqual(["Complete", "Complete", "Complete", "Complete"]);
    await shot("mixed-batch-answered");
    const again = join(work, "second");
    execFileSync("unzip", ["-q", second, "-d", again]);
    expect(readdirSync(again).sort()).toEqual([
      "alpha-vantrel.mp4",
      "clip-vantrel.mp4",
      "cmyk-vantrel.mp4",
      "tone-vantrel.wav",
    ]);
    for (const still of ["alpha-vantrel.mp4", "cmyk-vantrel.mp4"]) {
      expect(streams(join(again, still)), still).toEqual(["h264|video"]);
    }
  });
});
