// Bounds of image slideshows.
export const SLIDESHOW_LIMITS = {
  images: { min: 2, max: 30 },
  totalSeconds: 60,
  /** Slack on the total for floating-point sums. */
  totalTolerance: 1e-8,
  side: { min: 2, max: 1_920 },
  pixels: 2_073_600,
  fps: { min: 1, max: 30 },
  quality: { min: 1, max: 100 },
} as const;
