/**
 * 60 s of stereo 44.1 kHz audio (a WAV made by sox at run time: two sine tones under pink noise)
 * to a 128 kb/s constant-bitrate MP3 in the real window, against the lame command-line encoder
 * on the same file in the same run (goal ≤ 1.5× lame's time). The window's side is one MP3 export
 * through the engine's dispatcher, from the WAV in memory to the checked MP3: decoding, rendering,
 * the LAME worker and the final decode. Beside it the three stretches it is made of: up to the
 * first encoded block (decoding and rendering, with the worker starting meanwhile), the worker
 * from the first to the last block, and after it (Info frame, tags, the final decode). lame's
 * side is the whole process. Median of several runs; prints the ratio and the load it ran under.
 * The first export in the window is printed beside the median: it alone compiles LAME and runs
 * it cold, the later ones reuse the page's compiled module.
 */
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect, test } from "vitest";
import { openEngineWindow } from "../e2e/engine-window";
import { machineLoad, median, timed } from "./measure";

const RUNS = Number(process.env.VANTREL_BENCH_RUNS ?? 3);

test("60 s stereo 44.1 kHz to 128 kb/s MP3: window vs lame", async () => {
  const dir = mkdtempSync(join(tmpdir(), "vantrel-mp3-bench-"));
  try {
    const wav = join(dir, "music.wav");
    execFileSync(
      "sox",
      `-n -r 44100 -c 2 -b 16 ${wav} synth 60 sine 440 sine 660 synth pinknoise mix gain -6`.split(" "),
    );
    const native: number[] = [];
    for (let run = 0; run < RUNS; run++)
      native.push(timed("lame", `--quiet --cbr -b 128 ${wav} ${dir}/lame.mp3`.split(" ")));

    const window = await openEngineWindow({ fixtures: dir });
    const ours: number[] = [];
    const before: number[] = [];
    const worker: number[] = [];
    const after: number[] = [];
    let bytes = 0;
    try {
      for (let run = 0; run < RUNS; run++) {
        const answer = await window.run<{
          total: number;
          before: number;
          worker: number;
          after: number;
          bytes: number;
        }>(
          `const { exportItem } = await load("/src/engine/export-item.ts");
           const file = await fixture(args[0]);
           const item = { id: "bench", name: file.name, file, kind: "audio", inputFormat: "WAVE", width: 0, height: 0,
             duration: 60, audio: true, audioRate: 44100, audioChannels: 2 };
           let encodingFrom = 0;
           let encodedAt = 0;
           const started = performance.now();
           const { blob } = await exportItem(item, { format: "mp3", start: 0, end: 60, audioBitrate: 128000 }, (p) => {
             if (!encodingFrom) encodingFrom = performance.now();
             if (p === 1) encodedAt = performance.now();
           });
           const done = performance.now();
           return { total: done - started, before: encodingFrom - started, worker: encodedAt - encodingFrom,
             after: done - encodedAt, bytes: blob.size };`,
          [`/@fs${wav}`],
        );
        ours.push(answer.total);
        before.push(answer.before);
        worker.push(answer.worker);
        after.push(answer.after);
        bytes = answer.bytes;
      }
    } finally {
      await window.close();
    }
    const mine = median(ours);
    const theirs = median(native);
    const seconds = (values: number[]) => (median(values) / 1000).toFixed(2);
    console.log(
      `mp3 60 s stereo 128 kb/s: window ${(mine / 1000).toFixed(2)} s (first export ${(ours[0]! / 1000).toFixed(2)} s; ` +
        `${bytes} bytes; to the first block ${seconds(before)} s, ` +
        `LAME worker from first to last block ${seconds(worker)} s, after the last block ${seconds(after)} s), ` +
        `lame ${(theirs / 1000).toFixed(2)} s (${statSync(join(dir, "lame.mp3")).size} bytes), ratio ${(mine / theirs).toFixed(2)}× (goal ≤ 1.5×); ` +
        machineLoad(),
    );
    expect(mine).toBeGreaterThan(0);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
