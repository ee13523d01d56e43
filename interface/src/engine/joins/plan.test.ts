import { describe, expect, it } from "vitest";
import type { AudioLayer } from "../../model/layer";
import type { MediaItem } from "../../model/media-item";
import { GIF_MESSAGES } from "../gif";
import { validateLayers } from "../layers";
import { JOIN_MESSAGES as M, outputTooLarge } from "./messages";
import {
  gifJoinDelay,
  joinedSizeEstimate,
  partFrameTimes,
  partInWindow,
  planJoin,
  selectionJoinKind,
  type JoinItem,
  type JoinOptions,
} from "./plan";
import { retimeLayers } from "../layers";

const LIMITS = { maxBytes: 104_857_600, maxSide: 1_920, imageSeconds: 1 };

function item(kind: MediaItem["kind"], extra: Partial<JoinItem> = {}): JoinItem {
  const duration = kind === "image" ? 0 : 1;
  return {
    id: "x",
    name: `${kind}.file`,
    kind,
    file: new File([], "f"),
    inputFormat: kind === "image" ? "PNG" : "MP4",
    width: kind === "audio" ? 0 : 1280,
    height: kind === "audio" ? 0 : 720,
    duration,
    audio: kind !== "image",
    settings: { format: "mp4", start: 0, end: duration },
    ...extra,
  };
}
const video = (seconds: number, extra: Partial<JoinItem> = {}) =>
  item("video", { duration: seconds, settings: { format: "mp4", start: 0, end: seconds }, ...extra });
const audioLayer = (extra: Partial<AudioLayer> = {}): AudioLayer => ({
  id: "l",
  kind: "audio",
  name: "a.wav",
  enabled: true,
  start: 0,
  end: 10,
  file: new File([], "a.wav"),
  gain: 1,
  mode: "mix",
  offset: 0,
  ...extra,
});

const plan = (items: JoinItem[], format: string, options: JoinOptions = {}, limits = LIMITS) =>
  planJoin(items, format, limits, options, validateLayers);

describe("which selections join", () => {
  it.each([
    [[], undefined],
    [["video"], undefined],
    [["video", "audio"], "video"],
    [["image", "image"], "video"],
    [["audio", "audio"], "audio"],
    [Array(30).fill("audio"), "audio"],
    [Array(31).fill("audio"), undefined],
  ] as const)("%j → %s", (kinds, expected) => {
    expect(selectionJoinKind(kinds.map((kind) => ({ kind })))).toBe(expected);
  });
});

describe("the checks of a join, in their order", () => {
  const muted = () => video(2, { settings: { format: "mp4", start: 0, end: 2, mute: true } });
  it.each<[string, () => JoinItem[], string, JoinOptions, string]>([
    ["one item without single", () => [video(1)], "mp4", {}, M.selection],
    ["31 items", () => Array.from({ length: 31 }, () => video(1)), "wav", {}, M.selection],
    ["a GIF of two audio items", () => [item("audio"), item("audio")], "gif", {}, M.needsVisual],
    [
      "three 25 s videos to MP4",
      () => [video(25), video(25), video(25)],
      "mp4",
      {},
      "Join up to 60 seconds total for MP4 output.",
    ],
    ["16 s to GIF", () => [video(8), video(8)], "gif", {}, "Join up to 15 seconds total for GIF output."],
    ["121 s to OGG", () => [video(60), video(61)], "ogg", {}, "Join up to 120 seconds total for OGG output."],
    ["a still held 12 s", () => [item("image"), video(1)], "mp4", {}, "Invalid trim range for image.file."],
    [
      "a trim past the end",
      () => [video(1, { settings: { format: "mp4", start: 0, end: 1.05 } }), video(1)],
      "mp4",
      {},
      "Invalid trim range for video.file.",
    ],
    ["muted videos to WAV", () => [muted(), muted()], "wav", {}, M.noSound],
    ["a window past the total", () => [video(1), video(1)], "mp4", { window: { start: 0, end: 2.1 } }, M.window],
    ["an empty window", () => [video(1), video(1)], "mp4", { window: { start: 1, end: 1 } }, M.window],
    ["a frame rate of 31", () => [video(1), video(1)], "mp4", { fps: 31 }, M.frameRate],
    ["a GIF frame rate of 0", () => [video(1), video(1)], "gif", { gif: { gifFps: 0 } }, GIF_MESSAGES.frameRate],
    ["15 s of GIF at 30 fps", () => [video(7.5), video(7.5)], "gif", { gif: { gifFps: 30 } }, M.gifFrames],
    [
      "an odd video canvas",
      () => [video(1), video(1)],
      "mp4",
      { frame: { width: 1921, height: 1080, fit: "contain" } },
      "Choose even video dimensions up to 1920px and 2 megapixels.",
    ],
  ])("%s fails", (_, items, format, options, message) => {
    const limits = { ...LIMITS, imageSeconds: 12 };
    expect(() => plan(items(), format, options, limits)).toThrow(message);
  });

  it("passes the same three 25 s videos to WAV (75 s ≤ 120 s)", () => {
    expect(plan([video(25), video(25), video(25)], "wav").length).toBe(75);
  });

  it("gives muted videos a silent sound track only for a reference rendition", () => {
    expect(plan([muted(), muted()], "wav", { reference: true }).soundNeeded).toBe(true);
    expect(plan([muted(), muted()], "mp4", { reference: true }).soundNeeded).toBe(false);
  });

  it("needs sound for an enabled shared audio layer, never for GIF", () => {
    expect(plan([muted(), muted()], "webm", { layers: [audioLayer()] }).soundNeeded).toBe(true);
    expect(plan([video(1), video(1)], "gif").soundNeeded).toBe(false);
  });

  it("makes one still a clip with single set", () => {
    const still = item("image", { sequenceSeconds: 2.5 });
    const clip = plan([still], "mp4", { single: true });
    expect(clip.length).toBe(2.5);
    expect(partFrameTimes(0, clip.length, clip.fps)).toHaveLength(75);
  });
});

