import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { JPEG_WORKER_MESSAGES } from "../shared/messages";
import { handleJpegEncode } from "./handler";

/** An OffscreenCanvas stand-in whose encoder answers a blob of `type`. */
function fakeSurface(type: string) {
  const painted: { data: Uint8ClampedArray; width: number; height: number }[] = [];
  const asked: unknown[] = [];
  const surface = {
    width: 0,
    height: 0,
    getContext: () => ({ putImageData: (image: (typeof painted)[number]) => painted.push(image) }),
    convertToBlob: async (options: unknown) => {
      asked.push(options);
      return new Blob([new Uint8Array([0xff, 0xd8, 0xff])], { type });
    },
  };
  const create = (width: number, height: number) => {
    Object.assign(surface, { width, height });
    return surface as unknown as OffscreenCanvas;
  };
  return { surface, painted, asked, create };
}

beforeEach(() => {
  vi.stubGlobal(
    "ImageData",
    class {
      constructor(
        public data: Uint8ClampedArray,
        public width: number,
        public height: number,
      ) {}
    },
  );
});
afterEach(() => vi.unstubAllGlobals());

describe("handleJpegEncode", () => {
  it("paints the pixels, encodes at the given quality and hands the bytes back, transferred", async () => {
    const fake = fakeSurface("image/jpeg");
    const pixels = new Uint8Array([1, 2, 3, 255, 4, 5, 6, 255]).buffer;
    const { reply, transfer } = await handleJpegEncode({ width: 2, height: 1, pixels, quality: 0.56 }, fake.create);
    expect(fake.painted).toMatchObject([{ width: 2, height: 1, data: new Uint8ClampedArray(pixels) }]);
    expect(fake.asked).toEqual([{ type: "image/jpeg", quality: 0.56 }]);
    expect(reply).toEqual({ bytes: new Uint8Array([0xff, 0xd8, 0xff]).buffer });
    expect(transfer).toEqual([(reply as { bytes: ArrayBuffer }).bytes]);
    expect([fake.surface.width, fake.surface.height]).toEqual([0, 0]);
  });

  it.each([
    ["no pixels", 0, 0, 0, "image/jpeg", JPEG_WORKER_MESSAGES.badPixels],
    ["a buffer shorter than the size", 2, 2, 12, "image/jpeg", JPEG_WORKER_MESSAGES.badPixels],
    ["a fractional width", 1.5, 2, 12, "image/jpeg", JPEG_WORKER_MESSAGES.badPixels],
    ["an encoder that answers PNG", 1, 1, 4, "image/png", JPEG_WORKER_MESSAGES.noEncoder],
  ])("answers an error for %s", async (_, width, height, bytes, type, message) => {
    const fake = fakeSurface(type);
    const { reply, transfer } = await handleJpegEncode(
      { width, height, pixels: new ArrayBuffer(bytes), quality: 0.8 },
      fake.create,
    );
    expect(reply).toEqual({ error: `Error: ${message}` });
    expect(transfer).toEqual([]);
    expect([fake.surface.width, fake.surface.height]).toEqual([0, 0]);
  });
});
