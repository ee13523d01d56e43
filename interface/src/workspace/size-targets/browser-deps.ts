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
import { encodeJpegInWorker } from "../../workers/canvas-jpeg";
import { CODEC_LIMITS, encodePixelsInWorker } from "../../workers/image-codec";
import { QUALITY_LADDER, type SizeTestDeps } from "./size-test";

/**
 * Pixels of one frame that the encodes running at once may hold together: each worker keeps its
 * own copy of the frame and the encoder's working memory, so a 12-megapixel photo runs all seven
 * ladder steps at once and one of 16 megapixels (the WebP encoder's limit) six.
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

/**
 * How many ladder steps of a frame may encode at once in workers: one per core but the page's,
 * as many as the pixels in flight allow.
 */
function workerSlots(frame: HTMLCanvasElement): number {
  const cores = typeof navigator !== "undefined" ? navigator.hardwareConcurrency || 2 : 2;
  const byMemory = Math.floor(PIXELS_IN_FLIGHT / Math.max(1, frame.width * frame.height));
  return Math.max(1, Math.min(QUALITY_LADDER.length, cores - 1, byMemory));
}

async function pageJpegSize(frame: HTMLCanvasElement, quality: number, lossless: boolean, signal: AbortSignal) {
  // A JPEG output frame is already laid on its background colour, so it goes to the engine's
  // encoder as it is instead of being copied onto white first.
  const blob = await canvasToBlob(frame, stillMimeType("jpg"), quality);
  if (blob?.type === stillMimeType("jpg")) return blob.size;
  return (await encodeCanvas(frame, "jpg", quality, lossless, signal)).size;
}

async function workerJpegSize(frame: HTMLCanvasElement, quality: number, lossless: boolean, signal: AbortSignal) {
  try {
    // The same engine encoder in a worker's OffscreenCanvas gives the same bytes as the page's
    // canvas; where a worker cannot encode, the step is taken on the page instead.
    return (await encodeJpegInWorker(pixelCopy(frame), frame.width, frame.height, quality, signal)).size;
  } catch (error) {
    if (signal.aborted) throw error;
    return pageJpegSize(frame, quality, lossless, signal);
  }
}

function encodeSize(
  frame: HTMLCanvasElement,
  format: CanvasFormat,
  quality: number,
  lossless: boolean,
  signal: AbortSignal,
): Promise<number> {
  const { width, height } = frame;
  if (format === "jpg" && workerSlots(frame) > 1) return workerJpegSize(frame, quality, lossless, signal);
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
    // JPEG and WebP steps gain from running at once in workers. A page canvas encodes JPEG
    // inside the toBlob call on the page's own thread (WebKitGTK 2.50: each call returns only
    // after its encode, 95, 84, 73 … 48 ms down the ladder for 12 MP), so page steps can only
    // follow one another; OffscreenCanvases in several workers encode at the same time. PNG is
    // the page's own encoder. AVIF steps queue: AVIF encoders running at once in this engine's
    // workers now and then wrote a different file for the same pixels without any error (see
    // the image-codec client).
    return format === "jpg" || format === "webp" ? workerSlots(frame) : 1;
  },
  release(frame) {
    framePixelCache.delete(frame);
    releaseCanvas(frame);
  },
};
