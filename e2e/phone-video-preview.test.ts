// The preview comparison's players in the real window (WebKitGTK) with a phone-like MP4: H.264
// and AAC with the index at the front (ffmpeg's +faststart, as phones and most tools write it).
// This engine's player refused such a blob on almost every load while it buffered the whole
// download; Play is pressed three times, each press loading new players.
// Sample media: 20 s (2.2 MB) of ffmpeg's testsrc2 with a sine tone, encoded with libx264 and aac.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { openEngineWindow, type EngineWindow } from "./engine-window";

let dir: string;
let window: EngineWindow;

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), "vantrel-phone-video-"));
  execFileSync("ffmpeg", [
    ...["-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30"],
    ...["-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "20"],
    ...["-pix_fmt", "yuv420p", "-c:v", "libx264", "-b:v", "800k", "-c:a", "aac", "-b:a", "96k"],
    ...["-movflags", "+faststart", join(dir, "phone.mp4")],
  ]);
  window = await openEngineWindow({ fixtures: dir });
});

afterAll(async () => {
  await window?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

describe("the preview comparison's players", () => {
  it("play a faststart H.264 + AAC MP4 every time Play is pressed", async () => {
    const outcomes = await window.run<string[]>(
      `const { mountPreviewComparison } = await load("/src/workspace/test-hosts/preview-comparison.svelte.ts");
       const file = await fixture(args[0]);
       mountPreviewComparison(file, { width: 640, height: 360, duration: 20, cursor: 1 });
       const wait = async (what, test) => {
         const until = performance.now() + 60000;
         while (!test()) {
           if (performance.now() > until) throw new Error("no " + what + ": " + document.querySelector(".error-line")?.textContent);
           await new Promise((resolve) => setTimeout(resolve, 50));
         }
       };
       const play = () => document.querySelector(".preview-comparison button.play");
       await wait("encoded preview", () => play() && !play().disabled);
       const outcomes = [];
       for (let press = 0; press < 3; press++) {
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
