// Layers in the real window (WebKitGTK, where AAC encodes): a 10 s 720p clip with a text layer, a
// PNG logo anchored top-right, an SRT file and a music layer exported to MP4, opened by ffprobe,
// its frames read by ffmpeg inside and outside each layer's window (also in a copy at half the
// width, which the encoder scales), and its loudness compared where the music plays and where it
// does not.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { openEngineWindow, type EngineWindow } from "./engine-window";
import {
  LAYER_LOOKS,
  loudness,
  makeLayerMedia,
  probeStreams,
  regionColours,
} from "./layered-media";

let dir: string;
let window: EngineWindow;
let output: string;
/** The same export at half the width, which the window's encoder scales. */
let half: string;

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), "vantrel-layers-e2e-"));
  makeLayerMedia(dir);
  window = await openEngineWindow({ fixtures: dir });

  const answer = await window.run<{ data: string; half: string }>(
    `const { exportItem } = await load("/src/engine/export-item.ts");
     const { parseSubtitles } = await load("/src/engine/layers/index.ts");
     const [clip, logo, music, cues] = await Promise.all(["clip.mp4", "logo.png", "music.wav", "cues.srt"].map((name) => fixture(args[0] + name)));
     const item = { kind: "video", inputFormat: "MP4", file: clip, width: 1280, height: 720, duration: 10, cursor: 0, audio: true, audioRate: 48000, audioChannels: 2 };
     const base = (id, start, end) => ({ id, enabled: true, name: id, start, end, x: 50, y: 50, opacity: 1 });
     const layers = [
       { ...base("text", 1, 3), kind: "text", anchor: "middle-center", padding: 5, text: "Hello", size: 20, color: "#ffffff", shadow: false, outline: false, memeCaption: false },
       { ...base("logo", 5, 10), kind: "image", anchor: "top-right", padding: 5, width: 25, file: logo },
       { ...base("subtitles", 0, 10), kind: "subtitles", anchor: "bottom-center", padding: 5, cues: parseSubtitles(await cues.text()), size: 8, color: "#ffffff", shadow: false },
       { id: "music", enabled: true, name: "music.wav", start: 4, end: 6, kind: "audio", file: music, gain: 1, mode: "mix", offset: 0 },
     ];
     const settings = { format: "mp4", start: 0, end: 10, layers };
     const result = await exportItem(item, { ...settings, resizeMode: "original" });
     const halved = await exportItem(item, { ...settings, resizeMode: "width", width: 640 });
     return { data: await base64(result.blob), half: await base64(halved.blob) };`,
    [`/@fs${dir}/`],
    170_000,
  );
  output = join(dir, "layered.mp4");
  writeFileSync(output, Buffer.from(answer.data, "base64"));
  half = join(dir, "layered-half.mp4");
  writeFileSync(half, Buffer.from(answer.half, "base64"));
}, 180_000);

afterAll(async () => {
  await window?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

describe("a layered 720p MP4 in the real window", () => {
  it("has one video and one audio track of the asked length", () => {
    const probe = probeStreams(output);
    expect(probe).toMatchObject({
      kinds: ["audio", "video"],
      width: 1280,
      height: 720,
    });
    expect(Math.abs(probe.duration - 10)).toBeLessThan(0.15);
  });

  it.each([
    ["text", 2, 4],
    ["logo", 6, 2],
    ["subtitles", 8, 6],
  ] as const)(
    "the %s layer shows only inside its window",
    (name, inside, outside) => {
      const { region, shows } = LAYER_LOOKS[name];
      expect(shows(regionColours(output, inside, region))).toBe(true);
      expect(shows(regionColours(output, outside, region))).toBe(false);
    },
  );

  it.each([
    ["text", 2, 4],
    ["logo", 6, 2],
    ["subtitles", 8, 6],
  ] as const)(
    "at half the width, the %s layer shows in its place only inside its window",
    (name, inside, outside) => {
      const { region, shows } = LAYER_LOOKS[name];
      const halved = region.map((value) => value / 2);
      expect(probeStreams(half)).toMatchObject({ width: 640, height: 360 });
      expect(shows(regionColours(half, inside, halved))).toBe(true);
      expect(shows(regionColours(half, outside, halved))).toBe(false);
    },
  );

  it("is louder where the music layer plays", () => {
    expect(loudness(output, 4.2, 1.6)).toBeGreaterThan(
      loudness(output, 1.2, 1.6) + 6,
    );
  });
});
