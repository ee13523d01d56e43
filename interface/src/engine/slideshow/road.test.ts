import { GifReader } from "omggif";
import { describe, expect, it } from "vitest";
import type { MediaItem } from "../../model/media-item";
import { GIF_MESSAGES, inPageFrameEncoder, type FrameEncoder } from "../gif";
import { SLIDESHOW_MESSAGES as M } from "./messages";
import { createSlideshow, type SlideOptions, type SlideshowDeps } from "./road";

const image = (extra: Partial<MediaItem> = {}): MediaItem => ({
  id: "i",
  name: "a.png",
  file: new File([], "a.png"),
  kind: "image",
  inputFormat: "PNG",
  width: 40,
  height: 30,
  duration: 0,
  audio: false,
  cursor: 0,
  settings: { format: "png", start: 0, end: 0 },
  status: "Ready",
  progress: 0,
  ...extra,
});
const images = (n: number, extra: Partial<MediaItem> = {}) => Array.from({ length: n }, () => image(extra));
const options: SlideOptions = {
  format: "gif",
  seconds: 1,
  width: 4,
  height: 2,
  fit: "contain",
  fps: 10,
  quality: 75,
  loop: true,
  background: "#ffffff",
  transparent: false,
};

function fakeSlideshow(overrides: Partial<SlideshowDeps> = {}) {
  const calls = { settings: [] as unknown[], underlays: [] as (string | undefined)[] };
  const deps: SlideshowDeps = {
    render: async (_item, settings) => {
      calls.settings.push(settings);
      return { width: settings.width, height: settings.height } as HTMLCanvasElement;
    },
    frameEncoder: inPageFrameEncoder,
    readPixels: (canvas, underlay) => {
      calls.underlays.push(underlay);
      return new Uint8ClampedArray(canvas.width * canvas.height * 4).fill(255);
    },
    ...overrides,
  };
  return { combineImages: createSlideshow(deps), calls };
}

async function read(blob: Blob) {
  const reader = new GifReader(new Uint8Array(await blob.arrayBuffer()));
  return { reader, frames: Array.from({ length: reader.numFrames() }, (_, i) => reader.frameInfo(i)) };
}

describe("slideshow checks, in order", () => {
  const audio = { id: "a", enabled: true, kind: "audio" };
  it.each<[string, MediaItem[], Partial<SlideOptions>, string]>([
    ["one image", images(1), {}, M.images],
    ["31 images", images(31), {}, M.images],
    ["a video among them", [image(), image({ kind: "video" })], {}, M.images],
    ["thirty images, one of 2.1 s", [...images(29), image({ sequenceSeconds: 2.1 })], { seconds: 2 }, M.durations],
    ["an image of 0.05 s", [image(), image({ sequenceSeconds: 0.05 })], {}, M.durations],
    ["a default of 10.01 s", images(2), { seconds: 10.01 }, M.durations],
    ["1921 px wide", images(2), { width: 1_921, height: 2 }, M.dimensions],
    ["a fractional height", images(2), { height: 2.5 }, M.dimensions],
    ["more than 2 megapixels", images(2), { width: 1_920, height: 1_081 }, M.dimensions],
    ["a three-digit background", images(2), { background: "#fff" }, M.settings],
    ["fps 0", images(2), { fps: 0 }, M.settings],
    ["quality 101", images(2), { quality: 101 }, M.settings],
    ["an unknown fit", images(2), { fit: "stretch" as SlideOptions["fit"] }, M.settings],
    ["a video format", images(2), { format: "mp4" as "gif" }, M.settings],
    [
      "an enabled audio layer",
      [image(), image({ settings: { format: "png", start: 0, end: 0, layers: [audio] as never } })],
      {},
      M.audioLayers,
    ],
    ["1920 × 1080", images(2), { width: 1_920, height: 1_080 }, M.gifSize],
    ["a repeat of 101", images(2), { repeat: 101 }, GIF_MESSAGES.repeatCount],
    ["2 colours, transparent", images(2), { colors: 2, transparent: true }, GIF_MESSAGES.transparentColors],
  ])("%s fails", async (_name, items, changes, message) => {
    const { combineImages, calls } = fakeSlideshow();
    await expect(combineImages(items, { ...options, ...changes })).rejects.toThrow(message);
    expect(calls.settings).toEqual([]);
  });

  it.each<[string, MediaItem[], Partial<SlideOptions>]>([
    ["thirty images of 2 s (60 s)", images(30), { seconds: 2 }],
    ["640 × 960", images(2), { width: 640, height: 960 }],
    ["a mixed-case background", images(2), { background: "#aBc12F" }],
    [
      "a disabled audio layer",
      [
        image(),
        image({ settings: { format: "png", start: 0, end: 0, layers: [{ ...audio, enabled: false }] as never } }),
      ],
      {},
    ],
  ])("%s passes", async (_name, items, changes) => {
    const { combineImages } = fakeSlideshow();
    const result = await combineImages(items, { ...options, ...changes });
    expect((await read(result.blob)).frames).toHaveLength(items.length);
  });
});

