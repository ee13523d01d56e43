// Media items and their export settings: the two records every part of the workspace and the
// media engine share, the defaults a new item gets, the item statuses, the clock text of the
// queue, and how an item gives back what it holds when it leaves the workspace.
//
// Nothing here is persisted; an item lives as long as the window. A field that does not apply
// is absent, never null.

import type { SizeEstimate } from "../engine/records";

/** Kinds of items. An animated GIF is "video", a GIF of one frame is "image". */
export type ItemKind = "video" | "audio" | "image";

export const OUTPUT_FORMATS = [
  "mp4", "webm", "gif", "png", "jpg", "webp", "avif", "ico", "wav", "mp3", "m4a", "ogg",
] as const;
export type OutputFormat = (typeof OUTPUT_FORMATS)[number];

/** Item statuses; the values are also the texts the queue shows. */
export const ITEM_STATUSES = ["Ready", "Queued", "Exporting", "Complete", "Failed", "Cancelled"] as const;
export type ItemStatus = (typeof ITEM_STATUSES)[number];

export type ResizeMode = "original" | "width" | "height" | "both";
export type FitMode = "contain" | "cover" | "fill";
export type IconFit = "contain" | "cover";
export type ImageMode = "single" | "sequence";
export type FramePosition = "preview" | "time" | "number";
export type GifLoop = "forever" | "once" | "repeat";
export type AudioPreset = "original" | "small" | "balanced" | "high" | "custom";
export type VideoBitrateMode = "original" | "quality" | "custom";
export type ColorEditMode = "none" | "transparent" | "replace";

export interface OutputBackground {
  /** "#" and six hex digits. */
  color: string;
  transparent: boolean;
}

export interface ColorEdit {
  mode: ColorEditMode;
  source: string;
  replacement: string;
  /** 0 to 100. */
  tolerance: number;
  /** 0 to 100. */
  feather: number;
}

/**
 * The part of a layer the workspace itself relies on. The full layer record (image, text,
 * subtitles, audio) belongs to the layers module of the engine; any such layer fits here.
 */
export interface ItemLayer {
  id: string;
}

/**
 * Export settings of one item. Only the fields `defaultSettings` writes are always present;
 * every other missing field reads as its default (`SETTING_DEFAULTS`, `defaultOutputBackground`,
 * and the source-dependent defaults noted per field).
 */
export interface ItemSettings {
  format: OutputFormat;
  /** Kept range of the source: 0 ≤ start < end ≤ duration + 0.05. */
  start: number;
  /** Missing reads as the item's duration. */
  end: number;
  /** "original" when written by `defaultSettings`; a missing value reads as "width". */
  resizeMode?: ResizeMode;
  width?: number;
  /** Missing follows from `width` and the source's proportions. */
  height?: number;
  fit?: FitMode;
  aspectLocked?: boolean;
  /** Missing reads as the source's width / height. */
  aspectRatio?: number;
  preventUpscale?: boolean;
  /** 1 to 100. */
  quality?: number;
  webpLossless?: boolean;
  /** Each of `ICON_SIZES`. */
  iconSizes?: number[];
  iconFit?: IconFit;
  imageMode?: ImageMode;
  framePosition?: FramePosition;
  /** Missing reads as the item's cursor, else `start`. */
  frameTime?: number;
  frameNumber?: number;
  /** 0.1 to 30 stills per second, at most 60 stills. */
  sequenceFps?: number;
  /** 1 to 30. */
  gifFps?: number;
  /** One of `GIF_COLORS`. */
  gifColors?: number;
  gifLoop?: GifLoop;
  /** 1 to 100 repeats after the first play, with "repeat". */
  gifRepeat?: number;
  gifDither?: boolean;
  /** 1 to 4. */
  gifZoom?: number;
  mute?: boolean;
  /** Missing reads as `defaultOutputBackground(kind, format)`. */
  outputBackground?: OutputBackground;
  colorEdit?: ColorEdit;
  layers?: ItemLayer[];
  audioPreset?: AudioPreset;
  /** Missing reads as the source's bitrate within 16,000 to 320,000, else 128,000. */
  audioBitrate?: number;
  /** Missing reads as the source's rate; Opus outputs always use 48,000. */
  audioSampleRate?: number;
  /** 1 or 2; missing reads as the source's count. */
  audioChannels?: number;
  videoBitrateMode?: VideoBitrateMode;
  /** 40,000 to 20,000,000; used with "custom" only (1,000,000 when "custom" is chosen). */
  videoBitrate?: number;
}

