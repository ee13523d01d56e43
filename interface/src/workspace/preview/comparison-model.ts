// The preview comparison's pure rules: the preview key, zoom steps and anchored zoom, pan bounds,
// the divider, playback positions and the texts that follow from the panel's state.
import { isImageFormat } from "../../model/formats";
import type { ItemSettings, MediaItem } from "../../model/media-item";
import type { SizeEstimate } from "../../model/records";
import { copyPlain } from "../export/export-run";
import { COMPARISON_TEXTS as T, encodedFrameCaption, sectionButton, type PreviewView } from "./messages";

export const ZOOM_STEPS = [1, 1.25, 1.5, 2, 3, 4] as const;
export const MIN_ZOOM = 1;
export const MAX_ZOOM = 4;
/** Arrow keys move a zoomed image by this many pixels. */
export const KEY_PAN_PX = 32;
/** Playback re-seeks the output when it drifts further than this from the source. */
export const RESYNC_SECONDS = 0.1;
/** A playing player whose position has not moved for this long has stalled. */
export const STALL_MS = 2_500;

/** Where a playing player's position last moved, to tell a stalled player. */
export interface StallMark {
  time: number;
  since: number;
}

/**
 * Whether a playing player at `time` has stalled, updating `mark` (a player that is paused,
 * seeking or ended is never stalled and starts a new mark).
 */
export function hasStalled(mark: StallMark, time: number, now: number, running: boolean): boolean {
  if (!running || time !== mark.time) {
    mark.time = time;
    mark.since = now;
    return false;
  }
  if (now - mark.since < STALL_MS) return false;
  mark.since = now;
  return true;
}

/** Canvases of playing videos are at most this wide. */
export const CANVAS_MAX_WIDTH = 1280;

const AUDIO_FORMATS = new Set(["wav", "m4a", "ogg", "mp3"]);

/** A preview as the panel keeps it. */
export interface ShownPreview {
  original: string;
  output?: string;
  clip?: Blob;
  sourceClip?: Blob;
  start?: number;
  end?: number;
  note?: string;
  estimate?: SizeEstimate;
  error?: string;
}

export interface Point {
  x: number;
  y: number;
}

export const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

export function isAudioOutput(format: string): boolean {
  return AUDIO_FORMATS.has(format);
}

/** The position a preview is made for: the cursor, else the trim start. */
export function positionOf(item: Pick<MediaItem, "cursor" | "settings">): number {
  return Number.isFinite(item.cursor) ? item.cursor : item.settings.start;
}

/** The settings serialised, a colon and the position. */
export function previewKeyOf(item: Pick<MediaItem, "cursor" | "settings">): string {
  return `${JSON.stringify(item.settings)}:${positionOf(item)}`;
}

/**
 * The copy of an item a preview is made from: its own fields, a copy of its settings, Ready.
 * A still lasts `stillDuration` (inside a joined video), its own hold, else the default image
 * duration, as the export loop gives it.
 */
export function previewCopy(item: MediaItem, stillDuration: number | undefined, defaultSeconds: number): MediaItem {
  const sequenceSeconds = stillDuration ?? item.sequenceSeconds ?? (item.kind === "image" ? defaultSeconds : undefined);
  return {
    id: item.id,
    name: item.name,
    kind: item.kind,
    file: item.file,
    inputFormat: item.inputFormat,
    sourceId: item.sourceId,
    duration: item.duration,
    sequenceSeconds,
    width: item.width,
    height: item.height,
    audio: item.audio,
    audioBitrate: item.audioBitrate,
    videoBitrate: item.videoBitrate,
    frameRate: item.frameRate,
    audioRate: item.audioRate,
    audioChannels: item.audioChannels,
    preview: item.preview,
    cursor: item.cursor,
    settings: copyPlain(item.settings),
    status: "Ready",
    progress: 0,
  };
}

// ---- zoom and pan ----------------------------------------------------------------------------

export function zoomInStep(zoom: number): number {
  return ZOOM_STEPS.find((step) => step > zoom + 1e-9) ?? MAX_ZOOM;
}

export function zoomOutStep(zoom: number): number {
  return [...ZOOM_STEPS].reverse().find((step) => step < zoom - 1e-9) ?? MIN_ZOOM;
}

/** "Fit" at 1, else the rounded percentage. */
export function zoomLabel(zoom: number): string {
  return zoom === 1 ? T.fit : `${Math.round(zoom * 100)}%`;
}

/** One image of the stage as the browser lays it out. */
export interface ImageBox {
  clientWidth: number;
  clientHeight: number;
  naturalWidth: number;
  naturalHeight: number;
  /** The pane the image sits in (its figure, or the stage in the compare view). */
  paneWidth: number;
  paneHeight: number;
}

/** How far the pan may go, as fractions of the displayed image's size. */
export function panBounds(images: readonly ImageBox[], zoom: number): Point {
  let x = 0;
  let y = 0;
  for (const image of images) {
    if (!(image.clientWidth > 0 && image.clientHeight > 0 && image.naturalWidth > 0)) continue;
    const fitted = Math.min(image.clientWidth / image.naturalWidth, image.clientHeight / image.naturalHeight);
    x = Math.max(x, (image.naturalWidth * fitted * zoom - image.paneWidth) / (2 * image.clientWidth));
    y = Math.max(y, (image.naturalHeight * fitted * zoom - image.paneHeight) / (2 * image.clientHeight));
  }
  return { x, y };
}

