import { PNG_MIME } from "../../model/formats";
import type { ImageInfo } from "../../model/records";
import { decodeImageInWorker, readDeclaredSize } from "../../workers/image-codec";
import { context2d, createCanvas, exceedsImageLimits, pictureSize, scaleToCanvas } from "./canvas";
import { imageTooLargeMessage, STILL_MESSAGES } from "./messages";

export type Decoded = HTMLImageElement | HTMLCanvasElement;

export function objectUrlOf(file: Blob): string {
  return URL.createObjectURL(file);
}

export function readDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error(STILL_MESSAGES.cannotRead));
    reader.readAsDataURL(file);
  });
}

/** Loads an address into an image element; the worker decodes WebP and AVIF the engine cannot. */
export async function decodeImage(source: Blob | string, url: string): Promise<Decoded> {
  let decoded: Decoded;
  const image = new Image();
  image.src = url;
  try {
    await image.decode();
    decoded = image;
  } catch (error) {
    const type = typeof source === "string" ? "" : source.type;
    if (type === "image/webp" || type === "image/avif") {
      decoded = await decodeImageInWorker(source as Blob, type === "image/webp" ? "webp" : "avif");
    } else if (type === "image/heic" || type === "image/heif") {
      throw new Error(STILL_MESSAGES.heic);
    } else {
      throw error;
    }
  }
  const { width, height } = pictureSize(decoded);
  if (width === 0 || height === 0) throw new Error(STILL_MESSAGES.cannotDecode);
  return decoded;
}

function refuseOversize(width: number, height: number): void {
  if (exceedsImageLimits(width, height)) throw new Error(imageTooLargeMessage(width, height));
}

/** Size, thumbnail and preview address of a still image. */
export async function loadImageInfo(file: Blob): Promise<ImageInfo> {
  // A header that declares too many pixels is refused before any decoding is tried.
  const declared = await readDeclaredSize(file);
  if (declared) refuseOversize(declared.width, declared.height);
  const url = objectUrlOf(file);
  try {
    const decoded = await decodeImage(file, url);
    const { width, height } = pictureSize(decoded);
    refuseOversize(width, height);
    const scale = Math.min(1, 160 / Math.max(width, height));
    const thumb = createCanvas(Math.max(1, Math.round(width * scale)), Math.max(1, Math.round(height * scale)));
    context2d(thumb).drawImage(decoded, 0, 0, thumb.width, thumb.height);
    const thumbnail = thumb.toDataURL(PNG_MIME);
    if (decoded instanceof HTMLCanvasElement) {
      URL.revokeObjectURL(url);
      return { width, height, thumbnail, preview: decoded.toDataURL(PNG_MIME) };
    }
    return { width, height, thumbnail, preview: url };
  } catch (error) {
    URL.revokeObjectURL(url);
    throw error;
  }
}

/** A canvas of the image's natural size (the image limits apply). */
export async function decodeToCanvas(source: Blob | string): Promise<HTMLCanvasElement> {
  const url = typeof source === "string" ? source : objectUrlOf(source);
  try {
    const decoded = await decodeImage(source, url);
    if (decoded instanceof HTMLCanvasElement) return decoded;
    return scaleToCanvas(decoded, decoded.naturalWidth, decoded.naturalHeight);
  } finally {
    if (typeof source !== "string") URL.revokeObjectURL(url);
  }
}
