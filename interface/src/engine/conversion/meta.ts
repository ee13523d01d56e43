// The bounds a conversion job is checked against.
import { AUDIO_SAMPLE_RATES } from "../../model/defaults";

export const CONVERSION_LIMITS = {
  audioBitrate: { min: 16_000, max: 320_000 },
  /** Each side of a video output: an even integer in this range. */
  side: { min: 2, max: 7_680 },
  /** Every rate a job may ask for: those a new item offers, and 8,000. */
  sampleRates: [8_000, ...AUDIO_SAMPLE_RATES] as readonly number[],
} as const;

/**
 * The most channels the web engine's AAC and Opus encoders take. WebKitGTK 2.50 answers yes to a
 * 5.1 configuration and then fails the first encode ("EncodingError: Encoding failed"), so a
 * source with more channels is mixed down to stereo (by the toolkit's standard 5.1 downmix) when
 * the settings keep the original layout. WAVE keeps every channel.
 */
export const COMPRESSED_MAX_CHANNELS = 2;
