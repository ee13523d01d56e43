/**
 * Joins in the real window, as a user: a 1080p H.264 MP4 (30 fps, with sound), a 720p VP9 WebM
 * (25 fps, with sound) and a 4:3 PNG chosen in the GTK dialog, the batch set to "Join into one
 * file" and exported as one MP4, one WebM, one GIF and one WAV. Each download is opened by
 * ffprobe, and frames on both sides of each seam are read back by ffmpeg.
 * Sample media: made here with Debian's ffmpeg (flat colour fields and sine tones) and
 * ImageMagick (a flat orange picture).
 */
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { answerDialog, sleep, waitForFile, waitForWindow } from "./file-driving";
import { startWorkspace, type App } from "./harness";
import { clickText as clickTextIn, exportSingleOutput } from "./page-driving";

let app: App;
let work: string;
let downloads: string;
const shots = process.env.VANTREL_SCREENSHOTS;

/** The three sources in queue order, their colour and the seconds each lasts in the join. */
const SOURCES = [
  { name: "Wide.mp4", rgb: [32, 80, 208], seconds: 3 },
  { name: "Mid.webm", rgb: [48, 192, 64], seconds: 2 },
  { name: "Still.png", rgb: [255, 128, 0], seconds: 1 },
];
const TOTAL = 6;

async function shot(name: string) {
  if (shots) await app.screenshot(join(shots, `${name}.png`));
}

const clickText = (selector: string, text: string) => clickTextIn(app, selector, text);

async function chooseOutputType(value: string) {
  const done = await app.execute<boolean>(
    `const field = [...document.querySelectorAll(".settings-aside .single-output label")].find((l) => l.textContent.trim().startsWith("Output type"));
     const control = field?.querySelector("select");
     if (!control) return false;
     control.value = arguments[0];
     control.dispatchEvent(new Event("change", { bubbles: true }));
     return true;`,
    [value],
  );
  expect(done).toBe(true);
}

function probe(path: string) {
  const out = JSON.parse(
    execFileSync("ffprobe", ["-v", "error", "-show_format", "-show_streams", "-of", "json", path], {
      encoding: "utf8",
    }),
  ) as {
    format: { duration: string };
    streams: {
      codec_type: string;
      codec_name: string;
      width?: number;
      height?: number;
      duration?: string;
    }[];
  };
  const video = out.streams.find((s) => s.codec_type === "video");
  const audio = out.streams.find((s) => s.codec_type === "audio");
  return { duration: Number(out.format.duration), video, audio };
}

/** The colour of the block at (x, y) of the frame shown at `time`; the frame is kept as a PNG for looking at. */
function pixel(path: string, time: number, x: number, y: number, keep: string): number[] {
  const frame = join(shots ?? join(work, "frames"), `${keep}-${time.toFixed(2)}.png`);
  execFileSync("ffmpeg", ["-v", "error", "-y", "-ss", String(time), "-i", path, "-frames:v", "1", frame]);
  const rgb = execFileSync("ffmpeg", [
    "-v",
    "error",
    "-i",
    frame,
    "-vf",
    `crop=8:8:${x}:${y}`,
    "-f",
    "rawvideo",
    "-pix_fmt",
    "rgb24",
    "-",
  ]);
  // The mean of an 8 × 8 block, so that a dithered GIF reads as its colour.
  const mean = [0, 0, 0];
  for (let i = 0; i < rgb.length; i++) mean[i % 3]! += rgb[i]! / (rgb.length / 3);
  return mean.map(Math.round);
}

