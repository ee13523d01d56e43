/**
 * Two GIF inputs at the edge of the input limits, in the real window against ffmpeg decoding the
 * same file in the same run:
 * - a 2,000 × 2,000 screen with a 2-colour table and 600 one-pixel frames, each restored to the
 *   previous picture (disposal 3): the time to compose every frame (a draw of the last frame),
 *   and again after a seek back to the start, against `ffmpeg -i … -f null -`;
 * - a 1 × 1 GIF of 1,000,000 one-pixel frames (92 MiB), which the window refuses: the time to
 *   the refusal and how far the web process's resident memory rose meanwhile (the page's copy of
 *   the file and the GIF worker are both inside it), against ffmpeg's time to decode it.
 * Both files are written here byte by byte. Median of several runs; prints the ratios.
 */
import { mkdtempSync, readFileSync, realpathSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect, test } from "vitest";
import { openEngineWindow } from "../e2e/engine-window";
import { findPids } from "../e2e/file-driving";
import { defaultBinary } from "../e2e/harness";
import { median, timed } from "./measure";

const RUNS = Number(process.env.VANTREL_BENCH_RUNS ?? 3);

/** A GIF of one-pixel frames: header, a black-and-white table, then each frame's bytes. */
function gifOf(width: number, height: number, frames: number, frame: (i: number) => number[]): Buffer {
  const le = (n: number) => [n & 255, n >> 8];
  const parts = [
    Buffer.from(
      [..."GIF89a"].map((c) => c.charCodeAt(0)).concat(le(width), le(height), 0x80, 0, 0, 0, 0, 0, 255, 255, 255),
    ),
  ];
  for (let i = 0; i < frames; i++) parts.push(Buffer.from(frame(i)));
  parts.push(Buffer.from([0x3b]));
  return Buffer.concat(parts);
}

// One pixel of index 1 at (x, y): LZW minimum code size 2, codes clear, 1, end in one sub-block.
const pixelAt = (x: number, y: number) => [0x2c, x & 255, x >> 8, y & 255, y >> 8, 1, 0, 1, 0, 0, 2, 2, 0x4c, 0x01, 0];
// A graphic control block: restore to previous (disposal 3), 10 cs.
const restoreToPrevious = [0x21, 0xf9, 4, 3 << 2, 10, 0, 0, 0];

// A comment block of 70 letters: with it a frame takes 96 bytes, and a million of them 92 MiB,
// near the 100 MiB a source file may have.
const comment = [0x21, 0xfe, 70, ...Array<number>(70).fill(0x61), 0];

/** The web process's resident memory in bytes. */
const residentOf = (pid: number) =>
  Number(/VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, "utf8"))![1]) * 1024;

test("GIF inputs at the limits: window vs ffmpeg", async () => {
  const dir = mkdtempSync(join(tmpdir(), "vantrel-gif-input-bench-"));
  try {
    const restoring = join(dir, "restoring.gif");
    writeFileSync(
      restoring,
      gifOf(2_000, 2_000, 600, (i) => [...restoreToPrevious, ...pixelAt((i * 37) % 2_000, (i * 53) % 2_000)]),
    );
    const million = join(dir, "million.gif");
    writeFileSync(
      million,
      gifOf(1, 1, 1_000_000, () => [...comment, ...restoreToPrevious, ...pixelAt(0, 0)]),
    );
    const ffmpeg = (path: string) => timed("ffmpeg", ["-v", "error", "-i", path, "-f", "null", "-"]);
    const nativeRestoring = median(Array.from({ length: RUNS }, () => ffmpeg(restoring)));
    const nativeMillion = median(Array.from({ length: RUNS }, () => ffmpeg(million)));

    const window = await openEngineWindow({ fixtures: dir });
    try {
      const { web } = findPids(realpathSync(defaultBinary()));
      const composed: number[] = [];
      const rewound: number[] = [];
      const refused: number[] = [];
      const rises: number[] = [];
      const sentences = new Set<string>();
      for (let run = 0; run < RUNS; run++) {
        const before = residentOf(web);
        let peak = before;
        const sampler = setInterval(() => (peak = Math.max(peak, residentOf(web))), 10);
        const answer = await window.run<{ ms: number; sentence: string }>(
          `const { openGif } = await load("/src/engine/gif/open.ts");
           const file = await fixture(args[0]);
           const started = performance.now();
           const sentence = await openGif(file).then(() => "opened", (error) => error.message);
           return { ms: performance.now() - started, sentence };`,
          [`/@fs${million}`],
        );
        clearInterval(sampler);
        refused.push(answer.ms);
        rises.push(peak - before);
        sentences.add(answer.sentence);

        const times = await window.run<{ all: number; again: number }>(
          `const { openGif } = await load("/src/engine/gif/open.ts");
           const player = await openGif(await fixture(args[0]));
           const canvas = document.createElement("canvas");
           let started = performance.now();
           await player.draw(canvas, player.duration);
           const all = performance.now() - started;
           await player.draw(canvas, 0);
           started = performance.now();
           await player.draw(canvas, player.duration);
           return { all, again: performance.now() - started };`,
          [`/@fs${restoring}`],
        );
        composed.push(times.all);
        rewound.push(times.again);
      }
      const mib = (bytes: number) => (bytes / 2 ** 20).toFixed(1);
      console.log(
        `600 restore-to-previous frames on 2,000 × 2,000: window ${median(composed).toFixed(0)} ms ` +
          `(after a seek back ${median(rewound).toFixed(0)} ms), ffmpeg ${nativeRestoring.toFixed(0)} ms, ` +
          `ratio ${(median(composed) / nativeRestoring).toFixed(2)}×`,
      );
      console.log(
        `1,000,000 frames (${mib(readFileSync(million).length)} MiB): refused in ${median(refused).toFixed(0)} ms with ` +
          `"${[...sentences].join(" / ")}", web process +${mib(median(rises))} MiB resident at most; ` +
          `ffmpeg ${nativeMillion.toFixed(0)} ms, ratio ${(median(refused) / nativeMillion).toFixed(3)}×`,
      );
      expect(sentences).toEqual(new Set(["GIF inputs support up to 4 megapixels and 600 frames."]));
    } finally {
      await window.close();
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
