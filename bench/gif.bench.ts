/**
 * 10 s 1080p30 H.264 to a 480 px wide, 10 fps animated GIF in the real window, against ffmpeg's
 * two-pass GIF (palettegen, then paletteuse with Bayer dithering) on the same clip in the same
 * run (goal ≤ 0.5× ffmpeg's time). The window's side is one exportItem call from the source file
 * in memory to the GIF; ffmpeg's side is both whole processes. Median of several runs; prints the
 * ratio. The window's own decoding alone (every frame of the range, as the export reads them) is
 * printed beside it, since it bounds what the export can reach.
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
import { machineLoad } from "./measure";

const RUNS = Number(process.env.VANTREL_BENCH_RUNS ?? 3);
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

function timed(runs: Array<[string, string[]]>): number {
  const started = performance.now();
  for (const [command, args] of runs) execFileSync(command, args, { stdio: "ignore" });
  return performance.now() - started;
}

test("10 s 1080p to a 480 px 10 fps GIF: window vs ffmpeg", async () => {
  const dir = mkdtempSync(join(tmpdir(), "vantrel-gif-bench-"));
  try {
    execFileSync(join(repoRoot, "tools/make-fixtures.sh"), ["--large", dir]);
    const source = join(dir, "h264-aac-1080p-10s.mp4");
    const ff = ["-hide_banner", "-loglevel", "error", "-y"];
    const filters = "fps=10,scale=480:-1:flags=lanczos";
    const twoPass: Array<[string, string[]]> = [
      ["ffmpeg", [...ff, "-i", source, "-vf", `${filters},palettegen`, join(dir, "palette.png")]],
      [
        "ffmpeg",
        [
          ...ff,
          "-i",
          source,
          "-i",
          join(dir, "palette.png"),
          "-lavfi",
          `${filters}[x];[x][1:v]paletteuse=dither=bayer`,
          join(dir, "ffmpeg.gif"),
        ],
      ],
    ];
    const native: number[] = [];
    for (let run = 0; run < RUNS; run++) native.push(timed(twoPass));

    const window = await openEngineWindow({ fixtures: dir });
    const ours: number[] = [];
    const decoding: number[] = [];
    try {
      for (let run = 0; run < RUNS; run++) {
        const ms = await window.run<{
          gif: number;
          decode: number;
          bytes: number;
        }>(
          `const { exportItem } = await load("/src/engine/export-item.ts");
           const { openFrameReader } = await load("/src/engine/still/frame-reader.ts");
           const file = await fixture(args[0]);
           const item = { kind: "video", inputFormat: "MP4", file, width: 1920, height: 1080, duration: 10, cursor: 0, audio: true };
           let started = performance.now();
           const result = await exportItem(item, { format: "gif", start: 0, end: 10, resizeMode: "width", width: 480, gifFps: 10 });
           const gif = performance.now() - started;
           started = performance.now();
           const reader = await openFrameReader(item, Array.from({ length: 100 }, (_, i) => i / 10));
           for (let i = 0; i < 100; i++) (await reader.next()).release();
           await reader.close();
           return { gif, decode: performance.now() - started, bytes: result.bytes };`,
          [`/@fs${source}`],
        );
        ours.push(ms.gif);
        decoding.push(ms.decode);
      }
    } finally {
      await window.close();
    }

    const mine = median(ours);
    const theirs = median(native);
    console.log(
      `GIF 1080p→480 px 10 fps: window ${(mine / 1000).toFixed(2)} s (decoding alone ${(median(decoding) / 1000).toFixed(2)} s), ` +
        `ffmpeg two-pass ${(theirs / 1000).toFixed(2)} s, ratio ${(mine / theirs).toFixed(2)}× (goal ≤ 0.5×; ${machineLoad()})`,
    );
    expect(mine).toBeGreaterThan(0);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
