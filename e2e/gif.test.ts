// Animated GIF output and image slideshows in the real window (WebKitGTK): a 10 s 1080p clip as a
// 480 px, 10 fps GIF and a three-image slideshow, each opened by ImageMagick and gifsicle, and a
// frame of each compared with what ffmpeg or ImageMagick make of the same source.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { repoRoot } from "./harness";
import { openEngineWindow, type EngineWindow } from "./engine-window";

let dir: string;
let window: EngineWindow;

const run = (command: string, args: string[]) =>
  execFileSync(command, args, { encoding: "utf8", maxBuffer: 16 * 1024 * 1024 });

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), "vantrel-gif-e2e-"));
  execFileSync(join(repoRoot, "tools/make-fixtures.sh"), ["--large", dir]);
  // Three stills of other shapes and kinds: a wide JPEG gradient, a tall PNG with a transparent
  // surround, ImageMagick's built-in logo as a square-ish PNG.
  run("convert", ["-size", "800x400", "gradient:red-yellow", join(dir, "wide.jpg")]);
  run("convert", [
    "-size",
    "300x500",
    "xc:none",
    "-fill",
    "#2060ff",
    "-draw",
    "circle 150,250 150,120",
    join(dir, "tall.png"),
  ]);
  run("convert", ["logo:", "-resize", "400x300!", join(dir, "logo.png")]);
  window = await openEngineWindow({ fixtures: dir });
});

