import type { Page } from "playwright-core";
import { beforeAll, describe, expect, it } from "vitest";
import { openEnginePage, type EngineWindow } from "../testing/engine-page";

let page: Page;
beforeAll(async () => {
  page = await openEnginePage();
});

describe("image outputs through exportItem", () => {
  it("an image sequence of a video is a stored ZIP with the exact entry names", async () => {
    const r = await page.evaluate(async () => {
      const w = window as unknown as EngineWindow;
      const { exportItem } = await w.load("/src/engine/export-item.ts");
      const { zipEntries } = await w.load("/src/engine/still/testing/round-trips.ts");
      const file = await w.fixture("vp9-opus.webm");
      const item = {
        kind: "video",
        inputFormat: "WebM",
        file,
        width: 160,
        height: 90,
        duration: 1.008,
        cursor: 0,
        frameRate: 25,
        audio: true,
      };
      const settings = {
        format: "png",
        start: 0,
        end: 1,
        imageMode: "sequence",
        sequenceFps: 4,
        resizeMode: "original",
      };
      const progress: number[] = [];
      const result = await exportItem(item, settings, (p: number) => progress.push(p));
      const bytes = new Uint8Array(await result.blob.arrayBuffer());
      const entries = await zipEntries(result.blob);
      const first = new Image();
      first.src = URL.createObjectURL(new Blob([entries["frame-0001-0-000s.png"]], { type: "image/png" }));
      await first.decode();
      // Local file headers: compression method 0 (stored) for every entry.
      const view = new DataView(bytes.buffer);
      return {
        type: result.blob.type,
        bytes: result.bytes === bytes.length,
        names: Object.keys(entries),
        stored: view.getUint32(0, true) === 0x04034b50 && view.getUint16(8, true) === 0,
        size: [first.naturalWidth, first.naturalHeight],
        progress,
      };
    });
    expect(r).toEqual({
      type: "application/zip",
      bytes: true,
      names: ["frame-0001-0-000s.png", "frame-0002-0-250s.png", "frame-0003-0-500s.png", "frame-0004-0-750s.png"],
      stored: true,
      size: [160, 90],
      progress: [0.25, 0.5, 0.75, 1],
    });
  });

  it("contain of a 16:9 video into a square: black bars for PNG, transparent bars for GIF with a transparent background", async () => {
    const r = await page.evaluate(async () => {
      const w = window as unknown as EngineWindow;
      const { renderOutputFrame } = await w.load("/src/engine/still/output-frame.ts");
      const file = await w.fixture("vp9-opus.webm");
      const item = { kind: "video", inputFormat: "WebM", file, width: 160, height: 90, duration: 1.008, cursor: 0 };
      const base = { start: 0, end: 1, resizeMode: "both", width: 100, height: 100, fit: "contain" };
      const corner = (canvas: HTMLCanvasElement) => [...canvas.getContext("2d")!.getImageData(0, 0, 1, 1).data];
      const centre = (canvas: HTMLCanvasElement) => canvas.getContext("2d")!.getImageData(50, 50, 1, 1).data[3];
      const png = await renderOutputFrame(item, { ...base, format: "png" }, 0.5);
      const webm = await renderOutputFrame(item, { ...base, format: "webm" }, 0.5);
      const gif = await renderOutputFrame(
        item,
        { ...base, format: "gif", outputBackground: { color: "#ff0000", transparent: true } },
        0.5,
      );
      return {
        png: corner(png),
        webm: corner(webm),
        gif: corner(gif),
        gifCentre: centre(gif),
        size: [png.width, png.height],
      };
    });
    // A video's default background for images is opaque black.
    expect(r).toEqual({
      png: [0, 0, 0, 255],
      webm: [0, 0, 0, 255],
      gif: [0, 0, 0, 0],
      gifCentre: 255,
      size: [100, 100],
    });
  });

  it("a still with transparency: PNG keeps it, JPEG paints the background colour even when marked transparent", async () => {
    const r = await page.evaluate(async () => {
      const w = window as unknown as EngineWindow;
      const { testPicture } = await w.load("/src/engine/still/testing/round-trips.ts");
      const { encodeCanvas } = await w.load("/src/engine/still/encode.ts");
      const { loadImageInfo, decodeToCanvas } = await w.load("/src/engine/still/decode.ts");
      const { exportItem } = await w.load("/src/engine/export-item.ts");
      const png = await encodeCanvas(testPicture(64, 48), "png");
      const info = await loadImageInfo(png);
      const item = {
        kind: "image",
        inputFormat: "PNG",
        file: new File([png], "t.png", { type: "image/png" }),
        width: 64,
        height: 48,
        duration: 0,
        cursor: 0,
        preview: info.preview,
      };
      const base = { start: 0, end: 0, resizeMode: "original" };
      const pixel = async (blob: Blob, x = 0, y = 0) => [
        ...(await decodeToCanvas(blob)).getContext("2d")!.getImageData(x, y, 1, 1).data,
      ];
      const corner = (blob: Blob) => pixel(blob);
      const red = { color: "#ff0000", transparent: true };
      return {
        png: await corner((await exportItem(item, { ...base, format: "png" })).blob),
        pngRed: await corner(
          (
            await exportItem(item, {
              ...base,
              format: "png",
              outputBackground: { color: "#ff0000", transparent: false },
            })
          ).blob,
        ),
        jpgRed: await corner(
          (await exportItem(item, { ...base, format: "jpg", quality: 100, outputBackground: red })).blob,
        ),
        // Pixel (16, 12) of the test picture is #403cc8; its neighbour (17, 12) is #443cc8.
        keyed: await (async () => {
          const { blob } = await exportItem(item, {
            ...base,
            format: "png",
            colorEdit: { mode: "replace", source: "#403CC8", replacement: "#00ff00", tolerance: 0, feather: 0 },
          });
          return [await pixel(blob, 16, 12), await pixel(blob, 17, 12)];
        })(),
      };
    });
    expect(r.png).toEqual([0, 0, 0, 0]);
    expect(r.pngRed).toEqual([255, 0, 0, 255]);
    expect(r.jpgRed[0]).toBeGreaterThan(240);
    expect(Math.max(r.jpgRed[1], r.jpgRed[2])).toBeLessThan(16);
    expect(r.keyed).toEqual([
      [0, 255, 0, 255],
      [68, 60, 200, 255],
    ]);
  });

  it("an icon of a still through exportItem holds the default sizes", async () => {
    const r = await page.evaluate(async () => {
      const w = window as unknown as EngineWindow;
      const { testPicture } = await w.load("/src/engine/still/testing/round-trips.ts");
      const { encodeCanvas } = await w.load("/src/engine/still/encode.ts");
      const { loadImageInfo } = await w.load("/src/engine/still/decode.ts");
      const { exportItem } = await w.load("/src/engine/export-item.ts");
      const png = await encodeCanvas(testPicture(64, 48), "png");
      const info = await loadImageInfo(png);
      const item = {
        kind: "image",
        inputFormat: "PNG",
        file: png,
        width: 64,
        height: 48,
        duration: 0,
        cursor: 0,
        preview: info.preview,
      };
      const result = await exportItem(item, { format: "ico", start: 0, end: 0 });
      const bytes = new Uint8Array(await result.blob.arrayBuffer());
      return {
        type: result.blob.type,
        count: bytes[4],
        widths: [0, 1, 2, 3].map((i) => bytes[6 + 16 * i]),
        firstOffset: new DataView(bytes.buffer).getUint32(6 + 12, true),
      };
    });
    expect(r).toEqual({ type: "image/vnd.microsoft.icon", count: 4, widths: [16, 32, 48, 0], firstOffset: 70 });
  });
});
