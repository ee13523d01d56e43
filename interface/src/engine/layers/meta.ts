// Limits of layers and subtitle files.
export const LAYER_LIMITS = {
  maxLayers: 12,
  defaultPadding: 5,
  maxPadding: 25,
  maxImageBytes: 16_000_000,
  maxImagePixels: 16_000_000,
  maxSubtitleChars: 1_000_000,
  maxCues: 5_000,
  /** Line pitch of drawn text, in font sizes. */
  linePitch: 1.2,
  /** Widest share of the frame an unanchored text line may take. */
  freeLineWidth: 0.94,
} as const;

/** The layered export of video and audio outputs. */
export const LAYERED_OUTPUT = {
  frameRate: 30,
  maxSeconds: 60,
  /** How far the probed duration may stray from the selection, in seconds. */
  durationTolerance: 0.15,
} as const;
