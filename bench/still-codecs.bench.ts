/**
 * A 12-megapixel JPEG to WebP at quality 75 and to AVIF (quality 75, speed 8) in the real
 * window, against cwebp and avifenc (one thread, the same quantizer, 4:2:0) on the same image in
 * the same run (goals: WebP ≤ 1.5×, AVIF ≤ 2× the native time). Each side is timed from the
 * JPEG file to the encoded bytes: in the window the engine decodes the JPEG, draws it and hands
 * the pixels to one new codec worker, as every export does. Outside the timing, the engine
 * decodes the window's file again: it must show at the source's size, and its mean difference
 * from the source is printed so that a faster encode that lost quality shows. Median
 * of several runs; prints the ratios.
 *
 * The picture is made by ImageMagick at run time: a seeded fractal plasma, 4000 × 3000, saved
 * as JPEG quality 90, so it has photo-like detail everywhere.
 */
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect, test } from "vitest";
import { startApp } from "../e2e/harness";
import { loadStillChecks, stillChecksScript } from "../e2e/still-bundle";
import { machineLoad, median, timed } from "./measure";

const RUNS = Number(process.env.VANTREL_BENCH_RUNS ?? 3);

test("12 MP JPEG to WebP and AVIF: window vs cwebp and avifenc", async () => {
  const dir = mkdtempSync(join(tmpdir(), "vantrel-still-bench-"));
  try {
    const jpeg = join(dir, "photo.jpg");
    execFileSync("convert", ["-seed", "7", "-size", "4000x3000", "plasma:fractal", "-quality", "90", jpeg]);

    const native = { webp: [] as number[], avif: [] as number[] };
    for (let run = 0; run < RUNS; run++) {
      native.webp.push(timed("cwebp", ["-quiet", "-q", "75", "-m", "4", jpeg, "-o", join(dir, "out.webp")]));
      native.avif.push(
        timed("avifenc", [
          "-j",
          "1",
          "-s",
          "8",
          "--min",
          "16",
          "--max",
          "16",
          "-y",
          "420",
          "-d",
          "8",
          jpeg,
          join(dir, "out.avif"),
        ]),
      );
    }
    const nativeSizes = { webp: statSync(join(dir, "out.webp")).size, avif: statSync(join(dir, "out.avif")).size };

    const script = await stillChecksScript();
    const app = await startApp();
    const window = {
      width: 0,
      height: 0,
      times: { webp: [] as number[], avif: [] as number[] },
      drawn: { webp: [] as number[], avif: [] as number[] },
      sizes: {} as Record<string, number>,
      difference: {} as Record<string, number>,
    };
    try {
      expect(await loadStillChecks(app, script)).toMatch(/worker/);
      await app.execute(`vantrelStillChecks.holdTimedSource(arguments[0]);`, [readFileSync(jpeg).toString("base64")]);
      // One script call per encode: the driver ends a script after 30 s.
      for (let run = 0; run < RUNS; run++) {
        for (const format of ["webp", "avif"] as const) {
          const one = await app.executeAsync<{
            width: number;
            height: number;
            time: number;
            drawn: number;
            size: number;
            shown: { width: number; height: number; difference: number };
            failed?: string;
          }>(
            `const done = arguments[arguments.length - 1];
             vantrelStillChecks.timeEncode(arguments[0]).then(done, (e) => done({ failed: String(e) }));`,
            [format],
          );
          expect(one.failed).toBeUndefined();
          // The engine shows the file at the source's size.
          expect([one.shown.width, one.shown.height]).toEqual([one.width, one.height]);
          window.difference[format] = one.shown.difference;
          window.times[format].push(one.time);
          window.drawn[format].push(one.drawn);
          window.sizes[format] = one.size;
          [window.width, window.height] = [one.width, one.height];
        }
      }
    } finally {
      await app.stop();
    }
    expect([window.width, window.height]).toEqual([4000, 3000]);

    for (const format of ["webp", "avif"] as const) {
      const ours = median(window.times[format]);
      const theirs = median(native[format]);
      console.log(
        `${format}: window ${(ours / 1000).toFixed(2)} s (${window.sizes[format]} bytes, shown ${window.difference[format]!.toFixed(2)} levels from the source on average; JPEG decode and draw ${(median(window.drawn[format]) / 1000).toFixed(2)} s), ` +
          `${format === "webp" ? "cwebp" : "avifenc"} ${(theirs / 1000).toFixed(2)} s (${nativeSizes[format]} bytes), ` +
          `ratio ${(ours / theirs).toFixed(2)}× (goal ≤ ${format === "webp" ? "1.5" : "2"}×; ${machineLoad()})`,
      );
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
