// What a join decides before it reads any file: the kind of the selection, the segments laid end
// to end, the window, the limits, whether it needs sound, the canvas and the video bitrate. Pure.
import { clipRangeOf, isValidImageDuration } from "../../model/image-duration";
import type { AudioLayer, Layer } from "../../model/layer";
import type { ItemSettings, MediaItem } from "../../model/media-item";
import { gifFrameRate, gifLimits } from "../gif";
import { automaticCanvas, validateJoinFrame, type JoinFrame } from "./canvas";
import { invalidTrim, JOIN_MESSAGES as M, tooLong } from "./messages";
import { GIF_BYTES_PER_PIXEL_FRAME, JOIN_DEFAULTS, JOIN_TOLERANCE, joinLengthLimit } from "./meta";

export type JoinItem = Pick<
  MediaItem,
  | "id"
  | "name"
  | "kind"
  | "file"
  | "inputFormat"
  | "width"
  | "height"
  | "duration"
  | "audio"
  | "audioRate"
  | "audioChannels"
  | "settings"
  | "sequenceSeconds"
  | "sourceId"
  | "preview"
>;

type GifSettings = Pick<ItemSettings, "gifFps" | "gifLoop" | "gifRepeat" | "gifColors" | "gifDither">;

export interface JoinOptions {
  /** The canvas; absent means the automatic canvas. */
  frame?: JoinFrame;
  /** Seconds on the concatenated timeline; absent means all of it. */
  window?: { start?: number; end?: number };
  /** The batch's shared layers, timed on the output's timeline. */
  layers?: readonly Layer[];
  /** Time of the concatenated timeline that counts as 0 for the shared layers. */
  layerOrigin?: number;
  /** Whose GIF keys govern a GIF join; absent means the first item's settings. */
  gif?: GifSettings;
  fps?: number;
  bitrate?: number;
  background?: string;
  transparent?: boolean;
  /** A faithful rendition of the originals: doubled bitrate, and sound even when nothing is audible. */
  reference?: boolean;
  /** One still image or GIF made into a clip. */
  single?: boolean;
}

export interface JoinSegment {
  item: JoinItem;
  /** Where the item's range starts in its own source time. */
  sourceStart: number;
  /** Its place on the concatenated timeline. */
  from: number;
  to: number;
}

export const isJoinVideo = (format: string) => format === "mp4" || format === "webm";
export const isJoinVisual = (format: string) => isJoinVideo(format) || format === "gif";
export const isJoinAudio = (format: string) => ["wav", "mp3", "m4a", "ogg"].includes(format);

const enabledAudio = (layers: readonly Layer[] | undefined): AudioLayer[] =>
  (layers ?? []).filter((layer): layer is AudioLayer => layer.enabled && layer.kind === "audio");

/** The item contributes sound: its own unmuted sound, or an enabled audio layer. */
export function joinedAudio(item: Pick<MediaItem, "audio" | "settings">): boolean {
  return (item.audio && !item.settings.mute) || enabledAudio(item.settings.layers).length > 0;
}

/** "video" when any item has a picture, "audio" when all are sound; none outside 2–30 items or for another kind. */
export function selectionJoinKind(items: readonly Pick<MediaItem, "kind">[]): "video" | "audio" | undefined {
  if (items.length < 2 || items.length > 30) return undefined;
  if (items.some((item) => !["video", "audio", "image"].includes(item.kind))) return undefined;
  return items.some((item) => item.kind === "video" || item.kind === "image") ? "video" : "audio";
}

/** Bits per second of joined video on a canvas. */
export function joinBitrate(width: number, height: number): number {
  return Math.min(3_000_000, Math.max(40_000, width * height * 4));
}

/** Bytes a joined output of this record will take. */
export function joinedSizeEstimate(output: {
  settings: Pick<ItemSettings, "format" | "gifFps">;
  width: number;
  height: number;
  duration: number;
  audio: boolean;
}): number {
  const { format } = output.settings;
  const { width, height, duration } = output;
  if (format === "gif") {
    const frames = Math.ceil(duration * gifFrameRate(output.settings));
    return Math.round(width * height * frames * GIF_BYTES_PER_PIXEL_FRAME) + 1_024;
  }
  const video = isJoinVideo(format) ? joinBitrate(width, height) : 0;
  const sound = output.audio ? (format === "wav" ? 1_536_000 : JOIN_DEFAULTS.audioBitrate) : 0;
  return Math.round(((video + sound) * duration) / 8) + (format === "wav" ? 44 : 1_024);
}

