import { qualityOf } from "../quality";

/** Encoder quality from 0 to 1: quality/100 for WebP and AVIF, 0.2 + quality × 0.008 otherwise. */
export function encoderQuality(settings: { quality?: number; format?: string }): number {
  const quality = qualityOf(settings);
  if (settings.format === "webp" || settings.format === "avif") return quality / 100;
  return 0.2 + quality * 0.008;
}
