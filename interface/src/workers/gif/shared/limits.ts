export const GIF_INPUT_LIMITS = {
  maxPixels: 4_000_000,
  maxFrames: 600,
  maxFramePixels: 160_000_000,
} as const;

/** The most codes an LZW table of the GIF format holds (12-bit codes). */
export const LZW_MAX_CODES = 4_096;
