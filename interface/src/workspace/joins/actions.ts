// What the user does to a joined or combined output: choosing to join, the Output type, the
// joined trim, the canvas, the background, the default image duration; and its export.
import { isValidImageDuration } from "../../model/image-duration";
import type { MediaItem, OutputBackground } from "../../model/media-item";
import type { ExportResult } from "../../model/records";
import type { joinMedia, JoinResize } from "../../engine/joins/index.ts";
import type { combineImages } from "../../engine/slideshow/index.ts";
import type { SettingsPatch } from "../settings-patch";
import { becomesVideo } from "../export/export-run";
import { clearResult, type RevokeUrl } from "../item";
import { isBusy, type WorkspaceState } from "../state";
import { exportSingleOutput, type SingleExportRoads } from "./export-single";
import type { JoinState } from "./join-state";
import { combinedPreviewKey, joinOptionsFor, JOIN_MAX_SIDE, type SingleOutputView } from "./single-output";

type State = WorkspaceState & { join: JoinState };

/** The engine's entries a single output needs; the screen loads them on first use. */
export interface JoinEngine {
  joinMedia: typeof joinMedia;
  combineImages: typeof combineImages;
}

/** "Individual files" (false) or "Join into one file" (true). */
export function chooseBatchExportMode(state: State, join: boolean, formats: readonly string[], common: string): void {
  state.join.chosen = join;
  state.join.individualImages = !join;
  const choice = state.join.formatChoice;
  if (join && !(choice && formats.includes(choice)) && formats.includes(common)) state.join.formatChoice = common;
}

/** A trim edit of the joined timeline; an end within 5 ms of the total follows the total. */
export function editJoinedTrim(state: State, edit: { start?: number; end?: number }, total: number): void {
  const trim = state.join.trim;
  if (edit.start !== undefined) trim.start = edit.start;
  if (edit.end !== undefined) {
    if (Math.abs(edit.end - total) <= 0.005) delete trim.end;
    else trim.end = edit.end;
  }
  const end = Math.max(0.01, Math.min(trim.end ?? total, total));
  const start = Math.min(Math.max(0, trim.start), end - 0.01);
  state.join.position = edit.end !== undefined && edit.start === undefined ? Math.max(start, end - 1) : start;
}

/** The patch a combined output's canvas choice lays over its images. */
export function combinedResizePatch(resize: JoinResize | undefined): SettingsPatch {
  if (!resize) return { resizeMode: "original", aspectLocked: false, aspectRatio: undefined };
  const resizeMode = resize.mode === "width" || resize.mode === "height" ? resize.mode : "both";
  const fit = resize.mode === "fill" ? "cover" : resize.mode === "stretch" ? "fill" : "contain";
  return {
    resizeMode,
    fit,
    width: resize.width,
    height: resize.height,
    aspectRatio: resize.aspectRatio,
    aspectLocked: false,
    preventUpscale: false,
  };
}

export function setJoinedResize(
  state: State,
  view: SingleOutputView,
  resize: JoinResize | undefined,
  patch: (patch: SettingsPatch) => void,
): void {
  if (view.kind === "combined") patch(combinedResizePatch(resize));
  else if (view.format === "gif") state.join.gifResize = resize;
  else state.join.videoResize = resize;
}

export function setJoinedBackground(state: State, view: SingleOutputView, background: OutputBackground): void {
  if (view.kind === "combined") {
    state.join.sequence.background = background.color;
    state.join.sequence.transparent = background.transparent;
  } else {
    state.join.background = { ...background };
  }
}

/** A new default image duration; stills that become video without a hold of their own start again. */
export function setDefaultImageSeconds(state: State, seconds: number, revoke?: RevokeUrl): void {
  if (!isValidImageDuration(seconds) || seconds === state.join.sequence.seconds) return;
  state.join.sequence.seconds = seconds;
  for (const item of state.queue) {
    if (item.sequenceSeconds !== undefined || !becomesVideo(item, item.settings)) continue;
    clearResult(item, revoke);
    delete item.estimate;
    delete item.error;
    item.status = "Ready";
  }
}

export interface SingleExportContext {
  engine: () => Promise<JoinEngine>;
  roads: SingleExportRoads;
  /** The prepared sound comparison's output when it was made for this key. */
  preparedOutput?(key: string): ExportResult | undefined;
}

/** The Export button of a single output. */
export async function exportSingle(state: State, view: SingleOutputView, context: SingleExportContext): Promise<void> {
  if (isBusy(state) || view.overLimit || view.frameError) return;
  const { items, key } = view;
  const options = joinOptionsFor(view, view.window);
  const seconds = state.join.sequence.seconds;
  const slideshow = view.slideshow;
  const previewKey = combinedPreviewKey(view);
  const producer = async (signal: AbortSignal, progress: (fraction: number) => void): Promise<ExportResult> => {
    const prepared = context.preparedOutput?.(key);
    if (prepared) return prepared;
    const engine = await context.engine();
    if (slideshow) {
      const preview = state.join.combinedPreview;
      if (preview && preview.key === previewKey) return { blob: preview.blob, bytes: preview.bytes };
      return engine.combineImages(items, view.slideOptions!, progress, signal);
    }
    const format = view.kind === "combined" ? view.slideOptions!.format : view.format;
    const itemSeconds = view.kind === "combined" ? view.slideOptions!.seconds : seconds;
    return engine.joinMedia(items, format, progress, signal, undefined, JOIN_MAX_SIDE, itemSeconds, options);
  };
  await exportSingleOutput(state, context.roads, view.record, key, producer);
}
