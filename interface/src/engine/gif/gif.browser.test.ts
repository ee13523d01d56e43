import type { Page } from "playwright-core";
import { beforeAll, describe, expect, it } from "vitest";
import { openEnginePage, type EngineWindow } from "../testing/engine-page";

let page: Page;
beforeAll(async () => {
  page = await openEnginePage();
});

describe("GIF sources in the web engine", () => {
  it("draws the frame for a time and gives a PNG of the frame at the still-frame time", async () => {
    const r = await page.evaluate(async () => {
      const w = window as unknown as EngineWindow;
      const { makeGif } = await w.load("/src/workers/gif/shared/test-gif.ts");
      const { openGif } = await w.load("/src/engine/gif/open.ts");
      const { exportItem } = await w.load("/src/engine/export-item.ts");
      const { decodeToCanvas } = await w.load("/src/engine/still/decode.ts");
      // Frame 0 red for 0.2 s, frame 1 green (disposal 2 of frame 0 clears to the background first), frame 2 blue.
      const bytes = makeGif(2, 2, [
        { width: 2, height: 2, delay: 20, disposal: 2, pixels: [1, 1, 1, 1] },
        { width: 1, height: 1, delay: 20, pixels: [2] },
        { x: 1, y: 1, width: 1, height: 1, delay: 20, pixels: [3] },
      ]);
      const file = new File([bytes], "t.gif", { type: "image/gif" });
      const player = await openGif(file);
      const canvas = document.createElement("canvas");
      const read = (c: HTMLCanvasElement) => [...c.getContext("2d")!.getImageData(0, 0, 2, 2).data];
      const at = async (t: number) => read(await player.draw(canvas, t));
      const item = {
        kind: "video",
        inputFormat: "GIF",
        file,
        width: 2,
        height: 2,
        duration: player.duration,
        cursor: 0.45,
        audio: false,
      };
      const png = await exportItem(item, { format: "png", start: 0, end: player.duration, resizeMode: "original" });
      const t0 = await at(0);
      const t3 = await at(0.3);
      const t5 = await at(0.5);
      return { size: [canvas.width, canvas.height], t0, t3, t5, exported: read(await decodeToCanvas(png.blob)) };
    });
    const R = [255, 0, 0, 255];
    const G = [0, 255, 0, 255];
    const B = [0, 0, 255, 255];
    const K = [0, 0, 0, 255]; // the header's background (index 0, black): no frame is transparent
    expect(r.t0).toEqual([R, R, R, R].flat());
    expect(r.t3).toEqual([G, K, K, K].flat());
    expect(r.t5).toEqual([G, K, K, B].flat());
    expect(r.size).toEqual([2, 2]);
    expect(r.exported).toEqual([G, K, K, B].flat());
  });
});
