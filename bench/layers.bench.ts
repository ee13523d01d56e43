/**
 * A 10 s 720p30 H.264 clip with a subtitle cue and a PNG logo burned in, exported to MP4 in the
 * real window, against the same export without layers in the same window and against ffmpeg
 * burning the same cue and logo (subtitles and overlay filters, libx264 veryfast, AAC) in the
 * same run (goal ≤ 1.3× ffmpeg's time). Median of several runs; prints the ratios.
 *
 * The media is made at run time: the clip by ffmpeg (testsrc2 pattern and a 440 Hz tone), the
 * 200×100 red logo by ImageMagick, the one-cue SRT file written here.
 */
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect, test } from "vitest";
import { openEngineWindow } from "../e2e/engine-window";
import { machineLoad, median, timed } from "./measure";

const RUNS = Number(process.env.VANTREL_BENCH_RUNS ?? 3);

test("10 s 720p MP4 with a subtitle and a logo: window vs the same without layers vs ffmpeg", async () => {
  const dir = mkdtempSync(join(tmpdir(), "vantrel-layers-bench-"));
  try {
    const quiet = ["-hide_banner", "-loglevel", "error", "-y"];
    execFileSync("ffmpeg", [
      ...quiet,
      ...["-f", "lavfi", "-i", "testsrc2=s=1280x720:r=30:d=10", "-f", "lavfi", "-i", "sine=f=440:d=10"],
      ...["-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "2", "-shortest", join(dir, "clip.mp4")],
    ]);
    execFileSync("convert", ["-size", "200x100", "xc:#ff0000", join(dir, "logo.png")]);
    writeFileSync(join(dir, "cues.srt"), "1\n00:00:07,000 --> 00:00:09,000\nSubtitle line\n");

    // The logo 320 px wide (25 %), 5 % from the top right, from 5 s; the cue at the bottom.
    const filters =
      "[1:v]scale=320:-1[logo];[0:v][logo]overlay=W-w-64:36:enable='gte(t,5)'[v];" +
      `[v]subtitles=${join(dir, "cues.srt")}[out]`;
    const ffmpeg = [
      ...quiet,
      ...["-i", join(dir, "clip.mp4"), "-i", join(dir, "logo.png"), "-filter_complex", filters],
      ...["-map", "[out]", "-map", "0:a", "-c:v", "libx264", "-preset", "veryfast", "-c:a", "aac"],
      join(dir, "ffmpeg.mp4"),
    ];
    const native: number[] = [];
    for (let run = 0; run < RUNS; run++) native.push(timed("ffmpeg", ffmpeg));

    const window = await openEngineWindow({ fixtures: dir });
    const layered: number[] = [];
    const plain: number[] = [];
    try {
      for (let run = 0; run < RUNS; run++) {
        const ms = await window.run<{ layered: number; plain: number }>(
          `const { exportItem } = await load("/src/engine/export-item.ts");
           const { parseSubtitles } = await load("/src/engine/layers/index.ts");
           const [clip, logo, cues] = await Promise.all(["clip.mp4", "logo.png", "cues.srt"].map((name) => fixture(args[0] + name)));
           const item = { kind: "video", inputFormat: "MP4", file: clip, width: 1280, height: 720, duration: 10, cursor: 0, audio: true, audioRate: 44100, audioChannels: 2 };
           const base = (id, start, end) => ({ id, enabled: true, name: id, start, end, x: 50, y: 50, opacity: 1 });
           const layers = [
             { ...base("logo", 5, 10), kind: "image", anchor: "top-right", padding: 5, width: 25, file: logo },
             { ...base("cues", 0, 10), kind: "subtitles", anchor: "bottom-center", padding: 5, cues: parseSubtitles(await cues.text()), size: 5, color: "#ffffff", shadow: true },
           ];
           const settings = { format: "mp4", start: 0, end: 10, resizeMode: "original" };
           let started = performance.now();
           await exportItem(item, { ...settings, layers });
           const layered = performance.now() - started;
           started = performance.now();
           await exportItem(item, settings);
           return { layered, plain: performance.now() - started };`,
          [`/@fs${dir}/`],
          600_000,
        );
        layered.push(ms.layered);
        plain.push(ms.plain);
      }
    } finally {
      await window.close();
    }

    const [mine, without, theirs] = [median(layered), median(plain), median(native)];
    const seconds = (ms: number) => `${(ms / 1000).toFixed(2)} s`;
    console.log(
      `Layered 720p MP4 (logo + subtitle): window ${seconds(mine)}, without layers ${seconds(without)} ` +
        `(${(mine / without).toFixed(2)}×), ffmpeg subtitles+overlay veryfast ${seconds(theirs)}, ` +
        `ratio ${(mine / theirs).toFixed(2)}× (goal ≤ 1.3×; ${machineLoad()})`,
    );
    expect(mine).toBeGreaterThan(0);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
