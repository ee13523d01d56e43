// The joined output's preview: one-second sections of the output beside the same section of the
// originals, the sound comparison of the whole output, and the size the export will take.
import { defaultSettings } from "../../model/defaults";
import type { MediaItem } from "../../model/media-item";
import { automaticCanvas, joinedSizeEstimate } from "../../engine/joins/index.ts";
import { resultsCeiling } from "../export/export-run";
import type { JoinEngine } from "./actions";
import type { JoinState } from "./join-state";
import type { JoinedPart } from "../comparison";
import { combinedPreviewKey, joinedShare, joinOptionsFor, JOIN_MAX_SIDE, type SingleOutputView } from "./single-output";

export const PREVIEW_TEXTS = {
  title: "Joined output preview",
  exactSize: "Total export size",
  estimatedSize: "Estimated total export size",
  unavailable: "Unavailable",
  adjust: "Adjust the output dimensions to preview the sequence.",
  noVideo: "No joined video to preview.",
  compare: "Compare the complete original and output audio sequences.",
  preparing: "Preparing audio preview",
  cancel: "Cancel preview",
  generate: "Generate audio preview",
  retry: "Retry audio preview",
  tools: "Joined editing tools",
  tooLarge: "The full audio comparison exceeds the 150 MB memory limit. Shorten the sequence.",
} as const;

export const previewLine = (format: string, clock: string, clips: number) =>
  `${format.toUpperCase()} · ${clock} · ${clips} clips`;

/** The originals as they are, at the join's timing: no layers, colour edit or background, not muted. */
export function referenceItems(items: readonly MediaItem[]): MediaItem[] {
  return items.map((item) => {
    const settings = { ...defaultSettings(item.duration, item.width), ...item.settings, mute: false };
    delete settings.layers;
    delete settings.colorEdit;
    delete settings.outputBackground;
    return { ...item, settings };
  });
}

/** The size of the export: exact when known for the current key, else estimated, else unknown. */
export function totalSize(
  view: SingleOutputView,
  join: JoinState,
  comparison?: { key: string; bytes: number },
): { bytes: number; exact: boolean } | undefined {
  const exact = [join.lastExport, comparison].find((known) => known?.key === view.key);
  if (exact) return { bytes: exact.bytes, exact: true };
  const preview = join.combinedPreview;
  if (view.slideshow && preview && preview.key === combinedPreviewKey(view))
    return { bytes: preview.bytes, exact: true };
  if (view.frameError) return undefined;
  try {
    return { bytes: joinedSizeEstimate(view.record), exact: false };
  } catch {
    return undefined;
  }
}

/** A queue row's part of the single output: the record, the file's seconds inside the window, its share of the size and its sound. */
export function joinedPartOf(view: SingleOutputView, item: MediaItem, join: JoinState): JoinedPart {
  const share = joinedShare(view, item, totalSize(view, join)?.bytes);
  return { output: view.record, ...share };
}

export const COMBINED_SIZE_TEXTS = {
  scope: (images: number, format: string) => `${images} images → 1 ${format.toUpperCase()} file`,
  exact: "Encoded combined preview · exact file size",
  measured: "Final size is measured when you export.",
} as const;

/** What the size comparison shows of a combined output. */
export interface CombinedSize {
  items: MediaItem[];
  exact: boolean;
  scope: string;
  note: string;
}

/** The combined output against its images: the size the export will take, as the preview's panel shows it. */
export function combinedSize(view: SingleOutputView, join: JoinState): CombinedSize {
  const size = totalSize(view, join);
  const exact = size?.exact === true;
  const estimate = size && { low: size.bytes, high: size.bytes, method: view.record.estimate?.method ?? "" };
  return {
    items: [{ ...view.record, estimate }],
    exact,
    scope: COMBINED_SIZE_TEXTS.scope(view.items.length, view.format),
    note: exact ? COMBINED_SIZE_TEXTS.exact : COMBINED_SIZE_TEXTS.measured,
  };
}

/**
 * The record the preview comparison shows of a joined video: the whole timeline with the window
 * as its trim and the position, kept inside the window, as its cursor. The originals beside it
 * are the sections' reference clips (WebM beside a WebM output, else MP4), never a GIF source.
 */
export function joinedPreviewItem(view: SingleOutputView, position: number): MediaItem {
  const { start, end } = view.window;
  return {
    ...view.record,
    inputFormat: view.format === "webm" ? "WEBM" : "MP4",
    duration: view.total,
    cursor: Math.max(start, Math.min(position, end - 0.001)),
    settings: { ...view.record.settings, start, end, resizeMode: "original" },
  };
}

/** The section of a position: 1 s from the position clamped into the window, or to its end. */
export function sectionAt(window: { start: number; end: number }, position: number): { start: number; end: number } {
  const start = Math.max(window.start, Math.min(position, window.end - 1));
  return { start, end: Math.min(start + 1, window.end) };
}

export interface SectionFiles {
  original: Blob;
  output: Blob;
  start: number;
  end: number;
}

/** The output's section and the originals' same section. */
export async function renderJoinedSection(
  view: SingleOutputView | undefined,
  join: JoinState,
  engine: JoinEngine,
  position: number,
  signal: AbortSignal,
  canEncodeAvc: boolean,
): Promise<SectionFiles> {
  if (!view || !view.reference || view.frameError) throw new Error(view?.frameError ?? PREVIEW_TEXTS.noVideo);
  const section = sectionAt(view.window, position);
  const seconds = join.sequence.seconds;
  const output = await engine.joinMedia(
    view.items,
    view.format,
    undefined,
    signal,
    undefined,
    JOIN_MAX_SIDE,
    seconds,
    joinOptionsFor(view, section),
  );
  signal.throwIfAborted();
  const originalFormat = view.format === "webm" ? "webm" : canEncodeAvc ? "mp4" : "gif";
  const original = await engine.joinMedia(
    referenceItems(view.items),
    originalFormat,
    undefined,
    signal,
    undefined,
    JOIN_MAX_SIDE,
    seconds,
    { window: section, frame: automaticCanvas(view.reference, originalFormat === "gif", 960), reference: true },
  );
  return { original: original.blob, output: output.blob, ...section };
}

export interface AudioComparison {
  key: string;
  result: { blob: Blob; bytes: number };
  original: Blob;
}

/** The whole sound output and the originals as WAV; both within the memory ceiling with what is held. */
export async function prepareAudioComparison(
  view: SingleOutputView,
  join: JoinState,
  engine: JoinEngine,
  held: number,
  signal: AbortSignal,
  progress: (fraction: number) => void,
): Promise<AudioComparison> {
  const seconds = join.sequence.seconds;
  const options = joinOptionsFor(view, view.window);
  const output = await engine.joinMedia(
    view.items,
    view.format,
    (f) => progress(f * 0.5),
    signal,
    undefined,
    JOIN_MAX_SIDE,
    seconds,
    options,
  );
  const original = await engine.joinMedia(
    referenceItems(view.items),
    "wav",
    (f) => progress(0.5 + f * 0.5),
    signal,
    undefined,
    JOIN_MAX_SIDE,
    seconds,
    { window: view.window, reference: true },
  );
  signal.throwIfAborted();
  if (held + output.bytes + original.bytes > resultsCeiling) throw new Error(PREVIEW_TEXTS.tooLarge);
  return { key: view.key, result: output, original: original.blob };
}
