import type { Page } from "playwright-core";
import { beforeAll, describe, expect, it } from "vitest";
import { openEnginePage, type EngineWindow } from "../testing/engine-page";
import type { readGif } from "../../workers/gif/shared/test-gif";

type ReadGif = Awaited<ReturnType<typeof readGif>>;

let page: Page;
beforeAll(async () => {
  page = await openEnginePage();
});

describe("GIF output in the web engine", () => {
  it("a video's kept range through exportItem: frames from the decoded video, compressed in workers", async () => {
    const r = await page.evaluate(async () => {
      const w = window as unknown as EngineWindow;
      const { exportItem } = await w.load("/src/engine/export-item.ts");
      const { renderOutputFrame } = await w.load("/src/engine/still/output-frame.ts");
      const { readGif } = await w.load("/src/workers/gif/shared/test-gif.ts");
      const file = await w.fixture("vp9-opus.webm");
      const item = {
        kind: "video",
        inputFormat: "WebM",
        file,
        width: 160,
        height: 90,
        duration: 1.008,
        cursor: 0,
        audio: true,
      };
      const settings = {
        format: "gif",
        start: 0.2,
        end: 0.8,
        resizeMode: "width",
        width: 80,
        gifFps: 10,
        gifDither: false,
      };
      const progress: number[] = [];
      const result = await exportItem(item, settings, (p: number) => progress.push(p));
      const gif: ReadGif = await readGif(result.blob);
      // Frame 3 (0.5 s) against the output frame drawn alone at that time: within one palette step.
      const pixels = gif.pixels(3);
      const drawn = (await renderOutputFrame(item, settings, 0.5)).getContext("2d").getImageData(0, 0, 80, 45).data;
      let worst = 0;
      for (let i = 0; i < pixels.length; i += 4)
        for (let c = 0; c < 3; c++) worst = Math.max(worst, Math.abs(pixels[i + c] - drawn[i + c]));
      return {
        type: result.blob.type,
        size: [gif.width, gif.height],
        delays: gif.frames.map((f) => f.delay),
        loop: gif.loop,
        worst,
        progress: progress.at(-1),
      };
    });
    expect(r.type).toBe("image/gif");
    expect(r.size).toEqual([80, 45]);
    expect(r.delays).toEqual([10, 10, 10, 10, 10, 10]);
    expect(r.loop).toBe(0);
    expect(r.progress).toBe(1);
    expect(r.worst).toBeLessThanOrEqual(43); // half of the widest step (green, red: 36; blue: 85) plus decoding noise
  });

  // A one-pixel row is a GIF too: only the width has a lower bound.
  it.each([
    [4, 4],
    [4, 1],
  ])("an animated GIF source of %i × %i follows its own frames", async (width, height) => {
    const r = await page.evaluate(
      async ({ width, height }) => {
        const w = window as unknown as EngineWindow;
        const { makeGif } = await w.load("/src/workers/gif/shared/test-gif.ts");
        const { exportItem } = await w.load("/src/engine/export-item.ts");
        const { readGif } = await w.load("/src/workers/gif/shared/test-gif.ts");
        // red 0.2 s, green 0.2 s, blue 0.2 s
        const source = makeGif(
          width,
          height,
          [1, 2, 3].map((colour) => ({ width, height, delay: 20, pixels: Array(width * height).fill(colour) })),
        );
        const file = new File([source], "t.gif", { type: "image/gif" });
        const item = {
          kind: "video",
          inputFormat: "GIF",
          file,
          width,
          height,
          duration: 0.6,
          cursor: 0,
          audio: false,
        };
        const result = await exportItem(item, {
          format: "gif",
          start: 0,
          end: 0.6,
          resizeMode: "original",
          gifFps: 5,
          gifDither: false,
        });
        const gif: ReadGif = await readGif(result.blob);
        return {
          size: [gif.width, gif.height],
          colours: gif.frames.map((_, i) => [...gif.pixels(i).slice(0, 3)]),
          delays: gif.frames.map((f) => f.delay),
        };
      },
      { width, height },
    );
    expect(r.size).toEqual([width, height]);
    // 0, 0.2, 0.4 s
    expect(r.colours).toEqual([
      [255, 0, 0],
      [0, 255, 0],
      [0, 0, 255],
    ]);
    expect(r.delays).toEqual([20, 20, 20]);
  });
});

describe("image slideshows in the web engine", () => {
  it("three images, each fitted into the canvas on the background colour, one frame each", async () => {
    const r = await page.evaluate(async () => {
      const w = window as unknown as EngineWindow;
      const { combineImages } = await w.load("/src/engine/slideshow/index.ts");
      const { loadImageInfo } = await w.load("/src/engine/still/decode.ts");
      const { readGif } = await w.load("/src/workers/gif/shared/test-gif.ts");
      const png = async (colour: string, width: number, height: number) => {
        const canvas = document.createElement("canvas");
        canvas.width = width;
        canvas.height = height;
        const context = canvas.getContext("2d")!;
        context.fillStyle = colour;
        context.fillRect(0, 0, width, height);
        const blob: Blob = await new Promise((resolve) => canvas.toBlob((b) => resolve(b!), "image/png"));
        const file = new File([blob], `${colour}.png`, { type: "image/png" });
        const info = await loadImageInfo(file);
        return {
          kind: "image",
          inputFormat: "PNG",
          file,
          width,
          height,
          duration: 0,
          cursor: 0,
          audio: false,
          preview: info.preview,
          settings: { format: "png", start: 0, end: 0 },
        };
      };
      // a wide red, a tall green and a square blue image into a 20 × 10 canvas on grey
      const items = [
        await png("#ff0000", 40, 10),
        { ...(await png("#00ff00", 10, 40)), sequenceSeconds: 0.5 },
        await png("#0000ff", 30, 30),
      ];
      const options = {
        format: "gif",
        seconds: 1.5,
        width: 20,
        height: 10,
        fit: "contain",
        fps: 10,
        quality: 75,
        loop: true,
        background: "#ffffff",
        transparent: false,
        dither: false,
      };
      const result = await combineImages(items, options);
      const gif: ReadGif = await readGif(result.blob);
      const frames = gif.frames.map((frame, i) => {
        const pixels = gif.pixels(i);
        const at = (x: number, y: number) => [...pixels.slice((y * 20 + x) * 4, (y * 20 + x) * 4 + 3)];
        return { centre: at(10, 5), corner: at(0, 0), delay: frame.delay };
      });
      return { frames, duration: result.duration };
    });
    const WHITE = [255, 255, 255];
    expect(r.frames).toEqual([
      { centre: [255, 0, 0], corner: WHITE, delay: 150 }, // 40 × 10 fitted to 20 × 5, centred
      { centre: [0, 255, 0], corner: WHITE, delay: 50 },
      { centre: [0, 0, 255], corner: WHITE, delay: 150 },
    ]);
    expect(r.duration).toBeCloseTo(3.5, 9);
  });
});
