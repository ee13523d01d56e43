// Layers on the decoder's own frames in Chromium: which frames take that road, and that its output
// looks like the canvas road's, inside and outside a layer's window.
import type { Page } from "playwright-core";
import { beforeAll, describe, expect, it } from "vitest";
import { openEnginePage, type EngineWindow } from "../testing/engine-page";

let page: Page;
beforeAll(async () => {
  page = await openEnginePage();
});

interface Exported {
  roads: { frames: number; canvases: number };
  /** RGB at the logo's centre and at a point away from it, at 0.25 s (logo shown) and 0.75 s (not). */
  pixels: number[][];
}

/** Exports a 1 s clip with a red logo from 0 to 0.5 s, through the decoder's frames when `direct`. */
async function exported(fixture: string, settings: object, direct: boolean): Promise<Exported> {
  return page.evaluate(
    async ({ fixture, settings, direct }) => {
      const w = window as unknown as EngineWindow;
      const { exportLayered } = await w.load("/src/engine/layers/index.ts");
      const { openOutputFrames, openFrameReader } = await w.load("/src/engine/still/index.ts");
      const file = await w.fixture(fixture);
      const item = { kind: "video", inputFormat: "MP4", file, width: 160, height: 90, duration: 1, audio: false };
      const logoCanvas = new OffscreenCanvas(40, 20);
      const c = logoCanvas.getContext("2d")!;
      c.fillStyle = "#ff0000";
      c.fillRect(0, 0, 40, 20);
      const logo = new File([await logoCanvas.convertToBlob({ type: "image/png" })], "logo.png", { type: "image/png" });
      const layer = { id: "l", enabled: true, name: "l", start: 0, end: 0.5, x: 50, y: 50, opacity: 1 };
      const all = { format: "webm", start: 0, end: 1, ...settings };
      const full = { ...all, layers: [{ ...layer, kind: "image", width: 50, file: logo }] };
      const roads = { frames: 0, canvases: 0 };
      const open = async (times: number[]) => {
        const frames = await openOutputFrames(item, full, times);
        return {
          next: (canvas?: HTMLCanvasElement) => (roads.canvases++, frames.next(canvas)),
          close: () => frames.close(),
          ...(direct
            ? {
                nextFrame: async (canvas: HTMLCanvasElement | undefined, accepts: (f: VideoFrame) => boolean) => {
                  const read = await frames.nextFrame!(canvas, accepts);
                  roads[read.frame ? "frames" : "canvases"]++;
                  return read;
                },
              }
            : {}),
        };
      };
      const blob = await exportLayered(item, full, open, 500_000, () => undefined);
      const reader = await openFrameReader({ ...item, inputFormat: "WEBM", file: blob }, [0.25, 0.75]);
      const pixels: number[][] = [];
      try {
        for (let i = 0; i < 2; i++) {
          const picture = await reader.next();
          const canvas = document.createElement("canvas");
          [canvas.width, canvas.height] = [picture.width, picture.height];
          const context = canvas.getContext("2d", { willReadFrequently: true })!;
          picture.draw(context, 0, 0, picture.width, picture.height);
          picture.release();
          const at = (x: number, y: number) => [...context.getImageData(x, y, 1, 1).data.slice(0, 3)];
          pixels.push(at(canvas.width / 2, canvas.height / 2), at(4, 4));
        }
      } finally {
        await reader.close();
      }
      return { roads, pixels };
    },
    { fixture, settings, direct },
  );
}

describe("layers on the decoder's frames", () => {
  it.each([
    ["at the source's size", "video-only.mp4", { resizeMode: "original" }, { frames: 30, canvases: 0 }],
    ["resized", "video-only.mp4", { resizeMode: "width", width: 80 }, { frames: 0, canvases: 30 }],
    [
      "with a colour edit",
      "video-only.mp4",
      { resizeMode: "original", colorEdit: { mode: "replace", source: "#000000", replacement: "#0000ff" } },
      { frames: 0, canvases: 30 },
    ],
  ])("%s: frames take the road that keeps the output as it is", async (_, fixture, settings, roads) => {
    const [direct, drawn] = [await exported(fixture, settings, true), await exported(fixture, settings, false)];
    expect(direct.roads).toEqual(roads);
    const [logoShown, awayShown, logoGone] = direct.pixels;
    expect(logoShown![0]).toBeGreaterThan(200);
    expect(logoShown![1]).toBeLessThan(60);
    expect(logoGone).not.toEqual(logoShown);
    expect(awayShown).not.toEqual(logoShown);
    direct.pixels.forEach((pixel, i) =>
      pixel.forEach((value, channel) => expect(Math.abs(value - drawn.pixels[i]![channel]!)).toBeLessThan(24)),
    );
  });
});
