// The editor's and the preview's players in the real window (WebKitGTK) with everyday files: a
// 150 s MP3 made by lame in the file editor, and a phone-like MP4 (H.264 and AAC with the index
// at the front, ffmpeg's +faststart) in the preview comparison. While the players buffered the
// whole download, this engine refused such blobs on many loads (the MP3 now and then, the MP4
// nearly always): one load is not enough to show it, so each is loaded several times.
// Sample media: sox's 150 s chord encoded by lame at 128 kb/s; 20 s (2.2 MB) of ffmpeg's testsrc2
// with a sine tone, encoded with libx264 and aac.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { openEngineWindow, type EngineWindow } from "./engine-window";

let dir: string;
let window: EngineWindow;

const run = (command: string, args: string[]) => execFileSync(command, args, { cwd: dir, stdio: "ignore" });

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), "vantrel-players-"));
  run("sox", ["-n", "-r", "44100", "-c", "2", "long.wav", "synth", "150", "sine", "440", "sine", "660"]);
  run("lame", ["--quiet", "-b", "128", "long.wav", "long.mp3"]);
  run("ffmpeg", [
    ...["-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30"],
    ...["-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "20"],
    ...["-pix_fmt", "yuv420p", "-c:v", "libx264", "-b:v", "800k", "-c:a", "aac", "-b:a", "96k"],
    ...["-movflags", "+faststart", "phone.mp4"],
  ]);
  window = await openEngineWindow({ fixtures: dir });
});

afterAll(async () => {
  await window?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

describe("the file editor's players", () => {
  it("take a 150 s MP3 made by lame every time the editor opens", async () => {
    const outcomes = await window.run<string[]>(
      `const { mountFileEditor } = await load("/src/workspace/test-hosts/file-editor.svelte.ts");
       const file = await fixture(args[0]);
       const outcomes = [];
       for (let opening = 0; opening < 10; opening++) {
         const close = mountFileEditor(file, "", 150);
         const until = performance.now() + 10_000;
         let outcome = "still loading";
         while (performance.now() < until) {
           const player = document.querySelector("audio[aria-label='Original audio']");
           if (document.querySelector(".file-preview")?.textContent.includes("cannot be played")) outcome = "refused";
           else if (player && player.readyState >= 1) outcome = "duration " + Math.round(player.duration);
           else { await new Promise((resolve) => setTimeout(resolve, 20)); continue; }
           break;
         }
         close();
         outcomes.push(outcome);
       }
       return outcomes;`,
      [`/@fs${dir}/long.mp3`],
    );
    expect(outcomes).toEqual(Array(10).fill("duration 150"));
  });
});

describe("the preview comparison's players", () => {
  it("play a faststart H.264 + AAC MP4 every time Play is pressed", async () => {
    // Each press mounts new players, which load the source and the output section again.
    const outcomes = await window.run<string[]>(
      `const { mountPreviewComparison } = await load("/src/workspace/test-hosts/preview-comparison.svelte.ts");
       const file = await fixture(args[0]);
       mountPreviewComparison(file, { width: 640, height: 360, duration: 20, cursor: 1 });
       const wait = async (what, test) => {
         const until = performance.now() + 60000;
         while (!test()) {
           if (performance.now() > until) {
             const players = [...document.querySelectorAll(".players video")].map(
               (v) => "ready " + v.readyState + ", network " + v.networkState + ", paused " + v.paused + ", error " + v.error?.code,
             );
             throw new Error("no " + what + ": button " + play()?.textContent.trim() + "; players " + (players.join(" | ") || "none"));
           }
           await new Promise((resolve) => setTimeout(resolve, 50));
         }
       };
       const play = () => document.querySelector(".preview-comparison button.play");
       const ready = () => play() && !play().disabled && !document.querySelector(".preview-comparison .loading");
       const outcomes = [];
       for (let press = 0; press < 3; press++) {
         await wait("encoded preview", ready);
         play().click();
         await wait("outcome", () => play().textContent.trim() === "Pause" || document.querySelector(".error-line").textContent);
         outcomes.push(document.querySelector(".error-line").textContent || "playing");
         if (play().textContent.trim() === "Pause") play().click();
         await wait("stop", () => !document.querySelector(".players video"));
       }
       return outcomes;`,
      [`/@fs${dir}/phone.mp4`],
    );
    expect(outcomes).toEqual(["playing", "playing", "playing"]);
  });
});
