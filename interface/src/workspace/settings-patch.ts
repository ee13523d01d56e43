// The one way settings change: a patch merged into an item's settings (`patchSettings`) and laid
// over every target by `applySettingsPatch`, which throws away results that no longer match and
// moves the preview position. Every editor, panel and the assistant goes through here; later
// settings (trim, layers, joins, durations, image options) are fields of the same patch.

import { outputDimensions } from "../engine/estimates";
import { automaticCanvas, validateJoinFrame } from "../engine/joins/index.ts";
import { SETTING_LIMITS } from "../model/defaults";
import type { ItemSettings, MediaItem } from "../model/media-item";
import { clearResult, type RevokeUrl } from "./item";

export type SettingsPatch = Partial<ItemSettings>;

export interface FrameSize {
  width: number;
  height: number;
}

type PatchItem = Pick<
  MediaItem,
  "kind" | "inputFormat" | "width" | "height" | "settings" | "sourceId" | "audioBitrate" | "videoBitrate"
>;

const isVideoFormat = (format: string) => format === "mp4" || format === "webm";
const roundHalfUp = (x: number) => Math.floor(x + 0.5);

/** The item's output size now, or undefined when its settings give none. */
export function currentOutputSize(item: PatchItem): FrameSize | undefined {
  try {
    const { width, height } = outputDimensions(item, item.settings);
    return { width, height };
  } catch {
    return undefined;
  }
}

/** The item's output size now, else its settings' width and height (a missing height is 0). */
function currentFrame(item: PatchItem): FrameSize {
  return currentOutputSize(item) ?? { width: item.settings.width ?? 0, height: item.settings.height ?? 0 };
}

/**
 * The widest GIF frame for a source: at most 640 wide and, with the source's proportions, at
 * most 960 high (rounded down, at least 2).
 */
export function gifWidthLimit(sourceWidth: number, sourceHeight: number): number {
  const { gifMaxWidth, gifMaxHeight } = SETTING_LIMITS;
  const byHeight = sourceWidth > 0 && sourceHeight > 0 ? (gifMaxHeight * sourceWidth) / sourceHeight : Infinity;
  return Math.max(2, Math.floor(Math.min(gifMaxWidth, byHeight)));
}

/**
 * The width an "original"-size video output of `item` needs, or undefined when its own size
 * will do. Video sides are even; a still or a GIF also becomes video on the join canvas, at most
 * 1,920 px a side and 2 megapixels, so a 1512 × 2016 phone photo is scaled into it (1254 px wide,
 * as a join of it would be) rather than refused.
 */
function videoWidthFor(item: PatchItem): number | undefined {
  const onCanvas = item.kind === "image" || item.inputFormat === "GIF";
  if (onCanvas && item.width > 0 && item.height > 0) {
    const fitted = automaticCanvas(item, false);
    if (fitted.width < item.width || fitted.height < item.height) {
      // The height follows the width rounded to an even number, which may pass the pixel limit.
      const heightOf = (width: number) => Math.max(2, roundHalfUp((width * item.height) / item.width / 2) * 2);
      let width = fitted.width;
      while (width > 2 && !fits({ width, height: heightOf(width) })) width -= 2;
      return width;
    }
  }
  if (item.width % 2 !== 0 || item.height % 2 !== 0) return Math.max(2, Math.floor(item.width / 2) * 2);
  return undefined;
}

function fits(frame: FrameSize): boolean {
  try {
    validateJoinFrame(frame, false);
    return true;
  } catch {
    return false;
  }
}

/** The item's settings with `patch` merged in, by the merge rules of the workspace. */
export function patchSettings(item: PatchItem, patch: SettingsPatch, frame?: FrameSize): ItemSettings {
  const next: ItemSettings = { ...item.settings, ...patch };
  const locked = next.aspectLocked === true;

  if (patch.aspectLocked === true || (patch.resizeMode === "both" && locked)) {
    const base = frame ?? currentFrame(item);
    const width = patch.width ?? base.width;
    const height = patch.height ?? base.height;
    if (width > 0 && height > 0) next.aspectRatio = width / height;
  }

  const givesWidth = patch.width !== undefined;
  const givesHeight = patch.height !== undefined;
  if (locked && next.resizeMode === "both" && givesWidth !== givesHeight) {
    const ratio = next.aspectRatio ?? item.width / Math.max(1, item.height);
    if (Number.isFinite(ratio) && ratio > 0) {
      const round = isVideoFormat(next.format)
        ? (x: number) => Math.max(2, roundHalfUp(x / 2) * 2)
        : (x: number) => Math.max(1, roundHalfUp(x));
      if (givesWidth && patch.width! > 0) next.height = round(patch.width! / ratio);
      if (givesHeight && patch.height! > 0) next.width = round(patch.height! * ratio);
    }
  }

  if (patch.format === "ico") next.imageMode = "single";

  if (patch.format === "gif") {
    // Both GIF limits hold: a portrait source is narrowed until its height fits too.
    const current = next.width ?? item.width;
    next.width = Math.min(current, gifWidthLimit(item.width, item.height));
    next.resizeMode = "width";
    next.mute = true;
  }

  if ((patch.format === "mp4" || patch.format === "webm") && next.resizeMode === "original") {
    const width = videoWidthFor(item);
    if (width !== undefined) {
      next.resizeMode = "width";
      next.width = width;
    }
  }
  return next;
}

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

/** Where the preview position goes after a patch or a replacement; later rules win. */
export function patchedCursor(
  item: Pick<MediaItem, "cursor" | "frameRate" | "duration">,
  settings: ItemSettings,
  patch: SettingsPatch,
  replaced: boolean,
): number {
  let cursor = item.cursor;
  const end = settings.end ?? item.duration;
  if (replaced) cursor = clamp(Number.isFinite(cursor) ? cursor : settings.start, settings.start, end);
  if (patch.frameTime !== undefined && settings.framePosition === "time") cursor = patch.frameTime;
  if (patch.frameNumber !== undefined && settings.framePosition === "number" && item.frameRate) {
    cursor = patch.frameNumber / item.frameRate;
  }
  if (patch.start !== undefined) cursor = patch.start;
  if (patch.end !== undefined) cursor = Math.max(settings.start, patch.end - SETTING_LIMITS.endTolerance);
  return cursor;
}

export interface ApplyOptions {
  /** A whole settings record put in place of each target's settings (the assistant's replay). */
  replacement?: ItemSettings;
  /** The frame for the aspect-ratio rule (a combined slideshow gives its first item's size). */
  frame?: FrameSize;
  revoke?: RevokeUrl;
}

/**
 * Lays the patch (or the replacement) over each target in order: its result, error and
 * estimate go, it is Ready again, and its preview position follows the new settings.
 */
export function applySettingsPatch(
  patch: SettingsPatch,
  targets: readonly MediaItem[],
  options: ApplyOptions = {},
): void {
  for (const item of targets) {
    clearResult(item, options.revoke);
    delete item.error;
    item.status = "Ready";
    const settings = options.replacement ? { ...options.replacement } : patchSettings(item, patch, options.frame);
    item.settings = settings;
    delete item.estimate;
    item.cursor = patchedCursor(item, settings, options.replacement ? {} : patch, options.replacement !== undefined);
  }
}
