/**
 * Camera and phone files in the real window (WebKitGTK): trims that start between two frames of
 * a 29.97 fps H.264 High clip (B-frames, a 250-frame GOP, AAC) and of a rotated HEVC phone clip,
 * exported to MP4 and WebM by the engine the window runs, then read with ffprobe and compared
 * with ffmpeg's own frames (ImageMagick's RMSE).
 * Sample media: made here with Debian's ffmpeg (testsrc2 with a sine tone; libx264, libx265).
 */
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import {
  CAMERA,
  PHONE,
  TITLED,
  frameAt,
  makeCameraMedia,
  makeTitledClip,
  rmse,
  videoPackets,
} from "./camera-media";
import { openEngineWindow, type EngineWindow } from "./engine-window";

let dir: string;
let window: EngineWindow;

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), "vantrel-camera-e2e-"));
  makeCameraMedia(dir);
  makeTitledClip(dir);
  window = await openEngineWindow({ fixtures: dir });
}, 180_000);

afterAll(async () => {
  await window?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

const BITRATE = 4_000_000;
let outputs = 0;

/** Exports a trim of `name` through the engine's one entry, as the export loop does. */
async function exportTrim(
  name: string,
  format: "mp4" | "webm",
  start: number,
  end: number,
  bitrate = BITRATE,
): Promise<string> {
  const answer = await window.run<{ data: string }>(
    `const { probeMedia } = await load("/src/engine/probe.ts");
     const { exportItem } = await load("/src/engine/export-item.ts");
     const file = await fixture(args[0]);
     const probe = await probeMedia(file);
     const video = probe.tracks.find((t) => t.type === "video");
     const audio = probe.tracks.find((t) => t.type === "audio");
     const item = {
       id: "camera", name: file.name, kind: "video", inputFormat: probe.inputFormat, file, duration: probe.duration,
       width: video.width, height: video.height, frameRate: video.frameRate, videoBitrate: video.bitrate,
       audio: !!audio, audioRate: audio?.sampleRate, audioChannels: audio?.channels, audioBitrate: audio?.bitrate,
       cursor: args[2], status: "Ready", progress: 0,
     };
     const settings = {
       format: args[1], start: args[2], end: args[3], resizeMode: "original",
       videoBitrateMode: "custom", videoBitrate: args[4], audioBitrate: 128000, audioSampleRate: 48000,
     };
     const result = await exportItem(item, settings);
     return { data: await base64(result.blob) };`,
    [`/@fs${dir}/${name}`, format, start, end, bitrate],
  );
  const path = join(dir, `trim-${++outputs}.${format}`);
  writeFileSync(path, Buffer.from(answer.data, "base64"));
  return path;
}

describe("trims that start between two frames", () => {
  // 3.37 s lies 33 µs before a frame of the 29.97 fps clip, 2 s 2 ms before one; 1.5 s lies
  // inside a frame of the 30 fps phone clip, 1.51 s just past a frame's start.
  const cases = [
    [CAMERA.name, "mp4", 3.37, 7.81, CAMERA.rate],
    [CAMERA.name, "mp4", 2, 6, CAMERA.rate],
    [CAMERA.name, "webm", 3.37, 7.81, CAMERA.rate],
    [PHONE.name, "mp4", 1.49, 4.2, 30],
    [PHONE.name, "webm", 1.51, 4.2, 30],
  ] as const;

  it.each(cases)(
    "%s to %s from %d s to %d s keeps its length, bitrate and first frame",
    async (name, format, start, end, rate) => {
      const path = await exportTrim(name, format, start, end);
      const source = join(dir, name);
      const packets = videoPackets(path);
      const frame = 1 / rate;
      console.log(
        `${name} ${format} ${start}–${end}: ${packets.seconds.toFixed(4)} s, ${Math.round(packets.bitrate)} b/s, first ${packets.firstPts.join(", ")}`,
      );
      // Within one frame of the asked length, and no two frames at the start.
      expect(Math.abs(packets.seconds - (end - start))).toBeLessThanOrEqual(
        frame + 1e-3,
      );
      expect(packets.firstPts[1]! - packets.firstPts[0]!).toBeGreaterThan(
        frame / 2,
      );
      expect(Math.abs(packets.bitrate - BITRATE) / BITRATE).toBeLessThanOrEqual(
        0.15,
      );
      // The first frame is the source's frame at the trim start, not its neighbour.
      const first = frameAt(path, join(dir, `first-${outputs}.png`));
      const at = (seconds: number, tag: string) =>
        rmse(
          first,
          frameAt(source, join(dir, `src-${outputs}-${tag}.png`), seconds),
        );
      const [before, onStart, after] = [
        at(start - frame, "before"),
        at(start, "start"),
        at(start + frame, "after"),
      ];
      console.log(
        `  RMSE against the source frame before / at / after the start: ${before} / ${onStart} / ${after}`,
      );
      expect(onStart).toBeLessThan(before);
      expect(onStart).toBeLessThan(after);
      // (compare also refuses frames of another shown size, a rotation lost or applied twice.)
      expect(onStart).toBeLessThan(0.1);
    },
  );
});

describe("the check of an output's bitrate", () => {
  it("passes a still title card that needs far fewer bits than asked", async () => {
    // The whole clip averages several Mb/s; its first seconds hold one flat colour.
    const path = await exportTrim(TITLED.name, "mp4", 0, 2, 8_000_000);
    const packets = videoPackets(path);
    expect(packets.bitrate).toBeLessThan(2_000_000);
    expect(Math.abs(packets.seconds - 2)).toBeLessThanOrEqual(1 / 30 + 1e-3);
  });
});