const near = (actual: number[], expected: number[], slack = 40) =>
  actual.every((value, i) => Math.abs(value - expected[i]!) <= slack);

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "vantrel-e2e-joins-"));
  downloads = join(work, "Downloads");
  mkdirSync(join(work, "frames"));
  const tone = (seconds: number) => ["-f", "lavfi", "-i", `sine=frequency=440:sample_rate=48000:duration=${seconds}`];
  const hex = (rgb: number[]) => `0x${rgb.map((v) => v.toString(16).padStart(2, "0")).join("")}`;
  execFileSync("ffmpeg", [
    ...["-v", "error", "-y", "-f", "lavfi", "-i", `color=c=${hex(SOURCES[0]!.rgb)}:s=1920x1080:r=30:d=3`],
    ...tone(3),
    ...["-pix_fmt", "yuv420p", "-c:v", "libx264", "-c:a", "aac", "-ac", "2", "-shortest", "-movflags", "+faststart"],
    join(work, "Wide.mp4"),
  ]);
  execFileSync("ffmpeg", [
    ...["-v", "error", "-y", "-f", "lavfi", "-i", `color=c=${hex(SOURCES[1]!.rgb)}:s=1280x720:r=25:d=2`],
    ...tone(2),
    ...["-pix_fmt", "yuv420p", "-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8"],
    ...["-c:a", "libopus", "-ac", "2", "-shortest"],
    join(work, "Mid.webm"),
  ]);
  execFileSync("convert", ["-size", "800x600", "xc:#ff8000", join(work, "Still.png")]);
  ({ app } = await startWorkspace(work, downloads));
  await waitForWindow("Vantrel");
});

afterAll(async () => {
  await app?.stop();
  if (work) rmSync(work, { recursive: true, force: true });
});

