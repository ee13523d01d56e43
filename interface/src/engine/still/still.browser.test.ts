import type { Page } from "playwright-core";
import { beforeAll, describe, expect, it } from "vitest";
import { openEnginePage, type EngineWindow } from "../testing/engine-page";
import { CODEC_MESSAGES } from "../../workers/image-codec";
import { imageTooLargeMessage, STILL_MESSAGES } from "./messages";

let page: Page;
beforeAll(async () => {
  page = await openEnginePage();
});

const TRIPS = "/src/engine/still/testing/round-trips.ts";

function trip(format: string, quality: number, lossless = false, viaWorker = false) {
  return page.evaluate(
    async ([path, format, quality, lossless, viaWorker]) => {
      const { roundTrip } = await (window as unknown as EngineWindow).load(path as string);
      return roundTrip(format, quality, lossless, viaWorker);
    },
    [TRIPS, format, quality, lossless, viaWorker] as const,
  );
}

describe("encode and decode round trips", () => {
  it("PNG keeps every pixel, transparency included", async () => {
    const r = await trip("png", 0.9);
    expect(r).toMatchObject({
      type: "image/png",
      sniffed: "png",
      width: 64,
      height: 48,
      identical: true,
      corner: [0, 0, 0, 0],
    });
  });

  it("JPEG flattens transparent areas onto white", async () => {
    const r = await trip("jpg", 0.8);
    expect(r).toMatchObject({ type: "image/jpeg", sniffed: "jpg", width: 64, height: 48 });
    expect(r.corner[3]).toBe(255);
    expect(Math.min(...r.corner.slice(0, 3))).toBeGreaterThan(240);
    expect(r.meanDiff).toBeLessThan(6);
  });

  it("lossless WebP at quality 1 keeps every pixel exactly, decoded by the engine and by the worker", async () => {
    for (const viaWorker of [false, true]) {
      const r = await trip("webp", 0.01, true, viaWorker);
      expect(r).toMatchObject({ type: "image/webp", sniffed: "webp", width: 64, height: 48, identical: true });
    }
  });

  it("lossy WebP stays close to the source, and the engine and the worker decode it to the same pixels", async () => {
    const r = await trip("webp", 0.75, false, true);
    expect(r).toMatchObject({
      type: "image/webp",
      sniffed: "webp",
      width: 64,
      height: 48,
      identical: false,
      corner: [0, 0, 0, 0],
    });
    expect(r.meanDiff).toBeLessThan(6);
    const decoders = await page.evaluate(
      async (path) => (await (window as unknown as EngineWindow).load(path)).lossyWebpDecoders(),
      TRIPS,
    );
    expect(decoders).toMatchObject({ identical: true, width: 64, height: 48 });
  });

  it("AVIF stays close to the source", async () => {
    const r = await trip("avif", 0.6, false, true);
    expect(r).toMatchObject({ type: "image/avif", sniffed: "avif", width: 64, height: 48 });
    expect(r.corner[3]).toBe(0);
    expect(r.meanDiff).toBeLessThan(8);
  });
});

describe("codec worker limits", () => {
  it("refuses a 16-megapixel-plus encode before any codec module is fetched", async () => {
    const wasm: string[] = [];
    page.on("request", (request) => {
      // Codec modules themselves, not the dev server's small modules that only name their address.
      const url = new URL(request.url());
      if (url.pathname.endsWith(".wasm") && !url.search.includes("import")) wasm.push(url.pathname);
    });
    const outcome = await page.evaluate(async () => {
      const { encodeCanvas } = await (window as unknown as EngineWindow).load("/src/engine/still/encode.ts");
      const canvas = Object.assign(document.createElement("canvas"), { width: 4_001, height: 4_000 });
      return encodeCanvas(canvas, "webp", 0.75).then(
        () => "encoded",
        (error: Error) => error.message,
      );
    });
    expect(outcome).toBe(CODEC_MESSAGES.encodeLimit);
    expect(wasm).toEqual([]);
    // The same page fetches a module for an encode within the limit, so the count above is real.
    await trip("webp", 0.5);
    expect(wasm.length).toBeGreaterThan(0);
  });
});

describe("icons", () => {
  it("an icon of the default sizes reads back its 256-pixel image", async () => {
    const r = await page.evaluate(
      async (path) => (await (window as unknown as EngineWindow).load(path)).icoRoundTrip(),
      TRIPS,
    );
    expect(r).toMatchObject({
      type: "image/vnd.microsoft.icon",
      pngType: "image/png",
      width: 256,
      height: 256,
      identical: true,
    });
  });
});

