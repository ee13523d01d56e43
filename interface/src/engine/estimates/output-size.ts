// Output frame size and fit, and the audio and video bitrates every encoder is given.
import { defaultAudioBitrate, SETTING_DEFAULTS, SETTING_LIMITS } from "../../model/defaults.ts";
import { CONVERSION_FORMATS, isConversionFormat, isFit, type Fit } from "../../model/formats.ts";
import { ENGINE_MESSAGES as SIZE_MSG } from "../messages.ts";
import { iconSizesOf } from "../ico/index.ts";
import { qualityOf } from "../quality.ts";

type SizeItem = {
  kind: string;
  width: number;
  height: number;
  sourceId?: string;
  audioBitrate?: number;
  videoBitrate?: number;
};
type SizeSettings = {
  format: string;
  resizeMode?: string;
  width?: number;
  height?: number;
  fit?: string;
  preventUpscale?: boolean;
  iconSizes?: number[];
  iconFit?: string;
  quality?: number;
  audioBitrate?: number;
  videoBitrateMode?: string;
  videoBitrate?: number;
};

export interface OutputDimensions {
  width: number;
  height: number;
  fit: Fit;
}

const MODES = new Set(["original", "width", "height", "both"]);

function limitsFor(item: SizeItem, format: string): { side: number; pixels: number; message: string } {
  const still = item.kind === "image" && (format === "png" || format === "jpg");
  if (still && item.sourceId !== undefined)
    return { side: 20_000, pixels: 100_000_000, message: SIZE_MSG.nativePhotoDimensions };
  if (still)
    return {
      side: SETTING_LIMITS.stillMaxSide,
      pixels: SETTING_LIMITS.stillMaxPixels,
      message: SIZE_MSG.stillDimensions,
    };
  return { side: SETTING_LIMITS.maxSide, pixels: SETTING_LIMITS.maxPixels, message: SIZE_MSG.dimensions };
}

export function outputDimensions(item: SizeItem, settings: SizeSettings): OutputDimensions {
  if (settings.format === "ico") {
    const side = Math.max(...iconSizesOf(settings));
    return { width: side, height: side, fit: (settings.iconFit ?? SETTING_DEFAULTS.iconFit) as Fit };
  }
  const video = settings.format === "mp4" || settings.format === "webm";
  const round = (x: number) => (video ? Math.max(2, Math.round(x / 2) * 2) : Math.max(1, Math.round(x)));
  const mode = settings.resizeMode ?? SETTING_DEFAULTS.resizeMode;
  const ratio = item.height / Math.max(1, item.width);
  let w = settings.width as number;
  let h = settings.height ?? round(w * ratio);
  if (mode === "original") {
    w = item.width;
    h = item.height;
  }
  if (settings.preventUpscale) {
    if (mode === "width") w = Math.min(w, item.width);
    if (mode === "height") h = Math.min(h, item.height);
  }
  if (mode === "width") h = round(w * ratio);
  else if (mode === "height") w = round((h * item.width) / Math.max(1, item.height));
  const limits = limitsFor(item, settings.format);
  const inRange = (v: number) => Number.isInteger(v) && v >= 1 && v <= limits.side;
  if (!MODES.has(mode) || !inRange(w) || !inRange(h) || w * h > limits.pixels) throw new Error(limits.message);
  if (video && (w % 2 !== 0 || h % 2 !== 0)) throw new Error(SIZE_MSG.evenVideo);
  const fit = settings.fit ?? SETTING_DEFAULTS.fit;
  if (!isFit(fit)) throw new Error(SIZE_MSG.fit);
  return { width: w, height: h, fit: mode === "both" ? fit : "contain" };
}

export function audioBitrateFor(item: SizeItem, settings: SizeSettings): number {
  return settings.audioBitrate ?? defaultAudioBitrate(item.audioBitrate);
}

export function videoBitrateFor(item: SizeItem, settings: SizeSettings): number {
  const mode = settings.videoBitrateMode ?? SETTING_DEFAULTS.videoBitrateMode;
  const { min, max } = SETTING_LIMITS.videoBitrate;
  if (mode === "custom") {
    const rate = settings.videoBitrate;
    if (rate === undefined || !Number.isInteger(rate) || rate < min || rate > max) {
      throw new Error(SIZE_MSG.videoBitrate);
    }
    return rate;
  }
  const source = item.videoBitrate;
  if (mode !== "quality" && source !== undefined && source >= min && source <= max) return source;
  const { width, height } = outputDimensions(item, settings);
  const q = qualityOf(settings) / 100;
  return Math.round(Math.min(max, Math.max(min, width * height * 30 * (0.015 + 0.22 * q * q))));
}

/**
 * The most channels the web engine's AAC and Opus encoders take. WebKitGTK 2.50 answers yes to a
 * 5.1 configuration and then fails the first encode ("EncodingError: Encoding failed"), so a
 * source with more channels is mixed down to stereo (the toolkit's standard 5.1 downmix) when the
 * settings keep the original layout. WAVE keeps every channel; MP3 takes mono or stereo only and
 * refuses more on its own road.
 */
const COMPRESSED_MAX_CHANNELS = 2;

/** Stereo when `format` is encoded as AAC or Opus and the source has more channels than those take; else undefined. */
export function mixedDownChannels(format: string, sourceChannels: number | undefined): number | undefined {
  if (!isConversionFormat(format) || CONVERSION_FORMATS[format].audioCodec === "pcm-s16") return undefined;
  return sourceChannels !== undefined && sourceChannels > COMPRESSED_MAX_CHANNELS ? COMPRESSED_MAX_CHANNELS : undefined;
}
