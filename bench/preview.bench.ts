/**
 * Settings change → new preview on screen, in the real window: the preview comparison mounted
 * for a 10 s 1080p30 H.264 + AAC clip at 4 s, its quality changed, and the time until the new
 * encoded frame of its 2 s section is shown (the 350 ms quiet period, the section's H.264 encode,
 * the frame, the two extra estimate sections and the image decoding all included). Against
 * ffmpeg encoding the same 2 s section with the same codec (libx264, AAC) at the same bitrate in
 * the same run (goal ≤ 1.5×). Median of several runs; prints the ratio, and beside it the ratio
 * without the quiet period, which the panel waits on purpose.
 *
 * The new preview counts as on screen once the panel has shown its "Updating" bar and then
 * captions a current encoded frame. Its picture is not compared with the old one: the frame shown
 * is the section's first, an x264 key frame whose quantizer moves in whole steps with the bitrate,
 * so nearby qualities often give it the same pixels and the same PNG address (qualities 60, 61
 * and 62 did, on sections that differed from the second frame on).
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
const QUIET_MS = 350;

test("settings change to new preview for a 10 s 1080p MP4: window vs ffmpeg on the 2 s section", async () => {
  const dir = mkdtempSync(join(tmpdir(), "vantrel-preview-bench-"));
  try {
    execFileSync(join(repoRoot, "tools/make-fixtures.sh"), ["--large", dir]);
    const source = join(dir, "h264-aac-1080p-10s.mp4");
    const window = await openEngineWindow({ fixtures: dir });
    const ours: number[] = [];
    let bitrate = 0;
    try {
      await window.run(
        `const { mountPreviewComparison } = await load("/src/workspace/test-hosts/preview-comparison.svelte.ts");
         const file = await fixture(args[0]);
         window.__item = mountPreviewComparison(file, { width: 1920, height: 1080, duration: 10, cursor: 4 });
         // A preview made for the settings as they are now: no "Updating" bar, an output image and
         // the encoded frame's caption (a preview left over from older settings says "Previous").
         window.__shown = () => {
           const panel = document.querySelector(".preview-comparison");
           const image = panel?.querySelector("img[alt='Encoded output frame']");
           const caption = panel?.querySelector(".caption")?.textContent ?? "";
           return !!image && !panel.querySelector(".loading") && caption.startsWith("Encoded MP4 frame");
         };
         window.__updating = () => !!document.querySelector(".preview-comparison .loading");
         const until = performance.now() + 150000;
         while (!window.__shown()) {
           if (performance.now() > until) throw new Error(document.querySelector(".error-line")?.textContent || "no preview");
           await new Promise((r) => setTimeout(r, 50));
         }`,
        [`/@fs${source}`],
      );
      for (let run = 0; run < RUNS; run++) {
        const answer = await window.run<{
          ms: number;
          bitrate: number;
          error: string;
        }>(
          `const { videoBitrateFor } = await load("/src/engine/estimates/index.ts");
           const item = window.__item;
           const started = performance.now();
           item.settings.videoBitrateMode = "quality";
           item.settings.quality = 60 + args[0];
           const until = started + 150000;
           let updating = false;
           for (;;) {
             await new Promise((r) => requestAnimationFrame(r));
             updating ||= window.__updating();
             if (updating && window.__shown()) break;
             // A failed preview keeps the old one on screen with the error beside it: stop and report it.
             if (updating && !window.__updating() && document.querySelector(".error-line").textContent) break;
             if (performance.now() > until) throw new Error(updating ? "no new preview" : "the preview never started updating");
           }
           const ms = performance.now() - started;
           return { ms, bitrate: videoBitrateFor(item, item.settings), error: document.querySelector(".error-line").textContent };`,
          [run],
        );
        expect(answer.error).toBe("");
        ours.push(answer.ms);
        bitrate = answer.bitrate;
      }
    } finally {
      await window.close();
    }

    const ff = ["-hide_banner", "-loglevel", "error", "-y", "-ss", "4", "-i", source, "-t", "2"];
    const encode = ["-c:v", "libx264", "-b:v", String(bitrate), "-c:a", "aac", "-b:a", "128k", join(dir, "ffmpeg.mp4")];
    const native: number[] = [];
    for (let run = 0; run < RUNS; run++) native.push(timed("ffmpeg", [...ff, ...encode]));

    const mine = median(ours);
    const theirs = median(native);
    console.log(
      `Preview 1080p 2 s section: window ${(mine / 1000).toFixed(2)} s from change to new frame on screen ` +
        `(${((mine - QUIET_MS) / 1000).toFixed(2)} s after the ${QUIET_MS} ms quiet period), ffmpeg libx264 ${(theirs / 1000).toFixed(2)} s ` +
        `at ${Math.round(bitrate / 1000)} kb/s, ratio ${(mine / theirs).toFixed(2)}× ` +
        `(${((mine - QUIET_MS) / theirs).toFixed(2)}× without the quiet period; goal ≤ 1.5×; ${machineLoad()})`,
    );
    expect(mine).toBeGreaterThan(0);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
