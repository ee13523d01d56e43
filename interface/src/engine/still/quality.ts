import { STILL_MESSAGES } from "./messages";

/** Limits of every decoded input and every surface made by `scaleToCanvas`. */
export const imageLimits = { maxSide: 16_384, maxPixels: 64_000_000 } as const;

export const IMAGE_FORMATS = ["png", "jpg", "webp", "avif", "ico"] as const;
export type ImageFormat = (typeof IMAGE_FORMATS)[number];
/** Formats a canvas can be encoded to ("ico" is built from PNGs). */
export type CanvasFormat = "png" | "jpg" | "webp" | "avif";

export function isImageFormat(format: unknown): format is ImageFormat {
  return typeof format === "string" && (IMAGE_FORMATS as readonly string[]).includes(format);
}

/** The settings' quality, default 75; must be finite and from 1 to 100. */
export function qualityOf(settings: { quality?: number }): number {
  const quality = settings.quality ?? 75;
  if (typeof quality !== "number" || !Number.isFinite(quality) || quality < 1 || quality > 100) {
    throw new Error(STILL_MESSAGES.quality);
  }
  return quality;
}

/** Encoder quality from 0 to 1: quality/100 for WebP and AVIF, 0.2 + quality × 0.008 otherwise. */
export function encoderQuality(settings: { quality?: number; format?: string }): number {
  const quality = qualityOf(settings);
  if (settings.format === "webp" || settings.format === "avif") return quality / 100;
  return 0.2 + quality * 0.008;
}
