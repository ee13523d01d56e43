// The bounds a conversion job is checked against.
import { AUDIO_SAMPLE_RATES } from "../../model/defaults";

export const CONVERSION_LIMITS = {
  audioBitrate: { min: 16_000, max: 320_000 },
  /** Each side of a video output: an even integer in this range. */
  side: { min: 2, max: 7_680 },
  /** Every rate a job may ask for: those a new item offers, and 8,000. */
  sampleRates: [8_000, ...AUDIO_SAMPLE_RATES] as readonly number[],
} as const;