/** A finished output held by an item. */
export interface ItemResult {
  blob: Blob;
  bytes: number;
  /** Object URL of `blob`. */
  url: string;
}

/** One file in the queue. */
export interface MediaItem {
  id: string;
  name: string;
  /** Source bytes (for a still, a copy typed with the sniffed format's MIME type). */
  file: File;
  sourceToken?: string;
  kind: ItemKind;
  /** "GIF", the still's format in upper case, or the probed container name. */
  inputFormat: string;
  /** Display size of the source; 0 for audio. */
  width: number;
  height: number;
  /** Seconds; 0 for still images. */
  duration: number;
  /** At least one audio track; false for images and GIFs. */
  audio: boolean;
  frameRate?: number;
  videoBitrate?: number;
  audioBitrate?: number;
  audioRate?: number;
  audioChannels?: number;
  /** Object URL of `file` for video and audio; the still's preview address; absent for animated GIFs. */
  preview?: string;
  /** Data URL for the queue row. */
  thumbnail?: string;
  /** Preview position in seconds. */
  cursor: number;
  settings: ItemSettings;
  status: ItemStatus;
  /** 0 to 1 while exporting; 1 when complete. */
  progress: number;
  estimate?: SizeEstimate;
  result?: ItemResult;
  /** Text form of the last failure ("<kind>: <sentence>"). */
  error?: string;
  videoFormatNotice?: string;
  /** 0.1 to 10 s; missing means the workspace's default image duration. */
  sequenceSeconds?: number;
  /** Handle and size of a source held by the native media engine (never set on the desktop). */
  sourceId?: string;
  sourceBytes?: number;
}

/** Fixed ids of the single outputs that have the shape of an item. */
export const JOINED_OUTPUT_ID = "joined-output";
export const COMBINED_OUTPUT_ID = "combined-output";

// ---------------------------------------------------------------------------------------------
// Defaults and limits

export const ICON_SIZES = [16, 24, 32, 48, 64, 128, 256] as const;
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
  iconSizes: [16, 32, 48, 256],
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

/** Still formats a still image can be sniffed as. */
export type StillFormat = "jpg" | "png" | "webp" | "avif" | "heic";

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

// ---------------------------------------------------------------------------------------------
// Lifetime

/** The shell bridge as the workspace uses it. */
export type InvokeCommand = (cmd: string, args?: Record<string, unknown>) => Promise<unknown>;
export type RevokeUrl = (url: string) => void;

const revokeObjectUrl: RevokeUrl = (url) => URL.revokeObjectURL(url);

/** Drops an item's result (revoking its object URL first). */
export function clearResult(item: MediaItem, revoke: RevokeUrl = revokeObjectUrl): void {
  if (item.result) revoke(item.result.url);
  delete item.result;
}

/**
 * Frees what an item holds when it leaves the workspace for good: gives its source token back
 * to the shell (a failure is ignored), revokes its preview object URL and its result's URL.
 */
export async function releaseItem(
  item: MediaItem,
  invokeCommand: InvokeCommand,
  revoke: RevokeUrl = revokeObjectUrl,
): Promise<void> {
  if (item.preview?.startsWith("blob:")) revoke(item.preview);
  if (item.result) revoke(item.result.url);
  if (item.sourceToken !== undefined) {
    try {
      await invokeCommand("release_source_file", { token: item.sourceToken });
    } catch {
      // The token is gone either way; nothing for the user to do.
    }
  }
}

/** Seconds as "m:ss.s" (5 → "0:05.0", 75.3 → "1:15.3", 59.96 → "1:00.0"). */
export function formatClock(seconds: number): string {
  const tenths = Number.isFinite(seconds) && seconds > 0 ? Math.round(seconds * 10) : 0;
  const minutes = Math.floor(tenths / 600);
  const rest = (tenths - minutes * 600) / 10;
  return `${minutes}:${rest.toFixed(1).padStart(4, "0")}`;
}
