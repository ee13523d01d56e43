/**
 * A 10-minute 1080p clip opened in the trim editor of the real window: the time from the editor's
 * mount to its eight thumbnails drawn (the 200 ms quiet period, decoding the eight frames, the
 * packed JPEG and its image decoded), against ffmpeg taking the same eight frames at 144 px wide
 * in one process (eight fast seeks) in the same run. Goal ≤ 1.0× ffmpeg's time. Median of
 * several runs; prints the ratio.
 *
 * Also printed: the longest stretch the page's main thread was held while the eight thumbnails
 * load, and while the decoded peaks of 60 s of a 10-minute AAC sound load (the longest span that
 * is decoded whole).
 *
 * The clip is made here with Debian's ffmpeg, cheaply: 10 s of testsrc2 at 1080p25 (H.264,
 * low bitrate, a key frame every 10 s) copied 60 times end to end without re-encoding; the sound
 * is 10 minutes of an ffmpeg sine tone in AAC.
 */
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect, test } from "vitest";
import { openEngineWindow } from "../e2e/engine-window";
import { machineLoad, median, timed } from "./measure";

const RUNS = Number(process.env.VANTREL_BENCH_RUNS ?? 3);
const DURATION = 600;
/** The cell centres of the whole clip, as the editor asks for them at zoom 1. */
const TIMES = Array.from({ length: 8 }, (_, cell) => ((cell + 0.5) / 8) * DURATION);

function makeClip(dir: string): string {
  const piece = join(dir, "piece.mp4");
  const clip = join(dir, "ten-minutes-1080p.mp4");
  const quiet = ["-hide_banner", "-loglevel", "error", "-y"];
  execFileSync("ffmpeg", [
    ...quiet,
    ...["-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25", "-t", "10"],
    ...["-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset", "ultrafast", "-b:v", "1M", "-g", "250", piece],
  ]);
  execFileSync("ffmpeg", [...quiet, "-stream_loop", "59", "-i", piece, "-c", "copy", "-movflags", "+faststart", clip]);
  return clip;
}

function makeSound(dir: string): string {
  const sound = join(dir, "ten-minutes.m4a");
  execFileSync("ffmpeg", [
    ...["-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000"],
    ...["-t", String(DURATION), "-ac", "2", "-c:a", "aac", "-b:a", "128k", sound],
  ]);
  return sound;
}

function ffmpegEightFrames(clip: string, dir: string): number {
  const inputs = TIMES.flatMap((time) => ["-ss", time.toFixed(3), "-i", clip]);
  const outputs = TIMES.flatMap((_, index) => [
    ...["-map", `${index}:v`, "-frames:v", "1", "-vf", "scale=144:-2", "-q:v", "4"],
    join(dir, `frame-${index}.jpg`),
  ]);
  return timed("ffmpeg", ["-hide_banner", "-loglevel", "error", "-y", ...inputs, ...outputs]);
}

test("10-minute 1080p clip to eight trim thumbnails: window vs ffmpeg", async () => {
  const dir = mkdtempSync(join(tmpdir(), "vantrel-thumbnails-bench-"));
  try {
    const clip = makeClip(dir);
    const sound = makeSound(dir);
    const native = Array.from({ length: RUNS }, () => ffmpegEightFrames(clip, dir));

    const window = await openEngineWindow({ fixtures: dir });
    const ours: number[] = [];
    const stalls = { thumbnails: [] as number[], peaks: [] as number[] };
    try {
      const file = `/@fs${clip}`;
      for (let run = 0; run < RUNS; run++) {
        ours.push(
          await window.run<number>(
            `const host = await load("/src/workspace/test-hosts/panels.ts");
             const file = await fixture(args[0]);
             document.body.replaceChildren();
             return host.timeThumbnails(file, ${DURATION}, 1920, 1080);`,
            [file],
          ),
        );
        const [thumbnails, peaks] = await window.run<[number, number]>(
          `const host = await load("/src/workspace/test-hosts/panels.ts");
           const { loadSourceContext } = await load("/src/engine/source-context/index.ts");
           const clip = await fixture(args[0]);
           const sound = await fixture(args[1]);
           const video = { id: "v", kind: "video", inputFormat: "MP4", file: clip, width: 1920, height: 1080, duration: ${DURATION} };
           const audio = { id: "a", kind: "audio", inputFormat: "MP4", file: sound, width: 0, height: 0, duration: ${DURATION} };
           return [
             await host.longestStall(() => loadSourceContext(video, 0, ${DURATION})),
             await host.longestStall(async () => {
               const context = await loadSourceContext(audio, 120, 180);
               if (context.sampled || Math.max(...context.peaks) < 0.05) throw new Error("no decoded peaks");
             }),
           ];`,
          [file, `/@fs${sound}`],
        );
        stalls.thumbnails.push(thumbnails);
        stalls.peaks.push(peaks);
      }
    } finally {
      await window.close();
    }

    const mine = median(ours);
    const theirs = median(native);
    console.log(
      `thumbnails of a 10-minute 1080p clip: window ${mine.toFixed(0)} ms (of which 200 ms quiet period), ffmpeg ${theirs.toFixed(0)} ms, ratio ${(mine / theirs).toFixed(2)}× (goal ≤ 1.0×; ${machineLoad()})`,
    );
    console.log(
      `longest main-thread stall: ${median(stalls.thumbnails).toFixed(0)} ms while the thumbnails load, ${median(stalls.peaks).toFixed(0)} ms while 60 s of AAC peaks load`,
    );
    expect(mine).toBeGreaterThan(0);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
