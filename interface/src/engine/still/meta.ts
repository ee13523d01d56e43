// Bounds of still images.

/** Limits of every decoded input and every surface made by `scaleToCanvas`. */
export const imageLimits = { maxSide: 16_384, maxPixels: 64_000_000 } as const;

/** Output of a still held by a phone's native engine. */
export const NATIVE_PHOTO_LIMITS = { maxSide: 4_096, maxPixels: 16_000_000 } as const;