afterAll(async () => {
  await window?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

const BLOB_TO_BASE64 = `const base64 = (blob) => new Promise((resolve, reject) => {
  const reader = new FileReader();
  reader.onload = () => resolve(String(reader.result).split(",")[1]);
  reader.onerror = () => reject(reader.error);
  reader.readAsDataURL(blob);
});`;

/** gifsicle's account of a GIF, and ImageMagick's frame sizes and delays. */
function inspect(path: string) {
  const info = run("gifsicle", ["--info", path]);
  const frames = run("identify", ["-format", "%w %h %T\\n", path]).trim().split("\n");
  return { info, frames };
}

/** The root-mean-square difference of two pictures, 0 to 1, as ImageMagick measures it. */
function difference(a: string, b: string): number {
  try {
    execFileSync("compare", ["-metric", "RMSE", a, b, "null:"], { stdio: "pipe" });
    return 0;
  } catch (error) {
    const text = String((error as { stderr?: Buffer }).stderr ?? "");
    const match = text.match(/\(([\d.e-]+)\)/);
    if (!match) throw error;
    return Number(match[1]);
  }
}

describe("GIF output in the real window", () => {
  it("a 10 s 1080p clip as a 480 px, 10 fps GIF", async () => {
    const answer = await window.run<{ data: string; ms: number; progress: number[] }>(
      `${BLOB_TO_BASE64}
       const { exportItem } = await load("/src/engine/export-item.ts");
       const file = await fixture(args[0]);
       const item = { kind: "video", inputFormat: "MP4", file, width: 1920, height: 1080, duration: 10, cursor: 0, audio: true, frameRate: 30 };
       const progress = [];
       const started = performance.now();
       const result = await exportItem(item, { format: "gif", start: 0, end: 10, resizeMode: "width", width: 480, gifFps: 10 }, (p) => progress.push(p));
       const ms = performance.now() - started;
       return { data: await base64(result.blob), ms, progress };`,
      [`/@fs${dir}/h264-aac-1080p-10s.mp4`],
    );
    const path = join(dir, "clip.gif");
    writeFileSync(path, Buffer.from(answer.data, "base64"));
    console.log(`10 s 1080p → 480 px 10 fps GIF in the window: ${(answer.ms / 1000).toFixed(2)} s`);

    const { info, frames } = inspect(path);
    expect(frames).toHaveLength(100);
    expect(new Set(frames)).toEqual(new Set(["480 270 10"]));
    expect(info).toMatch(/100 images/);
    expect(info).toMatch(/loop forever/);
    expect(info).toMatch(/global color table \[256\]/);
    expect(info).not.toMatch(/transparent/);
    expect(info).not.toMatch(/local color table/);
    expect(answer.progress.at(-1)).toBe(1);

    // Frame 50 (5.0 s) against ffmpeg's frames at 5.0 s and, to show the measure tells frames
    // apart, at 2.0 s, scaled to the same size; all blurred a little so the dither pattern evens out.
    const ffmpegFrame = (seconds: number) => {
      const frame = join(dir, `ffmpeg-${seconds}.png`);
      run("ffmpeg", [
        "-hide_banner",
        "-loglevel",
        "error",
        "-y",
        "-ss",
        String(seconds),
        "-i",
        join(dir, "h264-aac-1080p-10s.mp4"),
        "-frames:v",
        "1",
        "-vf",
        "scale=480:270,gblur=sigma=1.5",
        frame,
      ]);
      return frame;
    };
    run("convert", [`${path}[50]`, "-blur", "0x1.5", join(dir, "clip-50.png")]);
    const same = difference(join(dir, "clip-50.png"), ffmpegFrame(5));
    const other = difference(join(dir, "clip-50.png"), ffmpegFrame(2));
    console.log(`frame at 5.0 s vs ffmpeg: RMSE ${same.toFixed(3)} (at 2.0 s: ${other.toFixed(3)})`);
    expect(same).toBeLessThan(0.08);
    expect(other).toBeGreaterThan(same * 1.4);
  });

  it("three still images as a transparent slideshow that repeats", async () => {
    const answer = await window.run<{ data: string; duration: number }>(
      `${BLOB_TO_BASE64}
       const { combineImages } = await load("/src/engine/slideshow/index.ts");
       const { loadImageInfo } = await load("/src/engine/still/decode.ts");
       const items = [];
       for (const [url, seconds] of args[0]) {
         const file = await fixture(url);
         const info = await loadImageInfo(file);
         items.push({ kind: "image", inputFormat: "PNG", file, width: info.width, height: info.height, duration: 0, cursor: 0, audio: false,
                      preview: info.preview, settings: { format: "png", start: 0, end: 0 }, sequenceSeconds: seconds ?? undefined });
       }
       const options = { format: "gif", seconds: 1, width: 480, height: 360, fit: "contain", fps: 10, quality: 75, loop: false, repeat: 3,
                         colors: 64, background: "#ffffff", transparent: true };
       const result = await combineImages(items, options);
       return { data: await base64(result.blob), duration: result.duration };`,
      [
        [
          [`/@fs${dir}/wide.jpg`, null],
          [`/@fs${dir}/tall.png`, 0.125],
          [`/@fs${dir}/logo.png`, 2],
        ],
      ],
    );
    const path = join(dir, "slides.gif");
    writeFileSync(path, Buffer.from(answer.data, "base64"));
    // The images' own seconds, while the frame delays below are rounded to hundredths.
    expect(answer.duration).toBeCloseTo(3.125, 9);

    const { info, frames } = inspect(path);
    expect(frames).toEqual(["480 360 100", "480 360 13", "480 360 200"]);
    expect(info).toMatch(/3 images/);
    expect(info).toMatch(/loop count 3/);
    expect(info).toMatch(/global color table \[64\]/);
    expect(info.match(/transparent 0/g)).toHaveLength(3);
    expect(info.match(/disposal background/g)).toHaveLength(3);

    // The tall image's frame against ImageMagick's own fit of it into 480 × 360, both flattened on white.
    run("convert", [`${path}[1]`, "-background", "white", "-flatten", join(dir, "slide-1.png")]);
    run("convert", [
      join(dir, "tall.png"),
      "-resize",
      "480x360",
      "-background",
      "white",
      "-gravity",
      "center",
      "-extent",
      "480x360",
      "-flatten",
      join(dir, "magick-1.png"),
    ]);
    expect(difference(join(dir, "slide-1.png"), join(dir, "magick-1.png"))).toBeLessThan(0.08);
  });
});