describe("canvas and bitrate of a join", () => {
  it.each<[string, JoinItem[], string, { width: number; height: number }]>([
    [
      "the first video's canvas",
      [item("image", { width: 400, height: 400 }), video(1, { width: 3840, height: 2160 })],
      "mp4",
      { width: 1920, height: 1080 },
    ],
    [
      "the first image's without a video",
      [item("audio"), item("image", { width: 101, height: 75 })],
      "webm",
      { width: 100, height: 74 },
    ],
    ["GIF bounds", [video(1, { width: 3840, height: 2160 }), video(1)], "gif", { width: 640, height: 360 }],
    ["2 × 2 for sound alone", [item("audio"), item("audio")], "wav", { width: 2, height: 2 }],
  ])("%s", (_, items, format, size) => {
    expect(plan(items, format).frame).toMatchObject(size);
  });

  it("caps the bitrate to 80 % of the byte limit less the sound", () => {
    const long = [video(30), video(30)];
    const tight = { ...LIMITS, maxBytes: 10_000_000 };
    expect(plan(long, "mp4", {}, tight).videoBitrate).toBe(Math.floor((10_000_000 * 8 * 0.8) / 60) - 128_000);
    expect(plan([video(1), video(1)], "mp4").videoBitrate).toBe(3_000_000);
    expect(plan([video(1), video(1)], "mp4", { bitrate: 500_000 }).videoBitrate).toBe(500_000);
    const small = { frame: { width: 320, height: 180, fit: "contain" as const } };
    expect(plan([video(1), video(1)], "mp4", { ...small, reference: true }).videoBitrate).toBe(320 * 180 * 4 * 2);
  });
});

describe("segments in the window", () => {
  it("cuts a segment to the window and moves its source start", () => {
    const p = plan([video(1), video(1, { settings: { format: "mp4", start: 0.5, end: 1 } })], "mp4", {
      window: { start: 0.25, end: 1.25 },
    });
    expect(partInWindow(p.segments[0]!, p.window)).toMatchObject({ from: 0.25, to: 1, offset: 0, sourceStart: 0.25 });
    expect(partInWindow(p.segments[1]!, p.window)).toMatchObject({ from: 1, offset: 0.75, sourceStart: 0.5 });
    expect(partInWindow(p.segments[1]!, { start: 0, end: 1 + 1e-9 })).toBeUndefined();
  });

  it("gives 10 GIF frames to the first of two 1 s items at 10 fps in 0.05 … 2.0 s, the last of 5 cs", () => {
    const p = plan([video(1), video(1)], "gif", { window: { start: 0.05, end: 2 }, gif: { gifFps: 10 } });
    const part = partInWindow(p.segments[0]!, p.window)!;
    const times = partFrameTimes(part.sourceStart, part.length, p.fps);
    expect(times).toHaveLength(10);
    const delays = times.map((_, i) =>
      gifJoinDelay(part.offset + i / p.fps, Math.min(1 / p.fps, part.length - i / p.fps)),
    );
    expect(delays.at(-1)).toBe(5);
    expect(delays.slice(0, -1).every((delay) => delay === 10)).toBe(true);
  });
});

describe("joined size estimate", () => {
  it.each([
    [{ format: "gif", gifFps: 10 }, 320, 180, 2.05, false, Math.round(320 * 180 * 21 * 0.32) + 1_024],
    [{ format: "mp4" }, 1280, 720, 10, true, Math.round(((3_000_000 + 128_000) * 10) / 8) + 1_024],
    [{ format: "webm" }, 100, 100, 10, false, Math.round((40_000 * 10) / 8) + 1_024],
    [{ format: "wav" }, 0, 0, 10, true, (1_536_000 * 10) / 8 + 44],
    [{ format: "m4a" }, 0, 0, 10, true, (128_000 * 10) / 8 + 1_024],
  ] as const)("%j %i × %i, %f s", (settings, width, height, duration, audio, bytes) => {
    expect(joinedSizeEstimate({ settings, width, height, duration, audio })).toBe(bytes);
  });
});

describe("shared audio layers on an item's timeline", () => {
  it("cuts, shifts and drops", () => {
    const layers = [audioLayer({ start: 1, end: 4, offset: 0.5 }), audioLayer({ start: 8, end: 9 })];
    // The part covers output 2 … 5 s and starts at source second 10.
    expect(retimeLayers(layers, 2, 10, 3, false)).toEqual([
      expect.objectContaining({ start: 10, end: 12, offset: 1.5 }),
    ]);
    expect(retimeLayers(layers, 0, 0, 3, false)).toEqual([expect.objectContaining({ start: 1, end: 3, offset: 0.5 })]);
  });
});

describe("the output-limit sentence", () => {
  it.each([
    [104_857_600, "Joined export exceeds the 105 MB output limit."],
    [50_000_000, "Joined export exceeds the 50 MB output limit."],
  ])("%i bytes", (bytes, sentence) => {
    expect(outputTooLarge(bytes)).toBe(sentence);
  });
});