/** The items' ranges end to end in list order, each range checked. */
export function layoutSegments(items: readonly JoinItem[], imageSeconds: number): JoinSegment[] {
  let at = 0;
  return items.map((item) => {
    const { start, end } = clipRangeOf(item, imageSeconds);
    const valid =
      Number.isFinite(start) &&
      Number.isFinite(end) &&
      start >= 0 &&
      end > start &&
      (item.kind === "image" ? isValidImageDuration(end - start) : end <= item.duration + JOIN_TOLERANCE.trimEnd);
    if (!valid) throw new Error(invalidTrim(item.name));
    const segment = { item, sourceStart: start, from: at, to: at + (end - start) };
    at = segment.to;
    return segment;
  });
}

export interface JoinLimitsInput {
  maxBytes: number;
  maxSide: number;
  imageSeconds: number;
}

export interface JoinPlan {
  fps: number;
  segments: JoinSegment[];
  window: { start: number; end: number };
  length: number;
  soundNeeded: boolean;
  /** The canvas (2 × 2 for sound outputs without a picture). */
  frame: JoinFrame;
  /** Bits per second of the picture (video formats). */
  videoBitrate: number;
}

/** Every check of a join in its order; the first that fails gives the sentence. */
export function planJoin(
  items: readonly JoinItem[],
  format: string,
  limits: JoinLimitsInput,
  options: JoinOptions,
  validateLayers: (layers: readonly Layer[]) => void,
): JoinPlan {
  const gif = format === "gif";
  const visual = isJoinVisual(format);
  const fps = gif ? gifFrameRate(options.gif ?? items[0]?.settings ?? {}) : (options.fps ?? JOIN_DEFAULTS.fps);
  if (!Number.isInteger(fps) || fps < 1 || fps > 30) throw new Error(M.frameRate);
  validateLayers(options.layers ?? []);

  const kind = options.single && items.length === 1 ? "video" : selectionJoinKind(items);
  if (!kind) throw new Error(M.selection);
  if (visual && kind !== "video") throw new Error(M.needsVisual);

  const segments = layoutSegments(items, limits.imageSeconds);
  const total = segments.at(-1)!.to;
  const start = options.window?.start ?? 0;
  const end = options.window?.end ?? total;
  const length = end - start;
  if (!Number.isFinite(length) || !(length > 0) || !(start >= 0) || !(end <= total + JOIN_TOLERANCE.windowEnd))
    throw new Error(M.window);

  const limit = joinLengthLimit(format);
  if (length > limit + JOIN_TOLERANCE.part) throw new Error(tooLong(limit, format));
  if (gif && Math.ceil(length * fps - JOIN_TOLERANCE.part) > gifLimits.frames) throw new Error(M.gifFrames);

  const soundNeeded =
    !gif &&
    (items.some(joinedAudio) || enabledAudio(options.layers).length > 0 || (options.reference === true && !visual));
  if (isJoinAudio(format) && !soundNeeded) throw new Error(M.noSound);

  const reference = items.find((item) => item.kind === "video") ?? items.find((item) => item.kind === "image");
  const frame =
    options.frame ??
    (reference ? automaticCanvas(reference, gif, limits.maxSide) : { width: 2, height: 2, fit: "contain" as const });
  if (visual) validateJoinFrame(frame, gif, limits.maxSide);

  const asked = options.bitrate ?? joinBitrate(frame.width, frame.height) * (options.reference ? 2 : 1);
  const budget = Math.floor((limits.maxBytes * 8 * 0.8) / length) - (soundNeeded ? JOIN_DEFAULTS.audioBitrate : 0);
  return {
    fps,
    segments,
    window: { start, end },
    length,
    soundNeeded,
    frame,
    videoBitrate: Math.min(asked, budget),
  };
}

/** A segment's part inside the window, or none when it lies (almost) outside. */
export function partInWindow(segment: JoinSegment, window: { start: number; end: number }) {
  const from = Math.max(window.start, segment.from);
  const to = Math.min(window.end, segment.to);
  const length = to - from;
  if (!(length > JOIN_TOLERANCE.part)) return undefined;
  return { from, to, length, offset: from - window.start, sourceStart: segment.sourceStart + from - segment.from };
}

/** Source times of a part's frames: source start + i / fps. */
export function partFrameTimes(sourceStart: number, length: number, fps: number): number[] {
  const count = Math.max(1, Math.ceil(length * fps - JOIN_TOLERANCE.part));
  return Array.from({ length: count }, (_, i) => sourceStart + i / fps);
}

/** A GIF frame's delay in centiseconds from its place on the output and its duration. */
export function gifJoinDelay(outputTime: number, duration: number): number {
  return Math.round((outputTime + duration) * 100) - Math.round(outputTime * 100);
}

/** Bytes of a joined GIF's one buffer. */
export function gifJoinBuffer(width: number, height: number, frameBudget: number, maxBytes: number): number {
  return Math.min(maxBytes, 30_000_000, Math.ceil(width * height * frameBudget * 1.5) + frameBudget * 2_048 + 1_024);
}