describe("loading stills", () => {
  it("gives size, a 160-pixel thumbnail and an object-address preview", async () => {
    const r = await page.evaluate(async (path) => {
      const w = window as unknown as EngineWindow;
      const { testPicture } = await w.load(path);
      const { encodeCanvas } = await w.load("/src/engine/still/encode.ts");
      const { loadImageInfo } = await w.load("/src/engine/still/decode.ts");
      const info = await loadImageInfo(await encodeCanvas(testPicture(320, 200), "png"));
      const thumb = new Image();
      thumb.src = info.thumbnail;
      await thumb.decode();
      return {
        width: info.width,
        height: info.height,
        thumb: [thumb.naturalWidth, thumb.naturalHeight],
        preview: info.preview.slice(0, 5),
      };
    }, TRIPS);
    expect(r).toEqual({ width: 320, height: 200, thumb: [160, 100], preview: "blob:" });
  });

  // The header's declared size alone: only a size past the limits is refused before decoding;
  // a side of 0 and a size within the limits are left to the decoder, which refuses these
  // broken files with its own error.
  it.each([
    [40_000, 30_000, true],
    [16_385, 1, true],
    [0, 30, false],
    [30, 0, false],
    [16_384, 3_906, false],
  ])("a small file declaring %i × %i is refused by its header: %s", async (width, height, refusedByHeader) => {
    const message = await page.evaluate(
      async ([width, height]) => {
        const { loadImageInfo } = await (window as unknown as EngineWindow).load("/src/engine/still/decode.ts");
        const { png, pngChunk } = await (window as unknown as EngineWindow).load(
          "/src/workers/image-codec/shared/test-bytes.ts",
        );
        const bytes = png(width, height, pngChunk("IDAT", [0]), pngChunk("IEND"));
        return loadImageInfo(new Blob([bytes], { type: "image/png" })).then(
          () => "loaded",
          (error: Error) => error.message,
        );
      },
      [width, height],
    );
    expect(message).not.toBe("loaded");
    expect(message === imageTooLargeMessage(width, height)).toBe(refusedByHeader);
  });

  it("a WebP or AVIF the engine cannot decode is decoded by the worker and previewed as a PNG data URL", async () => {
    const fresh = await openEnginePage();
    try {
      const r = await fresh.evaluate(async (path) => {
        const w = window as unknown as EngineWindow;
        const { testPicture, compare } = await w.load(path);
        const { encodeCanvas } = await w.load("/src/engine/still/encode.ts");
        const { loadImageInfo, decodeToCanvas } = await w.load("/src/engine/still/decode.ts");
        const webp = await encodeCanvas(testPicture(), "webp", 0.01, true);
        const avif = await encodeCanvas(testPicture(), "avif", 0.8);
        // Stand in for an engine without a WebP or AVIF decoder.
        HTMLImageElement.prototype.decode = function () {
          return this.src.startsWith("blob:")
            ? Promise.reject(new DOMException("The source image cannot be decoded.", "EncodingError"))
            : Promise.resolve();
        };
        const out: Record<string, unknown> = {};
        for (const [name, blob] of [
          ["webp", webp],
          ["avif", avif],
        ] as const) {
          const info = await loadImageInfo(blob);
          out[name] = { width: info.width, height: info.height, preview: info.preview.slice(0, 22) };
        }
        out.identical = compare(testPicture(), await decodeToCanvas(webp)).identical;
        out.png = await loadImageInfo(await encodeCanvas(testPicture(), "png")).then(
          () => "loaded",
          (error: Error) => `${error.name}: ${error.message}`,
        );
        return out;
      }, TRIPS);
      expect(r).toEqual({
        webp: { width: 64, height: 48, preview: "data:image/png;base64," },
        avif: { width: 64, height: 48, preview: "data:image/png;base64," },
        identical: true,
        // Other formats keep the engine's own decoding error.
        png: "EncodingError: The source image cannot be decoded.",
      });
    } finally {
      await fresh.close();
    }
  });

  it("an undecodable HEIC names the HEIC sentence", async () => {
    const message = await page.evaluate(async () => {
      const { loadImageInfo } = await (window as unknown as EngineWindow).load("/src/engine/still/decode.ts");
      const { heifStill } = await (window as unknown as EngineWindow).load(
        "/src/workers/image-codec/shared/test-bytes.ts",
      );
      return loadImageInfo(new Blob([heifStill("heic", ["mif1"], 64, 64)], { type: "image/heic" })).then(
        () => "loaded",
        (error: Error) => error.message,
      );
    });
    expect(message).toBe(STILL_MESSAGES.heic);
  });
});

describe("source frames of a video", () => {
  it("a time at or past the end gives the frame 0.02 s before the end; a width scales proportionally", async () => {
    const r = await page.evaluate(async () => {
      const w = window as unknown as EngineWindow;
      const { renderSourceFrame } = await w.load("/src/engine/still/source-frame.ts");
      const file = await w.fixture("vp9-opus.webm"); // 160 × 90, 25 frames per second, 1.008 s
      const item = { kind: "video", inputFormat: "WebM", file, width: 160, height: 90, duration: 1.008 };
      const data = (c: HTMLCanvasElement) => Array.from(c.getContext("2d")!.getImageData(0, 0, c.width, c.height).data);
      const end = await renderSourceFrame(item, 5);
      const beforeEnd = await renderSourceFrame(item, 0.988);
      const first = await renderSourceFrame(item, 0);
      const small = await renderSourceFrame(item, 0, 80);
      return {
        size: [end.width, end.height],
        endIsLast: JSON.stringify(data(end)) === JSON.stringify(data(beforeEnd)),
        endDiffersFromFirst: JSON.stringify(data(end)) !== JSON.stringify(data(first)),
        small: [small.width, small.height],
      };
    });
    expect(r).toEqual({ size: [160, 90], endIsLast: true, endDiffersFromFirst: true, small: [80, 45] });
  });
});