describe("joins in the real window", () => {
  it("adds the three files and joins the batch into one file", async () => {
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
    await app.waitFor(`return document.querySelector("header h1")?.textContent === "Batch Editor"`, [], 10_000);
    await app.waitFor(`return document.querySelectorAll(".queue-row").length === 3`);
    await clickText(".settings-aside label", "Join into one file");
    await app.waitFor(`return Boolean(document.querySelector(".settings-aside .single-output"))`);
    expect(await app.execute(`return document.querySelector(".export-button")?.getAttribute("aria-label")`)).toMatch(
      /^Export joined (MP4|WEBM) file$/,
    );
    await chooseOutputType("mp4");
    await app.waitFor(
      `return document.querySelector(".joined-preview header .small")?.textContent === "MP4 · 0:06.0 · 3 clips"`,
    );
    // The preview comparison renders its first section beside the originals.
    await app.waitFor(
      `return document.querySelectorAll(".joined-preview img[alt='Original frame'], .joined-preview img[alt='Encoded output frame']").length === 2`,
      [],
      120_000,
    );
    await shot("joined-mp4-settings");
    await app.execute(`document.querySelector(".joined-preview").scrollIntoView({ block: "start" })`);
    await sleep(500);
    await shot("joined-mp4-preview");

    // Play runs the section with the originals and the output side by side, each drawn into its
    // canvas while it plays; the page notes the first frame where both draw.
    await app.execute(
      `window.bothPlayed = false;
       const look = () => {
         const canvases = [...document.querySelectorAll(".joined-preview canvas")];
         if (canvases.length === 2 && canvases.every((c) => c.width > 1)) window.bothPlayed = true;
         else requestAnimationFrame(look);
       };
       requestAnimationFrame(look);`,
    );
    await clickText(".joined-preview button", "Play preview");
    await app.waitFor(`return window.bothPlayed`, [], 30_000);
    expect(await app.execute(`return document.querySelector(".joined-preview .error-line")?.textContent ?? ""`)).toBe(
      "",
    );

    // Each row shows its part of the joined file: the output's format, its share of the size,
    // the canvas and the seconds it lasts; the still's seconds are its duration button.
    const parts = await app.execute(
      `return [...document.querySelectorAll(".queue-row")].map((row) =>
        [...row.querySelectorAll(".output.value-format, .output.value-dimensions")].map((cell) =>
          cell.textContent.replace(/\\s+/g, " ").trim()))`,
    );
    expect((parts as string[][]).map(([format, dims]) => [format!.split(" · ")[0], dims])).toEqual([
      ["MP4", "1920 × 1080 · 3.00 s"],
      ["MP4", "1920 × 1080 · 2.01 s"],
      ["MP4", "1920 × 1080 · 1.00 s"],
    ]);
    expect((parts as string[][]).every(([format]) => /^MP4 · ≈ \d/.test(format!))).toBe(true);
    expect(await app.execute(`return document.querySelectorAll(".queue-row .duration-button").length`)).toBe(1);
  });

  const CASES = [
    {
      format: "mp4",
      file: "Joined video-vantrel.mp4",
      codec: "h264",
      size: [1920, 1080],
      sound: "aac",
    },
    {
      format: "webm",
      file: "Joined video-vantrel.webm",
      codec: "vp9",
      size: [1920, 1080],
      sound: "opus",
    },
    {
      format: "gif",
      file: "Joined animation-vantrel.gif",
      codec: "gif",
      size: [640, 360],
      sound: undefined,
    },
    {
      format: "wav",
      file: "Joined audio-vantrel.wav",
      codec: undefined,
      size: undefined,
      sound: "pcm_s16le",
    },
  ];

  it.each(CASES)("exports the join as $format", async ({ format, file, codec, size, sound }) => {
    await chooseOutputType(format);
    await app.waitFor(`return document.querySelector(".export-button")?.getAttribute("aria-label") === arguments[0]`, [
      `Export joined ${format.toUpperCase()} file`,
    ]);
    expect(await exportSingleOutput(app, 170_000)).toMatch(/^Combined export complete\./);
    await shot(`joined-${format}-done`);
    const path = await waitForFile(downloads, file);
    const found = probe(path);
    console.info(
      `${file}: ${found.duration} s, ${found.video?.codec_name ?? "-"} ${found.video?.width ?? ""}×${found.video?.height ?? ""}, ${found.audio?.codec_name ?? "no sound"}`,
    );
    // The sum of the segments: both clips as long as ffprobe reads them, the still its default second.
    const sum = probe(join(work, "Wide.mp4")).duration + probe(join(work, "Mid.webm")).duration + 1;
    expect(Math.abs(found.duration - sum), `${found.duration} s against ${sum} s`).toBeLessThan(0.15);
    expect(found.video?.codec_name).toBe(codec);
    if (size) expect([found.video?.width, found.video?.height]).toEqual(size);
    expect(found.audio?.codec_name).toBe(sound);
    if (!size) return;

    // Each seam: the colour just before and just after it, at the centre; the still is pillarboxed.
    const [width, height] = size as [number, number];
    let seam = 0;
    for (const [index, source] of SOURCES.entries()) {
      const before = pixel(path, seam + 0.2, width / 2, height / 2, `${format}-${index}`);
      expect(near(before, source.rgb), `${format} ${source.name} at ${seam + 0.2} s: ${before}`).toBe(true);
      seam += source.seconds;
      const last = pixel(path, seam - 0.2, width / 2, height / 2, `${format}-${index}`);
      expect(near(last, source.rgb), `${format} ${source.name} at ${seam - 0.2} s: ${last}`).toBe(true);
    }
    const bar = pixel(path, TOTAL - 0.5, 0, height / 2, `${format}-bar`);
    expect(near(bar, [0, 0, 0]), `${format} pillarbox ${bar}`).toBe(true);
  });

  it("compares the whole sound output with the originals", async () => {
    await chooseOutputType("wav");
    await clickText(".joined-preview button", "Generate audio preview");
    await app.waitFor(`return document.querySelectorAll(".joined-preview audio").length === 2`, [], 120_000);
    const sources = await app.execute<string[]>(
      `return [...document.querySelectorAll(".joined-preview audio")].map((a) => a.src.slice(0, 5))`,
    );
    expect(sources).toEqual(["blob:", "blob:"]);
    expect(await app.execute(`return document.querySelector(".joined-preview .size-box .small").textContent`)).toBe(
      "Total export size",
    );
    await shot("joined-wav-comparison");
  });
});