export function clampPan(pan: Point, bounds: Point): Point {
  return { x: clamp(pan.x, -bounds.x, bounds.x), y: clamp(pan.y, -bounds.y, bounds.y) };
}

/** What a zoom around a point keeps fixed: the image point under it at the start zoom. */
export function zoomOrigin(offset: Point, pan: Point, zoom: number): Point {
  return { x: (offset.x - pan.x) / zoom, y: (offset.y - pan.y) / zoom };
}

/** Zooming to `target` around a point whose offset from the pane centre (in image sizes) is `offset`. */
export function zoomAround(target: number, offset: Point, origin: Point, bounds: (zoom: number) => Point) {
  const zoom = clamp(target, MIN_ZOOM, MAX_ZOOM);
  return { zoom, pan: clampPan({ x: offset.x - origin.x * zoom, y: offset.y - origin.y * zoom }, bounds(zoom)) };
}

/** The zoom a wheel step asks for (0: pixels, 1: lines, 2: pages). */
export function wheelZoom(zoom: number, deltaY: number, deltaMode: number, stageHeight: number): number {
  const multiplier = deltaMode === 1 ? 16 : deltaMode === 2 ? stageHeight : 1;
  return clamp(zoom * Math.exp(-deltaY * multiplier * 0.002), MIN_ZOOM, MAX_ZOOM);
}

/** The pan after an arrow key, or null for any other key. */
export function keyPan(key: string, pan: Point, imageSize: { width: number; height: number }): Point | null {
  const dx = KEY_PAN_PX / Math.max(1, imageSize.width);
  const dy = KEY_PAN_PX / Math.max(1, imageSize.height);
  if (key === "ArrowLeft") return { x: pan.x + dx, y: pan.y };
  if (key === "ArrowRight") return { x: pan.x - dx, y: pan.y };
  if (key === "ArrowUp") return { x: pan.x, y: pan.y + dy };
  if (key === "ArrowDown") return { x: pan.x, y: pan.y - dy };
  return null;
}

/** The divider from a pointer over the overlay's box, integer percent 0–100. */
export function dividerAt(clientX: number, box: { left: number; width: number }): number {
  return Math.round(clamp(((clientX - box.left) / Math.max(1, box.width)) * 100, 0, 100));
}

// ---- playback --------------------------------------------------------------------------------

export interface Range {
  start: number;
  end: number;
}

/** The played section: the preview's, else the trim. */
export function playbackSection(preview: ShownPreview | null, settings: Pick<ItemSettings, "start" | "end">): Range {
  return { start: preview?.start ?? settings.start, end: preview?.end ?? settings.end };
}

/** Where playback starts: the section start when the cursor is at or within 0.1 s of its end. */
export function playbackStart(cursor: number, section: Range): number {
  if (!Number.isFinite(cursor) || cursor >= section.end - 0.1) return section.start;
  return clamp(cursor, section.start, section.end - 0.05);
}

/** Whether the output video has drifted from the playback time far enough to be seeked. */
export function needsResync(outputTime: number, playbackTime: number, sectionStart: number): boolean {
  return Math.abs(outputTime - (playbackTime - sectionStart)) > RESYNC_SECONDS;
}

/** The canvas size a playing video is drawn at. */
export function canvasSize(width: number, height: number): { width: number; height: number } {
  const scale = Math.min(1, CANVAS_MAX_WIDTH / Math.max(1, width));
  return { width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)) };
}

/** The position committed when playback stops. */
export function committedPosition(time: number, settings: Pick<ItemSettings, "start" | "end">): number {
  return clamp(time, settings.start, settings.end - 0.02);
}

// ---- derived flags and texts -----------------------------------------------------------------

export interface PanelFacts {
  item: Pick<MediaItem, "kind" | "width" | "settings">;
  preview: ShownPreview | null;
  current: boolean;
  view: PreviewView;
}

export function canPlay({ item, preview, current, view }: PanelFacts): boolean {
  if (!current || !(item.width > 0) || item.kind === "image") return false;
  return (
    view === "original" || preview?.clip !== undefined || (isImageFormat(item.settings.format) && view !== "output")
  );
}

/** The playback note: the section button text, or "Original playback", and the view's suffix. */
export function playbackNote(
  preview: ShownPreview | null,
  format: string,
  view: PreviewView,
): { section: string | null; suffix: string } {
  const still = isImageFormat(format);
  const hasSection = preview?.start !== undefined && preview.end !== undefined && !still;
  const suffix = view === "side" || view === "slider" ? (still ? T.stillOutputPlayback : T.synchronized) : "";
  return { section: hasSection ? sectionButton(preview.start!, preview.end!) : null, suffix };
}

export interface CaptionFacts {
  edited: boolean;
  loading: boolean;
  format: string;
  preview: ShownPreview | null;
  current: boolean;
  size: { width: number; height: number } | null;
}

/** The caption under the stage. */
export function captionOf({ edited, loading, format, preview, current, size }: CaptionFacts): string {
  if (edited) return T.editedCaption;
  if (loading) return isAudioOutput(format) ? T.encodingAudio : T.encodingFrame;
  if (preview && !current) return T.previous;
  if (preview?.output) return encodedFrameCaption(format, size);
  return preview?.note ?? "";
}

/** The text of a stage without a preview image. */
export function emptyStageText(loading: boolean, error: string): string {
  return loading ? T.encoding : error ? T.unavailable : T.noFrame;
}
