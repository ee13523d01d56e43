// Media items and their export settings: the two records every part of the interface shares,
// and the item statuses.
//
// Nothing here is persisted; an item lives as long as the window. A field that does not apply
// is absent, never null.

import type { Fit, IconFit, OutputFormat } from "./formats";
import type { Layer } from "./layer";
import type { SizeEstimate } from "./records";

/** Kinds of items. An animated GIF is "video", a GIF of one frame is "image". */
export type ItemKind = "video" | "audio" | "image";

/** Item statuses; the values are also the texts the queue shows. */
export const ITEM_STATUSES = ["Ready", "Queued", "Exporting", "Complete", "Failed", "Cancelled"] as const;
export type ItemStatus = (typeof ITEM_STATUSES)[number];

export type ResizeMode = "original" | "width" | "height" | "both";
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

/** An item's overlay layer (the record is in layer.ts). */
export type ItemLayer = Layer;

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
  fit?: Fit;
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
