/**
 * Decoding alone: every frame of a 10 s 1080p30 clip, H.264 (MP4) and VP9 (WebM), through the
 * engine's frame reader in the real window, against ffmpeg decoding the same file's video to
 * null in the same run (goal ≤ 1.5× ffmpeg's time). Every road that reads video is bound by this.
 * Median of several runs; prints the ratios and the machine's load.
 *
 * The H.264 clip is made by tools/make-fixtures.sh --large (ffmpeg test pattern and tone); the VP9
 * clip is ffmpeg's libvpx-vp9 encode of it (realtime, 8 Mb/s, 60-frame GOP).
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
const FRAMES = 300;

test("decoding 10 s 1080p H.264 and VP9: window vs ffmpeg", async () => {
  const dir = mkdtempSync(join(tmpdir(), "vantrel-decode-bench-"));
  try {
    execFileSync(join(repoRoot, "tools/make-fixtures.sh"), ["--large", dir]);
    const h264 = join(dir, "h264-aac-1080p-10s.mp4");
    const vp9 = join(dir, "vp9-1080p-10s.webm");
    execFileSync("ffmpeg", [
      ...["-hide_banner", "-loglevel", "error", "-y", "-i", h264, "-an"],
      ...["-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-row-mt", "1"],
      ...["-b:v", "8M", "-g", "60", vp9],
    ]);
    const clips = [
      { name: "H.264", path: h264, format: "MP4" },
      { name: "VP9", path: vp9, format: "WebM" },
    ];

    const native: number[][] = clips.map(() => []);
    for (let run = 0; run < RUNS; run++) {
      clips.forEach((clip, i) =>
        native[i]!.push(
          timed("ffmpeg", ["-hide_banner", "-loglevel", "error", "-i", clip.path, "-map", "0:v", "-f", "null", "-"]),
        ),
      );
    }

    const window = await openEngineWindow({ fixtures: dir });
    const ours: number[][] = clips.map(() => []);
    try {
      for (let run = 0; run < RUNS; run++) {
        for (const [i, clip] of clips.entries()) {
          const ms = await window.run<{ ms: number; frames: number }>(
            `const { openFrameReader } = await load("/src/engine/still/frame-reader.ts");
             const file = await fixture(args[0]);
             const item = { kind: "video", inputFormat: args[1], file, width: 1920, height: 1080, duration: 10, cursor: 0, audio: false };
             const started = performance.now();
             const reader = await openFrameReader(item, Array.from({ length: args[2] }, (_, i) => i / 30));
             let frames = 0;
             for (let i = 0; i < args[2]; i++, frames++) (await reader.next()).release();
             await reader.close();
             return { ms: performance.now() - started, frames };`,
            [`/@fs${clip.path}`, clip.format, FRAMES],
          );
          expect(ms.frames).toBe(FRAMES);
          ours[i]!.push(ms.ms);
        }
      }
    } finally {
      await window.close();
    }

    clips.forEach((clip, i) => {
      const mine = median(ours[i]!);
      const theirs = median(native[i]!);
      console.log(
        `decoding 10 s 1080p ${clip.name}: window ${(mine / 1000).toFixed(2)} s, ffmpeg to null ${(theirs / 1000).toFixed(2)} s, ` +
          `ratio ${(mine / theirs).toFixed(2)}× (goal ≤ 1.5×; ${machineLoad()})`,
      );
    });
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
