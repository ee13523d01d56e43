// The trim timeline's arithmetic: edits on the 0.01 s grid, the strip's geometry, zoom and the
// keys of a focused handle. Pure, so the editor component only binds it to the page.

import type { MediaItem } from "../../model/media-item";

export type TrimEdge = "start" | "end";

/** A file of the queue, or the joined output (which needs only its timeline's fields). */
export type TrimItem = Pick<MediaItem, "id" | "duration" | "cursor"> & {
  settings: Pick<MediaItem["settings"], "start" | "end">;
};

/** One clip of a joined timeline, in seconds of that timeline. */
export interface SequenceClip {
  id: string;
  start: number;
  end: number;
  thumbnail?: string;
}

export const ZOOM_LIMITS = { min: 1, max: 16 } as const;
/** The strip's viewport has this much padding on each side. */
export const VIEWPORT_PADDING = 12;
/** The viewport width assumed until it is measured. */
export const DEFAULT_VIEWPORT_WIDTH = 400;

const round2 = (value: number) => Math.round(value * 100) / 100;

/**
 * An edit of one edge put on the 0.01 s grid and kept inside the source with the smallest gap
 * (0.01 s, or the whole duration of a shorter source). A value that is not a finite number
 * leaves the edge where it is.
 */
export function clampTrimEdit(edge: TrimEdge, value: number, start: number, end: number, duration: number): number {
  if (!Number.isFinite(value)) return edge === "start" ? start : end;
  const gap = Math.min(0.01, duration);
  const rounded = round2(value);
  return edge === "start"
    ? Math.max(0, Math.min(end - gap, rounded))
    : Math.min(duration, Math.max(start + gap, rounded));
}

/** The duration the timeline works with: never below 0.01 s. */
export function timelineDuration(duration: number): number {
  return Math.max(0.01, Number.isFinite(duration) ? duration : 0);
}

export function clampZoom(zoom: number): number {
  if (!Number.isFinite(zoom)) return ZOOM_LIMITS.min;
  return Math.min(ZOOM_LIMITS.max, Math.max(ZOOM_LIMITS.min, zoom));
}

/** Width in px of the whole strip at a zoom. */
export function timelineWidth(viewportWidth: number, zoom: number): number {
  return Math.max(1, viewportWidth - 2 * VIEWPORT_PADDING) * zoom;
}

/** The source time at the right edge of the viewport. */
export function viewEndOf(viewStart: number, duration: number, zoom: number): number {
  return Math.min(duration, viewStart + duration / zoom);
}

/** The viewport's scroll offset that puts time `center` at viewport x `at`. */
export function scrollLeftFor(center: number, at: number, duration: number, viewportWidth: number, zoom: number) {
  return (center / duration) * timelineWidth(viewportWidth, zoom) - (at - VIEWPORT_PADDING);
}

/** The source time at the viewport's left edge for a scroll offset. */
export function viewStartFor(scrollLeft: number, duration: number, viewportWidth: number, zoom: number): number {
  return (scrollLeft / timelineWidth(viewportWidth, zoom)) * duration;
}

/** The source time under a pointer: its distance into the strip over the strip's width. */
export function timeAtPointer(clientX: number, timelineLeft: number, width: number, duration: number): number {
  return ((clientX - timelineLeft) / width) * duration;
}

/** Ruler marks at eighths of the duration, each with its label. */
export function rulerMarks(duration: number): { time: number; label: string }[] {
  return Array.from({ length: 9 }, (_, k) => {
    const time = (k * duration) / 8;
    return { time, label: `${time.toFixed(2)} s` };
  });
}

/** A position as a percentage of the duration, for the strip's styles. */
export function percentOf(time: number, duration: number): number {
  return (Math.min(duration, Math.max(0, time)) / duration) * 100;
}

export interface KeyContext {
  edge: TrimEdge;
  start: number;
  end: number;
  duration: number;
  zoom: number;
}

/**
 * The new value of an edge for a key on its focused handle, clamped; undefined for keys the
 * handle does not take. Arrows step 0.01 s (0.1 s with Shift); pages step a tenth of the view.
 */
export function trimKeyEdit(key: string, shift: boolean, at: KeyContext): number | undefined {
  const { edge, start, end, duration, zoom } = at;
  const value = edge === "start" ? start : end;
  const step = shift ? 0.1 : 0.01;
  const page = duration / zoom / 10;
  let next: number;
  switch (key) {
    case "ArrowLeft":
    case "ArrowDown":
      next = value - step;
      break;
    case "ArrowRight":
    case "ArrowUp":
      next = value + step;
      break;
    case "PageDown":
      next = value - page;
      break;
    case "PageUp":
      next = value + page;
      break;
    case "Home":
      next = edge === "start" ? 0 : start + 0.01;
      break;
    case "End":
      next = edge === "start" ? end - 0.01 : duration;
      break;
    default:
      return undefined;
  }
  return clampTrimEdit(edge, next, start, end, duration);
}

/** The limits of a handle and of its number field. */
export function edgeLimits(edge: TrimEdge, start: number, end: number, duration: number) {
  return edge === "start" ? { min: 0, max: round2(end - 0.01) } : { min: round2(start + 0.01), max: duration };
}
