// Joins. The checks, the arithmetic and the canvas rules are here at once; the encoding part
// (road.ts, with the media toolkit) loads on the first join.
import type { ItemSettings } from "../../model/media-item";
import type { JoinItem, JoinOptions } from "./plan";
import type { JoinResult } from "./road";

export type { JoinResult };

type Progress = (fraction: number) => void;

/** The items end to end as one output of `format` (see road.ts). */
export async function joinMedia(
  items: readonly JoinItem[],
  format: string,
  onProgress: Progress | undefined,
  signal: AbortSignal,
  maxBytes?: number,
  maxSide?: number,
  imageSeconds?: number,
  options?: JoinOptions,
): Promise<JoinResult> {
  const road = await import("./road");
  return road.joinMedia(items, format, onProgress, signal, maxBytes, maxSide, imageSeconds, options);
}

/** A still image or GIF made into an MP4 or WebM clip of its own. */
export async function encodeVisualClip(
  item: JoinItem,
  settings: ItemSettings,
  onProgress?: Progress,
  signal?: AbortSignal,
): Promise<JoinResult> {
  const road = await import("./road");
  return road.encodeVisualClip(item, settings, onProgress, signal);
}

export {
  isJoinVideo,
  isJoinVisual,
  isJoinAudio,
  joinedAudio,
  joinedSizeEstimate,
  selectionJoinKind,
  joinBitrate,
  type JoinItem,
  type JoinOptions,
  type JoinSegment,
} from "./plan";
export {
  automaticCanvas,
  joinFrameFor,
  validateJoinFrame,
  evenJoinSide,
  editJoinDimension,
  recommendedSide,
  sideLimit,
  JOIN_RESIZE_MODES,
  AUTOMATIC_CANVAS_LABEL,
  type JoinFrame,
  type JoinResize,
  type JoinResizeMode,
} from "./canvas";
export { joinLimits, joinLengthLimit, JOIN_DEFAULTS } from "./meta";
export { JOIN_MESSAGES } from "./messages";
