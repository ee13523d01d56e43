/**
 * 10 s 1080p30 H.264/AAC to 720p MP4 (H.264 2.5 Mb/s + AAC 128 kb/s) and to 720p WebM (VP9
 * 2.5 Mb/s + Opus 128 kb/s) in the real window, against ffmpeg on the same work in the same run
 * (goal ≤ 1.0× ffmpeg's time). The window's side is one call of the engine's conversion, from the
 * source file in memory to the verified output; ffmpeg's side is the whole process. Median of
 * several runs; prints the ratios.
 *
 * The clip is made at run time by tools/make-fixtures.sh --large (ffmpeg test pattern and tone).
 */
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect, test } from "vitest";
import { repoRoot } from "../e2e/harness";
import { openEngineWindow } from "../e2e/engine-window";
import { machineLoad, median, timed } from "./measure";

const RUNS = Number(process.env.VANTREL_BENCH_RUNS ?? 3);

const WORK = {
  mp4: {
    job: { format: "mp4", audioBitrate: 128_000 },
    ffmpeg: ["-c:v", "libx264", "-preset", "veryfast", "-b:v", "2500k", "-c:a", "aac", "-b:a", "128k"],
  },
  webm: {
    job: { format: "webm", audioBitrate: 128_000, audioSampleRate: 48_000 },
    ffmpeg: [
      "-c:v",
      "libvpx-vp9",
      "-deadline",
      "realtime",
      "-cpu-used",
      "8",
      "-b:v",
      "2500k",
      "-c:a",
      "libopus",
      "-b:a",
      "128k",
    ],
  },
} as const;

test("10 s 1080p30 to 720p MP4 and WebM: window vs ffmpeg", async () => {
  const dir = mkdtempSync(join(tmpdir(), "vantrel-transcode-bench-"));
  try {
    execFileSync(join(repoRoot, "tools/make-fixtures.sh"), ["--large", dir]);
    const source = join(dir, "h264-aac-1080p-10s.mp4");

    const native: Record<string, number[]> = { mp4: [], webm: [] };
    for (let run = 0; run < RUNS; run++) {
      for (const [format, work] of Object.entries(WORK)) {
        native[format]!.push(
          timed("ffmpeg", [
            "-hide_banner",
            "-loglevel",
            "error",
            "-y",
            "-i",
            source,
            "-vf",
            "scale=1280:720",
            ...work.ffmpeg,
            join(dir, `ffmpeg.${format}`),
          ]),
        );
      }
    }

    const window = await openEngineWindow({ fixtures: dir });
    const ours: Record<string, number[]> = { mp4: [], webm: [] };
    try {
      for (let run = 0; run < RUNS; run++) {
        for (const [format, work] of Object.entries(WORK)) {
          const ms = await window.run<number>(
            `const { convertWithToolkit } = await load("/src/engine/conversion/convert.ts");
             const file = await fixture(args[0]);
             const started = performance.now();
             await convertWithToolkit(file, { start: 0, rotate: 0, mute: false, width: 1280, height: 720, fit: "contain", videoBitrate: 2500000, ...args[1] });
             return performance.now() - started;`,
            [`/@fs${dir}/h264-aac-1080p-10s.mp4`, work.job],
          );
          ours[format]!.push(ms);
        }
      }
    } finally {
      await window.close();
    }

    for (const format of Object.keys(WORK)) {
      const mine = median(ours[format]!);
      const theirs = median(native[format]!);
      console.log(
        `transcode 1080p→720p ${format}: window ${(mine / 1000).toFixed(2)} s, ffmpeg ${(theirs / 1000).toFixed(2)} s, ratio ${(mine / theirs).toFixed(2)}× (goal ≤ 1.0×; ${machineLoad()})`,
      );
      expect(mine).toBeGreaterThan(0);
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
