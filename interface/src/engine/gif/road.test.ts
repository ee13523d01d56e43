import { GifReader } from "omggif";
import { describe, expect, it, vi } from "vitest";
import type { Layer } from "../../model/layer";
import type { ItemSettings, MediaItem } from "../../model/media-item";
import { LAYER_MESSAGES } from "../layers/index";
import { outputDimensions } from "../estimates/index.ts";
import { gifRoad } from "../road-table";
import { inPageFrameEncoder, type FrameEncoder } from "./frame-encoder";
import { GIF_MESSAGES as M } from "./messages";
import { createGifRoad, type GifRoadDeps } from "./road";
import { GifOutput } from "./writer";

const clip: MediaItem = {
  id: "v",
  name: "clip.mp4",
  file: new File([], "clip.mp4"),
  kind: "video",
  inputFormat: "MP4",
  width: 640,
  height: 360,
  duration: 20,
  audio: false,
  cursor: 0,
  settings: { format: "gif", start: 0, end: 1 },
  status: "Ready",
  progress: 0,
};
/** A 4 × 2 GIF of the first second. */
const base: ItemSettings = { format: "gif", start: 0, end: 1, resizeMode: "both", width: 4, height: 2 };

type FakeCanvas = { width: number; height: number; time: number };

/** Road over fakes: frame i of the reader is grey level 10·i; every call is recorded. */
function fakeRoad(overrides: Partial<GifRoadDeps> = {}) {
  const calls = {
    opened: [] as number[][],
    underlays: [] as (string | undefined)[],
    drawn: [] as number[],
    closed: 0,
    readerClosed: 0,
    encoderClosed: 0,
  };
  let index = 0;
  const deps: GifRoadDeps = {
    outputDimensions,
    openFrames: async (_item, times) => {
      calls.opened.push([...times]);
      return {
        next: async () => ({
          width: 640,
          height: 360,
          draw: () => undefined,
          release: () => undefined,
          index: index++,
        }),
        close: async () => void calls.readerClosed++,
      };
    },
    compose: (_item, _settings, picture, size) =>
      ({
        width: size.width,
        height: size.height,
        time: (picture as unknown as { index: number }).index,
      }) as unknown as HTMLCanvasElement,
    prepareLayers: async () => ({
      draw: (canvas, time) => {
        calls.drawn.push(time);
        return canvas;
      },
      close: () => void calls.closed++,
    }),
    frameEncoder: () => {
      const encoder = inPageFrameEncoder();
      return { ...encoder, close: () => void calls.encoderClosed++ };
    },
    readPixels: (canvas, underlay) => {
      calls.underlays.push(underlay);
      const grey = (canvas as unknown as FakeCanvas).time * 10;
      return new Uint8ClampedArray(canvas.width * canvas.height * 4).map((_, i) => (i % 4 === 3 ? 255 : grey));
    },
    yieldToEvents: async () => undefined,
    ...overrides,
  };
  return { road: createGifRoad(deps), calls };
}

async function decoded(blob: Blob) {
  const bytes = new Uint8Array(await blob.arrayBuffer());
  const reader = new GifReader(bytes);
  const frames = Array.from({ length: reader.numFrames() }, (_, i) => reader.frameInfo(i));
  return { bytes, reader, frames, tableSize: 2 ** ((bytes[10]! & 7) + 1) };
}

