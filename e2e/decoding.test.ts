// Decoded pictures in the real window, where the web process extension lets WebKit's video
// decoders run several frames at once: every picture the engine's frame reader gives must still
// be the one at its time, through B-frames (H.264) and hidden reference frames (VP9).
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { openEngineWindow, type EngineWindow } from "./engine-window";

const FRAMES = 30;
// Frame n is a flat grey of luma 16 + 6n: its brightness names it, with room for the few levels
// by which WebKit's conversion to RGB differs from the standard one.
const numbered = `color=c=black:s=320x180:r=30:d=${FRAMES / 30},format=yuv420p,geq=lum='16+6*N':cb=128:cr=128`;

const clips = [
  {
    name: "H.264 with B-frames",
    file: "numbered-h264.mp4",
    format: "MP4",
    codec: ["-c:v", "libx264", "-bf", "3", "-g", "15"],
  },
  {
    name: "VP9 with hidden reference frames",
    file: "numbered-vp9.webm",
    format: "WebM",
    codec: ["-c:v", "libvpx-vp9", "-b:v", "400k", "-g", "15", "-auto-alt-ref", "1", "-lag-in-frames", "16"],
  },
] as const;

let dir: string;
let window: EngineWindow;

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), "vantrel-decoding-e2e-"));
  for (const clip of clips) {
    execFileSync("ffmpeg", [
      "-hide_banner",
      "-loglevel",
      "error",
      "-y",
      "-f",
      "lavfi",
      "-i",
      numbered,
      ...clip.codec,
      join(dir, clip.file),
    ]);
  }
  window = await openEngineWindow({ fixtures: dir });
});

afterAll(async () => {
  await window?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

describe("decoded pictures in the real window", () => {
  it.each(clips)("gives every frame of $name at its own time", async (clip) => {
    const frames = await window.run<number[]>(
      `const { openFrameReader } = await load("/src/engine/still/frame-reader.ts");
       const { ALL_FORMATS, BlobSource, Input } = await load("/src/engine/testing/toolkit.ts");
       const file = await fixture(args[0]);
       const input = new Input({ source: new BlobSource(file), formats: ALL_FORMATS });
       const first = await (await input.getPrimaryVideoTrack()).getFirstTimestamp();
       input.dispose();
       const item = { kind: "video", inputFormat: args[1], file, width: 320, height: 180, duration: args[2] / 30, cursor: 0, audio: false };
       const canvas = new OffscreenCanvas(32, 18);
       const context = canvas.getContext("2d", { willReadFrequently: true });
       // The middle of each frame, counted from the track's first timestamp.
       const reader = await openFrameReader(item, Array.from({ length: args[2] }, (_, i) => first + (i + 0.5) / 30));
       const frames = [];
       try {
         for (let i = 0; i < args[2]; i++) {
           const picture = await reader.next();
           picture.draw(context, 0, 0, 32, 18);
           picture.release();
           // Back from the drawn grey to the frame number (limited-range luma, 6 levels a frame).
           frames.push(Math.round((context.getImageData(16, 9, 1, 1).data[1] * 219) / 255 / 6));
         }
       } finally {
         await reader.close();
       }
       return frames;`,
      [`/@fs${join(dir, clip.file)}`, clip.format, FRAMES],
    );
    expect(frames).toEqual(Array.from({ length: FRAMES }, (_, i) => i));
  });
});
