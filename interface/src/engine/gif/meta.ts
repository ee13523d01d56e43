export const GIF_INPUT_LIMITS = {
  maxPixels: 4_000_000,
  maxFrames: 600,
  maxFramePixels: 160_000_000,
} as const;