describe("checks of a GIF export, in order", () => {
  const image: MediaItem = { ...clip, kind: "image", inputFormat: "PNG", duration: 0 };
  it.each<[string, MediaItem, Partial<ItemSettings>, string]>([
    ["an image item", image, {}, M.needsMotion],
    ["an item without a width", { ...clip, width: 0 }, {}, M.needsMotion],
    ["a bad frame rate before a bad trim", clip, { gifFps: 31, end: 30 }, M.frameRate],
    ["an empty range", clip, { start: 1, end: 1 }, M.trim],
    ["15.01 s", clip, { end: 15.01 }, M.trim],
    ["a negative start", clip, { start: -0.5, end: 0.5 }, M.trim],
    ["an end past the duration + 0.01 s", clip, { start: 19.5, end: 20.02 }, M.trim],
    ["an end that is not a number", clip, { end: Number.NaN }, M.trim],
    ["641 px wide", clip, { width: 641 }, M.size],
    ["1 px wide", clip, { width: 1 }, M.size],
    ["961 px high", clip, { width: 600, height: 961 }, M.size],
    ["15 s at 21 fps", clip, { end: 15, gifFps: 21 }, M.frames],
    ["3 colours", clip, { gifColors: 3 }, M.colors],
    [
      "transparent with 2 colours",
      clip,
      { gifColors: 2, outputBackground: { color: "#000000", transparent: true } },
      M.transparentColors,
    ],
    ["a repeat count of 0", clip, { gifLoop: "repeat", gifRepeat: 0 }, M.repeatCount],
  ])("%s", async (_name, item, settings, message) => {
    const { road, calls } = fakeRoad();
    await expect(road.encodeAnimatedGif(item, { ...base, ...settings })).rejects.toThrow(message);
    expect(calls.opened).toEqual([]);
  });

  it.each<[string, Partial<ItemSettings>, number]>([
    ["15.0 s at 20 fps: 300 frames", { end: 15, gifFps: 20 }, 300],
    ["an end 0.01 s past the duration", { start: 19.5, end: 20.01 }, 6],
    ["2 px wide and high", { width: 2, height: 2 }, 10],
    ["one pixel row", { width: 640, height: 1 }, 10],
  ])("%s passes", async (_name, settings, frames) => {
    const { road } = fakeRoad();
    expect((await decoded(await road.encodeAnimatedGif(clip, { ...base, ...settings }))).frames).toHaveLength(frames);
  });

  it("a layer list that fails its check stops the GIF before any frame", async () => {
    const layers = [{ id: "t", enabled: false, kind: "text", start: 3, end: 1 }] as Layer[];
    await expect(gifRoad.encodeAnimatedGif(clip, { ...base, layers })).rejects.toThrow(LAYER_MESSAGES.window);
  });
});

