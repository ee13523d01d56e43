// The engine's drawing and encoders for size-target tests in the page.
import {
  canvasToBlob,
  encodeCanvas,
  encoderQuality,
  framePixels,
  releaseCanvas,
  renderOutputFrame,
  renderSourceFrame,
} from "../../engine/still";
import { stillMimeType, type CanvasFormat } from "../../model/formats";
import type { MediaItem } from "../../model/media-item";
import { CODEC_LIMITS, encodePixelsInWorker } from "../../workers/image-codec";
import { QUALITY_LADDER, type SizeTestDeps } from "./size-test";

/**
 * Pixels of one frame that the encodes running at once may hold together: each worker keeps its
 * own copy of the frame and the encoder's working memory, so a 12-megapixel photo runs all seven
 * ladder steps at once and one of 16 megapixels (the encoder's limit) six.
 */
const PIXELS_IN_FLIGHT = 96_000_000;

/** The frame's RGBA pixels, read once per frame; each encode gets its own copy to transfer. */
const framePixelCache = new WeakMap<HTMLCanvasElement, Uint8ClampedArray>();

function pixelCopy(frame: HTMLCanvasElement): ArrayBuffer {
  let pixels = framePixelCache.get(frame);
  if (!pixels) {
    pixels = framePixels(frame);
    framePixelCache.set(frame, pixels);
  }
  return pixels.slice().buffer;
}

/** A JPEG file carries no alpha channel, so its decoded frame is opaque without looking. */
const isJpegStill = (item: MediaItem) => item.kind === "image" && !item.sourceId && item.file.type === "image/jpeg";

async function pageJpegSize(frame: HTMLCanvasElement, quality: number, lossless: boolean, signal: AbortSignal) {
  // A JPEG output frame is already laid on its background colour, so it goes to the engine's
  // encoder as it is instead of being copied onto white first.
  const blob = await canvasToBlob(frame, stillMimeType("jpg"), quality);
  if (blob?.type === stillMimeType("jpg")) return blob.size;
  return (await encodeCanvas(frame, "jpg", quality, lossless, signal)).size;
}

function encodeSize(
  frame: HTMLCanvasElement,
  format: CanvasFormat,
  quality: number,
  lossless: boolean,
  signal: AbortSignal,
): Promise<number> {
  const { width, height } = frame;
  if (format === "jpg") return pageJpegSize(frame, quality, lossless, signal);
  if ((format === "webp" || format === "avif") && width * height <= CODEC_LIMITS.maxEncodePixels) {
    const blob = encodePixelsInWorker(
      pixelCopy(frame),
      width,
      height,
      format,
      Math.round(quality * 100),
      lossless,
      signal,
    );
    return blob.then((file) => file.size);
  }
  return encodeCanvas(frame, format, quality, lossless, signal).then((file) => file.size);
}

export const browserSizeTestDeps: SizeTestDeps<HTMLCanvasElement> = {
  async hasTransparency(item) {
    if (isJpegStill(item)) return false;
    const canvas = await renderSourceFrame(item, 0);
    try {
      const pixels = framePixels(canvas);
      for (let i = 3; i < pixels.length; i += 4) if (pixels[i]! < 255) return true;
      return false;
    } finally {
      releaseCanvas(canvas);
    }
  },
  renderFrame: (item, settings) => renderOutputFrame(item, settings, 0),
  encode: encodeSize,
  encoderQuality,
  encodeSlots(frame, format) {
    // Only the WebP steps gain from running at once. The engine's own encoders take one step at a
    // time however they are asked: JPEG encodes in several workers' OffscreenCanvases finished
    // one after another (WebKitGTK 2.50, 12 MP: at 0.37, 0.40, 0.47 … 0.64 s) and PNG is the
    // page's own encoder. An AVIF step of a large picture already runs as strips in four
    // workers, and more AVIF encoders at once than that ran slower, not faster, so they queue.
    if (format !== "webp") return 1;
    const cores = typeof navigator !== "undefined" ? navigator.hardwareConcurrency || 2 : 2;
    const byMemory = Math.floor(PIXELS_IN_FLIGHT / Math.max(1, frame.width * frame.height));
    return Math.max(1, Math.min(QUALITY_LADDER.length, cores - 1, byMemory));
  },
  release(frame) {
    framePixelCache.delete(frame);
    releaseCanvas(frame);
  },
};
