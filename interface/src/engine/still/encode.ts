import { stillMimeType, type CanvasFormat } from "../../model/formats";
import { encodeImageInWorker } from "../../workers/image-codec";
import { canvasToBlob, releaseCanvas, scaleToCanvas, type Surface } from "./canvas";
import { STILL_MESSAGES } from "./messages";

const MIME: Record<CanvasFormat, string> = {
  png: stillMimeType("png"),
  jpg: stillMimeType("jpg"),
  webp: stillMimeType("webp"),
  avif: stillMimeType("avif"),
};

/** Encodes a canvas as PNG, JPEG (on white), WebP or AVIF (in the codec worker). */
export async function encodeCanvas(
  canvas: Surface,
  format: CanvasFormat,
  quality = 0.9,
  lossless = false,
  signal?: AbortSignal,
): Promise<Blob> {
  if (format === "webp" || format === "avif") {
    return encodeImageInWorker(canvas, format, Math.round(quality * 100), lossless, signal);
  }
  const type = MIME[format];
  if (!type) throw new Error(STILL_MESSAGES.cannotEncode);
  const flattened = format === "jpg" ? scaleToCanvas(canvas, canvas.width, canvas.height, true) : undefined;
  try {
    const blob = await canvasToBlob(flattened ?? canvas, type, quality);
    if (!blob || blob.type !== type) throw new Error(STILL_MESSAGES.cannotEncode);
    return blob;
  } finally {
    if (flattened) releaseCanvas(flattened);
  }
}