describe("the written GIF", () => {
  it("has one frame per 1/fps, delays of rounded cumulative times, and the last frame cut at the end", async () => {
    const { road, calls } = fakeRoad();
    const progress: number[] = [];
    const { frames, reader } = await decoded(
      await road.encodeAnimatedGif(clip, { ...base, start: 2, end: 3.01 }, (p) => progress.push(p)),
    );
    expect(frames.map((f) => f.delay)).toEqual([...Array(10).fill(10), 1]);
    expect(calls.opened).toHaveLength(1); // one reader for the whole export
    expect(calls.opened[0]!.map((t) => +t.toFixed(6))).toEqual([2, 2.1, 2.2, 2.3, 2.4, 2.5, 2.6, 2.7, 2.8, 2.9, 3]);
    expect(progress.map((p) => +(p * 11).toFixed(6))).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11]);
    expect(frames.every((f) => f.x === 0 && f.y === 0 && f.width === 4 && f.height === 2)).toBe(true);
    expect([reader.width, reader.height]).toEqual([4, 2]);
  });

  it("at 30 fps alternates 3 and 4 cs", async () => {
    const { road } = fakeRoad();
    const { frames } = await decoded(await road.encodeAnimatedGif(clip, { ...base, gifFps: 30, end: 0.3 }));
    expect(frames.map((f) => f.delay)).toEqual([3, 4, 3, 3, 4, 3, 3, 4, 3]);
  });

  it.each<[string, Partial<ItemSettings>, number | null]>([
    ["forever", { gifLoop: "forever" }, 0],
    ["once", { gifLoop: "once" }, null],
    ["repeat 3", { gifLoop: "repeat", gifRepeat: 3 }, 3],
  ])("loops %s", async (_name, settings, loop) => {
    const { road } = fakeRoad();
    expect((await decoded(await road.encodeAnimatedGif(clip, { ...base, ...settings }))).reader.loopCount()).toBe(loop);
  });

  it("opaque: frames flattened on white, no transparent index or disposal, one global table", async () => {
    const { road, calls } = fakeRoad();
    const { frames, tableSize, reader } = await decoded(await road.encodeAnimatedGif(clip, { ...base, gifColors: 16 }));
    expect(new Set(calls.underlays)).toEqual(new Set(["#ffffff"]));
    expect(frames.every((f) => f.transparent_index === null && f.disposal === 0 && f.palette_offset === 13)).toBe(true);
    expect(tableSize).toBe(16);
    const pixels = new Uint8Array(4 * 2 * 4);
    reader.decodeAndBlitFrameRGBA(9, pixels); // grey 90 with 16 colours: red 2 bits (85), green and blue 1 bit (0)
    expect([...pixels.slice(0, 3)]).toEqual([85, 0, 0]);
  });

  it("transparent: index 0 transparent and disposal 2 on every frame, pixels read as they are", async () => {
    const { road, calls } = fakeRoad();
    const { frames, tableSize } = await decoded(
      await road.encodeAnimatedGif(clip, { ...base, outputBackground: { color: "#ffffff", transparent: true } }),
    );
    expect(new Set(calls.underlays)).toEqual(new Set([undefined]));
    expect(frames.every((f) => f.transparent_index === 0 && f.disposal === 2)).toBe(true);
    expect(tableSize).toBe(256);
  });

  it("fails with the buffer sentence once the output would reach the buffer's end", async () => {
    const huge: FrameEncoder = { depth: 1, encode: async () => new Uint8Array(4_000), close: () => undefined };
    const { road, calls } = fakeRoad({ frameEncoder: () => huge });
    await expect(road.encodeAnimatedGif(clip, { ...base, end: 0.1 })).rejects.toThrow(M.buffer);
    expect(calls.closed).toBe(1);
  });

  it("GifOutput refuses a frame that reaches the buffer length − 1", () => {
    const palette = [0, 0xffffff];
    const header = new GifOutput(100, 1, 1, palette).finish().size - 1; // 13 + 6 bytes
    expect(() => new GifOutput(100, 1, 1, palette).append(new Uint8Array(100 - 2 - header))).not.toThrow();
    expect(() => new GifOutput(100, 1, 1, palette).append(new Uint8Array(100 - 1 - header))).toThrow(M.buffer);
  });
});

describe("layers, reader and encoder are closed on every path", () => {
  it("after success, with the layers drawn at every frame time", async () => {
    const { road, calls } = fakeRoad();
    await road.encodeAnimatedGif(clip, { ...base, start: 1, end: 1.3 });
    expect(calls.drawn.map((t) => +t.toFixed(6))).toEqual([1, 1.1, 1.2]);
    expect([calls.closed, calls.readerClosed, calls.encoderClosed]).toEqual([1, 1, 1]);
  });

  it("after a frame fails", async () => {
    const compose = vi.fn(() => {
      throw new Error("No frame at this time.");
    });
    const { road, calls } = fakeRoad({ compose });
    await expect(road.encodeAnimatedGif(clip, base)).rejects.toThrow("No frame at this time.");
    expect([calls.closed, calls.readerClosed, calls.encoderClosed]).toEqual([1, 1, 1]);
  });

  it("after the reader cannot open", async () => {
    const { road, calls } = fakeRoad({
      openFrames: async () => Promise.reject(new Error("No video frame in this file.")),
    });
    await expect(road.encodeAnimatedGif(clip, base)).rejects.toThrow("No video frame in this file.");
    expect(calls.closed).toBe(1);
  });

  it("after a cancel between frames, with the engine's cancellation error", async () => {
    const controller = new AbortController();
    const { road, calls } = fakeRoad();
    const result = road.encodeAnimatedGif(clip, base, (p) => p >= 0.3 && controller.abort(), controller.signal);
    await expect(result).rejects.toMatchObject({ name: "AbortError", message: "Cancelled" });
    expect(calls.opened).toHaveLength(1);
    expect(calls.drawn).toHaveLength(3);
    expect([calls.closed, calls.readerClosed, calls.encoderClosed]).toEqual([1, 1, 1]);
  });
});
