import { STILL_MESSAGES } from "./messages";
import { imageLimits } from "./meta";

export type Picture = CanvasImageSource;
export type Surface = HTMLCanvasElement | OffscreenCanvas;
export type Context2D = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

export function createCanvas(width: number, height: number): HTMLCanvasElement {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  return canvas;
}

export function context2d(canvas: Surface, readBack = false): Context2D {
  const context = canvas.getContext("2d", readBack ? { willReadFrequently: true } : undefined) as Context2D | null;
  if (!context) throw new Error("Canvas 2D drawing is not available.");
  return context;
}

/** Frees a temporary canvas's pixels at once. */
export function releaseCanvas(canvas: Surface): void {
  canvas.width = 0;
  canvas.height = 0;
}

export function fitsImageLimits(width: number, height: number): boolean {
  return (
    Number.isInteger(width) &&
    Number.isInteger(height) &&
    width >= 1 &&
    height >= 1 &&
    width <= imageLimits.maxSide &&
    height <= imageLimits.maxSide &&
    width * height <= imageLimits.maxPixels
  );
}

/**
 * Whether a size passes the image limits on a side or in pixels. A side of 0 does not: a header
 * that declares one is left to the decoder, which refuses it with its own sentence.
 */
export function exceedsImageLimits(width: number, height: number): boolean {
  return width > imageLimits.maxSide || height > imageLimits.maxSide || width * height > imageLimits.maxPixels;
}

/** A new canvas of that size with the picture stretched over it, optionally on white. */
export function scaleToCanvas(
  picture: Picture,
  width: number,
  height: number,
  whiteBackground = false,
): HTMLCanvasElement {
  if (!fitsImageLimits(width, height)) throw new Error(STILL_MESSAGES.scaleLimits);
  const canvas = createCanvas(width, height);
  const context = context2d(canvas);
  if (whiteBackground) {
    context.fillStyle = "#ffffff";
    context.fillRect(0, 0, width, height);
  }
  context.drawImage(picture, 0, 0, width, height);
  return canvas;
}

/** The engine's own encoder; null when it gave nothing back. */
export function canvasToBlob(canvas: Surface, type: string, quality?: number): Promise<Blob | null> {
  if ("convertToBlob" in canvas) return canvas.convertToBlob({ type, quality }).catch(() => null);
  return new Promise((resolve) => canvas.toBlob(resolve, type, quality));
}

/** Natural size of a decoded picture. */
export function pictureSize(picture: HTMLImageElement | Surface): { width: number; height: number } {
  if (picture instanceof HTMLImageElement) return { width: picture.naturalWidth, height: picture.naturalHeight };
  return { width: picture.width, height: picture.height };
}

/**
 * A canvas's RGBA pixels, with partly transparent pixels first flattened onto `underlay` when one
 * is given (the same pixels as drawing the canvas on another filled with that colour).
 */
export function framePixels(canvas: HTMLCanvasElement, underlay?: string): Uint8ClampedArray {
  const context = context2d(canvas, true);
  if (underlay !== undefined) {
    context.save();
    context.globalCompositeOperation = "destination-over";
    context.fillStyle = underlay;
    context.fillRect(0, 0, canvas.width, canvas.height);
    context.restore();
  }
  return context.getImageData(0, 0, canvas.width, canvas.height).data;
}
