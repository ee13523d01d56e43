/**
 * The size-target test of one 12-megapixel photo in the real window ("under 250 KB": the photo
 * drawn once, then JPEG encodes down the quality ladder until one is below the limit; and the
 * same with WebP asked for), against cjpeg and cwebp finding the highest quality below the same
 * limit by bisecting quality 1 to 100, in the same run (goal ≤ 2× the native time). The native
 * side decodes the JPEG once for cjpeg (djpeg to PPM, timed); cwebp reads the JPEG itself on
 * every encode. Median of several runs; prints the ratios.
 *
 * The photo is made by ImageMagick at run time: a seeded fractal plasma, 4000 × 3000, saved as
 * JPEG quality 90, so it has photo-like detail everywhere.
 */
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect, test } from "vitest";
import { startApp } from "../e2e/harness";
import { loadStillChecks, stillChecksScript } from "../e2e/still-bundle";
import { median } from "./measure";

const RUNS = Number(process.env.VANTREL_BENCH_RUNS ?? 3);
const TARGET = 250_000;

/** The highest quality whose encode is below the target, by bisection; answers the encodes made. */
function bisect(encode: (quality: number) => number): {
  quality: number;
  bytes: number;
  encodes: number;
} {
  let [low, high] = [1, 100];
  let best = { quality: 0, bytes: 0 };
  let encodes = 0;
  while (low <= high) {
    const quality = (low + high) >> 1;
    const bytes = encode(quality);
    encodes++;
    if (bytes < TARGET) {
      best = { quality, bytes };
      low = quality + 1;
    } else high = quality - 1;
  }
  return { ...best, encodes };
}

test("12 MP photo under 250 KB: window size test vs cjpeg and cwebp bisecting quality", async () => {
  const dir = mkdtempSync(join(tmpdir(), "vantrel-size-bench-"));
  try {
    const jpeg = join(dir, "photo.jpg");
    const ppm = join(dir, "photo.ppm");
    execFileSync("convert", ["-seed", "7", "-size", "4000x3000", "plasma:fractal", "-quality", "90", jpeg]);

    const native = { jpg: [] as number[], webp: [] as number[] };
    const found = {} as Record<"jpg" | "webp", ReturnType<typeof bisect>>;
    for (let run = 0; run < RUNS; run++) {
      let started = performance.now();
      execFileSync("djpeg", ["-outfile", ppm, jpeg], { stdio: "ignore" });
      found.jpg = bisect((quality) => {
        execFileSync("cjpeg", ["-quality", String(quality), "-outfile", join(dir, "out.jpg"), ppm], {
          stdio: "ignore",
        });
        return statSync(join(dir, "out.jpg")).size;
      });
      native.jpg.push(performance.now() - started);
      started = performance.now();
      found.webp = bisect((quality) => {
        execFileSync("cwebp", ["-quiet", "-q", String(quality), "-m", "4", jpeg, "-o", join(dir, "out.webp")], {
          stdio: "ignore",
        });
        return statSync(join(dir, "out.webp")).size;
      });
      native.webp.push(performance.now() - started);
    }

    const script = await stillChecksScript("src/workspace/size-targets/testing/window-checks.ts");
    const app = await startApp();
    const window = { jpg: [] as number[], webp: [] as number[] };
    const last = {} as Record<
      "jpg" | "webp",
      {
        format: string;
        bytes: number;
        quality: number;
        encodes: number[];
        drawn: number;
        encodeTimes: number[];
      }
    >;
    try {
      expect(await loadStillChecks(app, script, "vantrelSizeChecks")).toMatch(/worker/);
      const held = await app.executeAsync<{ width: number; height: number }>(
        `const done = arguments[arguments.length - 1];
         vantrelSizeChecks.holdPhoto(arguments[0]).then(done);`,
        [readFileSync(jpeg).toString("base64")],
      );
      expect(held).toEqual({ width: 4000, height: 3000 });
      // One script call per test: the driver ends a script after 30 s.
      for (let run = 0; run < RUNS; run++) {
        for (const format of ["jpg", "webp"] as const) {
          const one = await app.executeAsync<{
            time: number;
            format: string;
            bytes: number;
            patch: { quality: number };
            encodes: number[];
            drawn: number;
            encodeTimes: number[];
            failed?: string;
          }>(
            `const done = arguments[arguments.length - 1];
             vantrelSizeChecks.timeSizeTest(arguments[0], arguments[1]).then(done, (e) => done({ failed: String(e) }));`,
            [TARGET, format === "jpg" ? undefined : "webp"],
          );
          expect(`${format} ${one.failed}`).toBe(`${format} undefined`);
          expect(one.format).toBe(format);
          expect(one.bytes).toBeLessThan(TARGET);
          window[format].push(one.time);
          last[format] = {
            format: one.format,
            bytes: one.bytes,
            quality: one.patch.quality,
            encodes: one.encodes,
            drawn: one.drawn,
            encodeTimes: one.encodeTimes,
          };
        }
      }
    } finally {
      await app.stop();
    }

    for (const format of ["jpg", "webp"] as const) {
      const ours = median(window[format]);
      const theirs = median(native[format]);
      const peer = format === "jpg" ? "djpeg + cjpeg" : "cwebp";
      console.log(
        `${format}: window ${(ours / 1000).toFixed(2)} s (quality ${last[format].quality}, ${last[format].bytes} bytes, ` +
          `${last[format].encodes.length} encodes; decode and draw ${(last[format].drawn / 1000).toFixed(2)} s, encodes ` +
          `${last[format].encodeTimes.map((t) => (t / 1000).toFixed(2)).join(" / ")} s), ${peer} ${(theirs / 1000).toFixed(2)} s (quality ${found[format].quality}, ` +
          `${found[format].bytes} bytes, ${found[format].encodes} encodes), ratio ${(ours / theirs).toFixed(2)}× (goal ≤ 2×)`,
      );
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
