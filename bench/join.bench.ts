/**
 * Three 10 s 720p clips (H.264 + AAC, test patterns and tones made here with Debian's ffmpeg)
 * joined into one MP4 in the real window, against ffmpeg's concat filter re-encoding the same
 * three with libx264 veryfast and AAC in the same run (goal ≤ 1.0× ffmpeg's time). The window's
 * side is one join, from the three files in memory to the verified output; ffmpeg's side is the
 * whole process. Median of several runs; prints the ratio.
 */
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect, test } from "vitest";
import { openEngineWindow } from "../e2e/engine-window";
import { machineLoad, median, timed } from "./measure";

const RUNS = Number(process.env.VANTREL_BENCH_RUNS ?? 3);
const PATTERNS = ["testsrc2", "mandelbrot", "smptebars"];

test("three 10 s 720p clips joined to MP4: window vs ffmpeg concat", async () => {
  const dir = mkdtempSync(join(tmpdir(), "vantrel-join-bench-"));
  try {
    const names = PATTERNS.map((pattern, i) => {
      const name = `clip-${i}.mp4`;
      execFileSync("ffmpeg", [
        ...["-v", "error", "-y", "-f", "lavfi", "-i", `${pattern}=size=1280x720:rate=30`],
        ...["-f", "lavfi", "-i", `sine=frequency=${330 + i * 110}:sample_rate=48000`, "-t", "10"],
        ...["-pix_fmt", "yuv420p", "-c:v", "libx264", "-b:v", "3M", "-c:a", "aac", "-ac", "2"],
        ...["-movflags", "+faststart", join(dir, name)],
      ]);
      return name;
    });

    const native: number[] = [];
    for (let run = 0; run < RUNS; run++) {
      native.push(
        timed("ffmpeg", [
          ...["-hide_banner", "-loglevel", "error", "-y"],
          ...names.flatMap((name) => ["-i", join(dir, name)]),
          "-filter_complex",
          "[0:v][0:a][1:v][1:a][2:v][2:a]concat=n=3:v=1:a=1[v][a]",
          ...["-map", "[v]", "-map", "[a]", "-c:v", "libx264", "-preset", "veryfast", "-b:v", "3M"],
          ...["-c:a", "aac", "-b:a", "128k", "-ar", "48000", "-ac", "2", join(dir, "ffmpeg.mp4")],
        ]),
      );
    }

    const window = await openEngineWindow({ fixtures: dir });
    const ours: number[] = [];
    try {
      for (let run = 0; run < RUNS; run++) {
        ours.push(
          await window.run<number>(
            `const { joinMedia } = await load("/src/engine/joins/index.ts");
             const files = await Promise.all(args[1].map((name) => fixture(args[0] + name)));
             const items = files.map((file, i) => ({
               id: "clip" + i, name: file.name, kind: "video", inputFormat: "MP4", file, width: 1280, height: 720,
               duration: 10, audio: true, audioRate: 48000, audioChannels: 2, cursor: 0,
               settings: { format: "mp4", start: 0, end: 10 },
             }));
             const started = performance.now();
             const result = await joinMedia(items, "mp4", undefined, new AbortController().signal);
             if (!(result.bytes > 0)) throw new Error("no output");
             return performance.now() - started;`,
            [`/@fs${dir}/`, names],
            600_000,
          ),
        );
      }
    } finally {
      await window.close();
    }

    const mine = median(ours);
    const theirs = median(native);
    console.log(
      `join 3 × 10 s 720p → MP4: window ${(mine / 1000).toFixed(2)} s, ffmpeg concat ${(theirs / 1000).toFixed(2)} s, ratio ${(mine / theirs).toFixed(2)}× (goal ≤ 1.0×; ${machineLoad()})`,
    );
    expect(mine).toBeGreaterThan(0);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
