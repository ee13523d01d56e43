// What a missing setting stands for, the bounds of the settings, and the settings a new item
// starts with by source.

import type { OutputFormat, StillFormat } from "./formats";
import type { ItemKind, ItemSettings, MediaItem, OutputBackground } from "./media-item";

export const ICON_SIZES = [16, 24, 32, 48, 64, 128, 256] as const;
export const DEFAULT_ICON_SIZES = [16, 32, 48, 256] as const;
export const GIF_COLORS = [2, 4, 8, 16, 32, 64, 128, 256] as const;
export const AUDIO_SAMPLE_RATES = [16_000, 22_050, 24_000, 32_000, 44_100, 48_000] as const;

/** What a missing setting stands for, where the default does not depend on the source. */
export const SETTING_DEFAULTS = {
  resizeMode: "width",
  fit: "contain",
  aspectLocked: false,
  preventUpscale: false,
  quality: 75,
  webpLossless: false,
  iconSizes: DEFAULT_ICON_SIZES,
  iconFit: "contain",
  imageMode: "single",
  framePosition: "preview",
  frameNumber: 0,
  sequenceFps: 1,
  gifFps: 10,
  gifColors: 256,
  gifLoop: "forever",
  gifRepeat: 1,
  gifDither: true,
  gifZoom: 1,
  mute: false,
  colorEdit: { mode: "none", source: "#ffffff", replacement: "#000000", tolerance: 8, feather: 0 },
  layers: [],
  audioPreset: "original",
  videoBitrateMode: "original",
  customVideoBitrate: 1_000_000,
  fallbackAudioBitrate: 128_000,
  opusSampleRate: 48_000,
} as const satisfies Record<string, unknown>;

/** Bounds of the settings fields. */
export const SETTING_LIMITS = {
  /** Any output: 1 to 7,680 per side and at most 24 megapixels. */
  maxSide: 7_680,
  maxPixels: 24_000_000,
  /** A still image to PNG or JPEG. */
  stillMaxSide: 16_384,
  stillMaxPixels: 64_000_000,
  gifMaxWidth: 640,
  gifMaxHeight: 960,
  quality: { min: 1, max: 100 },
  sequenceFps: { min: 0.1, max: 30 },
  sequenceMaxStills: 60,
  gifFps: { min: 1, max: 30 },
  gifRepeat: { min: 1, max: 100 },
  gifZoom: { min: 1, max: 4 },
  colorEditRange: { min: 0, max: 100 },
  maxLayersPerExport: 12,
  audioBitrate: { min: 32_000, max: 320_000 },
  /** The source's bitrate is kept as default only inside this range. */
  sourceAudioBitrate: { min: 16_000, max: 320_000 },
  videoBitrate: { min: 40_000, max: 20_000_000 },
  /** The end of the kept range may pass the duration by this much. */
  endTolerance: 0.05,
  sequenceSeconds: { min: 0.1, max: 10 },
} as const;

/** Formats whose background is transparent by default for image items. */
const TRANSPARENT_FORMATS: ReadonlySet<OutputFormat> = new Set(["png", "webp", "avif", "ico", "gif"]);

/** The background a missing `outputBackground` stands for. */
export function defaultOutputBackground(kind: ItemKind, format: OutputFormat): OutputBackground {
  if (kind === "image") return { color: "#ffffff", transparent: TRANSPARENT_FORMATS.has(format) };
  return { color: "#000000", transparent: false };
}

/** The audio bitrate a missing `audioBitrate` stands for, from the source's measured bitrate. */
export function defaultAudioBitrate(sourceBitrate: number | undefined): number {
  const { min, max } = SETTING_LIMITS.sourceAudioBitrate;
  return sourceBitrate !== undefined && sourceBitrate >= min && sourceBitrate <= max
    ? sourceBitrate
    : SETTING_DEFAULTS.fallbackAudioBitrate;
}

function usableWidth(width: number | undefined): number | undefined {
  return width !== undefined && Number.isFinite(width) && width > 0 ? width : undefined;
}

/**
 * New settings for a source of `duration` seconds and `sourceWidth` pixels (0 or missing reads
 * as 640). `native` is only for items of the native media engine.
 */
export function defaultSettings(duration: number, sourceWidth?: number, native = false): ItemSettings {
  const width = Math.min(usableWidth(sourceWidth) ?? 640, 1_080);
  const even = Math.floor(width / 2) * 2;
  return {
    format: native ? "mp4" : "webm",
    start: 0,
    end: duration,
    width: Math.max(native ? 16 : 2, even),
    resizeMode: "original",
    fit: "contain",
    quality: 75,
    gifFps: 10,
    gifColors: 256,
    gifLoop: "forever",
    gifRepeat: 1,
    gifDither: true,
    mute: false,
  };
}

// ---------------------------------------------------------------------------------------------
// Settings of a new item, by source

/** Output width of an animated GIF: below 640, the GIF's width and 960 × width / height. */
export function gifOutputWidth(width: number, height: number): number {
  const byHeight = height > 0 ? (960 * width) / height : Infinity;
  return Math.max(2, Math.floor(Math.min(640, width, byHeight)));
}

/** An animated GIF (more than one frame) becomes a muted "gif" video item. */
export function animatedGifSettings(duration: number, width: number, height: number): ItemSettings {
  return {
    ...defaultSettings(duration, width),
    format: "gif",
    resizeMode: "width",
    mute: true,
    width: gifOutputWidth(width, height),
  };
}

/** A still image (or a GIF of one frame, `format` "gif"): WebP and AVIF keep their format, the rest export as PNG. */
export function stillSettings(format: StillFormat | "gif", width: number): ItemSettings {
  return {
    ...defaultSettings(0, width),
    format: format === "webp" || format === "avif" ? format : "png",
  };
}

/** Media with a video track; `format` is the container the encoder probes chose. */
export function videoSettings(duration: number, width: number | undefined, format: "mp4" | "webm"): ItemSettings {
  return { ...defaultSettings(duration, usableWidth(width) ?? 640), format };
}

/** Media with audio only. */
export function audioSettings(duration: number): ItemSettings {
  return { ...defaultSettings(duration, 640), format: "wav" };
}

/** The fields a new item starts with beside what its source gives. */
export type NewItemFields = Omit<MediaItem, "status" | "progress" | "cursor">;

/** A new item: status "Ready", progress 0, cursor 0. */
export function newItem(fields: NewItemFields): MediaItem {
  return { ...fields, cursor: 0, status: "Ready", progress: 0 };
}
