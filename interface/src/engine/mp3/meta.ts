// Limits and rate rules of MP3 output.
export const MP3_LIMITS = {
  /** Longest source, in seconds. */
  maxSourceSeconds: 300,
  /** Largest source file: 32 MiB. */
  maxSourceBytes: 33_554_432,
  /** How far the selection's end may lie beyond the item's duration. */
  endTolerance: 0.02,
  /** Rendered samples over all channels: 300 s × 48,000 Hz × 2 channels. */
  maxPcmSamples: 28_800_000,
  /** How far the encoded MP3's decoded duration may differ from the selection. */
  durationTolerance: 0.25,
} as const;

/** Source rates that an MP3 keeps as they are; any other becomes `fallbackRate`. */
export const MP3_RATES: readonly number[] = [8_000, 11_025, 12_000, 16_000, 22_050, 24_000, 32_000, 44_100, 48_000];
export const MP3_FALLBACK_RATE = 48_000;

/** Below this rate the bitrate may be at most `lowRateMaxBitrate` kb/s. */
export const MP3_LOW_RATE = 32_000;
export const MP3_LOW_RATE_MAX_BITRATE = 160;

/** The WAV made first when layers are mixed, and the progress share of that step. */
export const MP3_LAYERED_WAV_RATE = 48_000;
export const MP3_LAYERED_SHARE = 0.6;
