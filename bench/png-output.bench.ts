/**
 * A 20-megapixel JPEG to PNG in the real window against ImageMagick's `convert` on the same file
 * in the same run (goal ≤ 2× the native time). Each side is timed from the JPEG file to the PNG
 * bytes: in the window the engine decodes the JPEG into a canvas and encodes it as the still
 * road does. Median of several runs; prints the ratio and both sizes.
 *
 * The picture is made by ffmpeg at run time: seeded gradients with fine noise, 5472 × 3648,
 * saved as JPEG, so it has photo-like detail everywhere.
 */
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect, test } from "vitest";
import { openEngineWindow } from "../e2e/engine-window";
import { median, timed } from "./measure";

const RUNS = Number(process.env.VANTREL_BENCH_RUNS ?? 3);

test("20 MP JPEG to PNG: window vs ImageMagick", async () => {
  const dir = mkdtempSync(join(tmpdir(), "vantrel-png-bench-"));
  try {
    const jpeg = join(dir, "photo.jpg");
    execFileSync("ffmpeg", [
      "-v",
      "error",
      "-f",
      "lavfi",
      "-i",
      "gradients=s=5472x3648:seed=7,noise=alls=6:allf=t",
      "-frames:v",
      "1",
      "-q:v",
      "3",
      jpeg,
    ]);

    const native: number[] = [];
    for (let run = 0; run < RUNS; run++) native.push(timed("convert", [jpeg, join(dir, "out.png")]));
    const nativeSize = statSync(join(dir, "out.png")).size;

    const window = await openEngineWindow({ fixtures: dir });
    let measured: { width: number; height: number; times: number[]; size: number; type: string };
    try {
      measured = await window.run(
        `const { decodeToCanvas } = await load("/src/engine/still/decode.ts");
         const { encodeCanvas } = await load("/src/engine/still/encode.ts");
         const file = await fixture(args[0]);
         const times = [];
         let png, width, height;
         for (let run = 0; run < args[1]; run++) {
           const started = performance.now();
           const canvas = await decodeToCanvas(file);
           png = await encodeCanvas(canvas, "png");
           times.push(performance.now() - started);
           width = canvas.width;
           height = canvas.height;
           canvas.width = 0;
         }
         return { width, height, times, size: png.size, type: png.type };`,
        [`/@fs${jpeg}`, RUNS],
        600_000,
      );
    } finally {
      await window.close();
    }
    expect([measured.width, measured.height, measured.type]).toEqual([5472, 3648, "image/png"]);
    const ours = median(measured.times);
    const theirs = median(native);
    console.log(
      `png: window ${(ours / 1000).toFixed(2)} s (${measured.size} bytes), convert ${(theirs / 1000).toFixed(2)} s (${nativeSize} bytes), ` +
        `ratio ${(ours / theirs).toFixed(2)}× (goal ≤ 2×)`,
    );
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