describe("the slideshow GIF", () => {
  it("shows each image for its own duration, rounded to centiseconds; the duration is the sum of the image durations", async () => {
    const { combineImages, calls } = fakeSlideshow();
    const progress: number[] = [];
    const items = [image({ sequenceSeconds: 0.125 }), image({ sequenceSeconds: 0.1 }), image()];
    const result = await combineImages(items, { ...options, seconds: 2.004 }, (p) => progress.push(p));
    const { frames } = await read(result.blob);
    expect(frames.map((f) => f.delay)).toEqual([13, 10, 200]);
    expect(frames.every((f) => f.disposal === 2 && f.transparent_index === null)).toBe(true);
    // 0.125 + 0.1 + 2.004, not the 2.23 s of the rounded delays.
    expect(result.duration).toBeCloseTo(2.229, 9);
    expect(result.bytes).toBe(result.blob.size);
    expect(result.blob.type).toBe("image/gif");
    expect(progress).toEqual([1 / 3, 2 / 3, 1]);
    expect(calls.underlays).toEqual(["#ffffff", "#ffffff", "#ffffff"]);
    expect(calls.settings[0]).toMatchObject({
      format: "png",
      resizeMode: "both",
      width: 4,
      height: 2,
      fit: "contain",
      outputBackground: undefined,
      preventUpscale: false,
    });
  });

  it("a transparent slideshow keeps the frames as they are and marks index 0 transparent", async () => {
    const { combineImages, calls } = fakeSlideshow();
    const { frames } = await read((await combineImages(images(2), { ...options, transparent: true })).blob);
    expect(frames.every((f) => f.transparent_index === 0 && f.disposal === 2)).toBe(true);
    expect(calls.underlays).toEqual([undefined, undefined]);
  });

  it.each<[string, Partial<SlideOptions>, number | null]>([
    ["repeat 3 even with loop off", { loop: false, repeat: 3 }, 3],
    ["loop on without repeat", { loop: true }, 0],
    ["neither", { loop: false }, null],
  ])("loop value: %s", async (_name, changes, loop) => {
    const { combineImages } = fakeSlideshow();
    expect((await read((await combineImages(images(2), { ...options, ...changes })).blob)).reader.loopCount()).toBe(
      loop,
    );
  });

  it("fails with the buffer sentence instead of handing back a cut GIF", async () => {
    const huge: FrameEncoder = { depth: 1, encode: async () => new Uint8Array(3_000), close: () => undefined };
    const { combineImages } = fakeSlideshow({ frameEncoder: () => huge });
    await expect(combineImages(images(2), options)).rejects.toThrow(GIF_MESSAGES.buffer);
  });

  it("stops with AbortError: Aborted when cancelled", async () => {
    const controller = new AbortController();
    const { combineImages, calls } = fakeSlideshow({
      render: async (_item, settings) => {
        calls.settings.push(settings);
        controller.abort();
        return { width: 4, height: 2 } as HTMLCanvasElement;
      },
    });
    await expect(combineImages(images(3), options, undefined, controller.signal)).rejects.toMatchObject({
      name: "AbortError",
      message: "Aborted",
    });
    expect(calls.settings).toHaveLength(1);
  });
});
