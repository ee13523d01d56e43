import { stillMimeType, type CanvasFormat } from "../../model/formats";
import { encodeImageInWorker } from "../../workers/image-codec";
import { canvasToBlob, context2d, releaseCanvas, scaleToCanvas, type Surface } from "./canvas";
import { canEncodePng, encodePng } from "./png";
import { STILL_MESSAGES } from "./messages";

const MIME: Record<CanvasFormat, string> = {
  png: stillMimeType("png"),
  jpg: stillMimeType("jpg"),
  webp: stillMimeType("webp"),
  avif: stillMimeType("avif"),
};

/** Encodes a canvas as PNG (own encoder over its pixels), JPEG (on white), WebP or AVIF (in the codec worker). */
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
  if (format === "png" && canEncodePng()) {
    const pixels = context2d(canvas).getImageData(0, 0, canvas.width, canvas.height).data;
    return encodePng(pixels, canvas.width, canvas.height);
  }
  const flattened = format === "jpg" ? scaleToCanvas(canvas, canvas.width, canvas.height, true) : undefined;
  try {
    const blob = await canvasToBlob(flattened ?? canvas, type, quality);
    if (!blob || blob.type !== type) throw new Error(STILL_MESSAGES.cannotEncode);
    return blob;
  } finally {
    if (flattened) releaseCanvas(flattened);
  }
}
