// The export run: every item of the run marked Queued, then exported one after another through
// the engine's `exportItem` under a shared 150 MiB ceiling for results held in memory, the
// summary "<k> of <n> exports complete.", and the automatic save through the saver that the
// export destination prepared when the run began.

import { isImageFormat } from "../../model/formats";
import type { ItemLayer, ItemSettings, MediaItem } from "../../model/media-item";
import type { ExportResult } from "../../model/records";
import { settleOnAbort } from "../../engine/cancel";
import type { ActivityPlace } from "../log/activity-log";
import { clearResult, type RevokeUrl } from "../item";
import {
  errorText,
  exportCombinedLabel,
  exportCountLabel,
  exportJoinedLabel,
  exportSummary,
  saveFailed,
  WORKSPACE_MSG,
} from "../messages";
import { settingsTargets } from "../screen-model";
import { editedItem, isBatchMode, isBusy, selectedItems, type WorkspaceState } from "../state";

/** Results held in memory at once: 150 × 1,024 × 1,024 bytes. */
export const resultsCeiling = 157_286_400;

/** Saves the finished items of a run and answers the message to show. */
export type Saver = (items: MediaItem[]) => Promise<string>;

export type ExportItemRoad = (
  item: MediaItem,
  settings: ItemSettings,
  onProgress: (fraction: number) => void,
  signal: AbortSignal,
) => Promise<ExportResult>;

export interface ExportRoads {
  exportItem: ExportItemRoad;
  /**
   * Prepares the run's saver before the first file (the export destination with its conflict
   * policy and the names planned as they are now). `single` is true for a run of one given
   * item, whose names are planned with the group it belongs to. Answers nothing when no saver
   * could be prepared.
   */
  prepareSaver(run: MediaItem[], single: boolean): Saver | undefined | Promise<Saver | undefined>;
  /**
   * The job of one item: a copy of its settings, and for a still image that becomes video a
   * copy of the item with its hold; in batch mode the shared layers joined in. Defaults to the
   * item itself and a copy of its settings.
   */
  prepareJob?(item: MediaItem, settings: ItemSettings): { item: MediaItem; settings: ItemSettings };
  /** Asks the preview panel to commit its position (the still taken is the frame on screen). */
  commitPreviewPosition?(): void | Promise<void>;
  /** Writes one entry to the processing log. */
  logActivity?(place: ActivityPlace, detail: string): void;
  objectUrl(blob: Blob): string;
  revoke?: RevokeUrl;
}

/** A copy of plain data (objects, arrays); files, blobs and other objects are kept as they are. */
export function copyPlain<T>(value: T): T {
  if (Array.isArray(value)) return value.map(copyPlain) as T;
  if (value !== null && typeof value === "object") {
    const proto = Object.getPrototypeOf(value);
    if (proto === Object.prototype || proto === null) {
      const out: Record<string, unknown> = {};
      for (const [key, field] of Object.entries(value)) out[key] = copyPlain(field);
      return out as T;
    }
  }
  return value;
}

function resultBytes(item: MediaItem | null | undefined): number {
  return item?.result?.bytes ?? 0;
}

/** Shows a save's message after `prefix`; a started download goes to the processing log. */
export function showSaveMessage(
  state: WorkspaceState,
  roads: Pick<ExportRoads, "logActivity">,
  text: string,
  prefix: string,
): void {
  if (text.startsWith(WORKSPACE_MSG.downloadStarted)) {
    roads.logActivity?.("On device", text);
    state.message = prefix;
    return;
  }
  state.message = prefix ? `${prefix} ${text}` : text;
}

function needsCommittedPosition(item: MediaItem | undefined): boolean {
  if (!item || item.kind !== "video") return false;
  const { format, imageMode, framePosition } = item.settings;
  return (
    isImageFormat(format) && imageMode !== "sequence" && (framePosition === undefined || framePosition === "preview")
  );
}

/** An image item exported as MP4 or WebM: it lasts its hold as a video. */
export function becomesVideo(item: Pick<MediaItem, "kind">, settings: Pick<ItemSettings, "format">): boolean {
  return item.kind === "image" && (settings.format === "mp4" || settings.format === "webm");
}

export interface JobContext {
  /** The workspace's default image duration. */
  defaultImageSeconds(): number;
  /** The batch's shared layers when the run is an individual export in batch mode, else none. */
  sharedLayers(): readonly ItemLayer[];
  /** More than one item is selected: shared layers then span each file's whole selection. */
  manySelected(): boolean;
  /** The item's own layers followed by the shared layers that suit it, on its own timeline. */
  effectiveLayers(item: MediaItem, shared: readonly ItemLayer[], whole: boolean): ItemLayer[];
}

/**
 * The job of one item of the run: a copy of its settings; a still that becomes video is
 * handed over as a copy carrying its hold; shared layers of the batch are joined in.
 */
export function jobPreparer(context: JobContext): NonNullable<ExportRoads["prepareJob"]> {
  return (item, settings) => {
    const copy = copyPlain(settings);
    let target = item;
    if (becomesVideo(item, copy)) {
      target = { ...item, sequenceSeconds: item.sequenceSeconds ?? context.defaultImageSeconds() };
    }
    const shared = context.sharedLayers();
    if (shared.length > 0) copy.layers = context.effectiveLayers(target, shared, context.manySelected());
    return { item: target, settings: copy };
  };
}

/**
 * Runs an export of `items`, or of the edited item, or of the selected items (queue order).
 * Does nothing while the workspace is busy or when there is nothing to export.
 */
export async function exportItems(
  state: WorkspaceState,
  roads: ExportRoads,
  items?: readonly MediaItem[],
): Promise<void> {
  if (isBusy(state)) return;
  const edited = editedItem(state);
  if (needsCommittedPosition(edited)) await roads.commitPreviewPosition?.();
  // Work on the workspace's own records, so every change shows.
  const own = (item: MediaItem) => state.queue.find((queued) => queued.id === item.id) ?? item;
  const run = items ? items.map(own) : edited ? [edited] : selectedItems(state);
  if (run.length === 0) return;
  const single = items !== undefined && items.length === 1;

  state.exporting = true;
  try {
    let saver: Saver | undefined;
    try {
      saver = await roads.prepareSaver(run, single);
    } catch {
      saver = undefined;
    }
    state.cancelRequested = false;
    state.message = "";
    for (const item of run) {
      clearResult(item, roads.revoke);
      delete item.error;
      item.status = "Queued";
    }

    for (const item of run) {
      if (state.cancelRequested) {
        item.status = "Cancelled";
        continue;
      }
      item.status = "Exporting";
      item.progress = 0;
      const job = roads.prepareJob?.(item, item.settings) ?? { item, settings: copyPlain(item.settings) };
      const controller = new AbortController();
      state.currentAbort = () => controller.abort();
      let running = true;
      try {
        // A cancel ends the wait at once, even for a job that does not heed its signal.
        const output = await settleOnAbort(
          roads.exportItem(
            job.item,
            job.settings,
            (fraction) => {
              if (running && Number.isFinite(fraction)) item.progress = Math.min(1, Math.max(0, fraction));
            },
            controller.signal,
          ),
          controller.signal,
        );
        running = false;
        if (!output.blob) throw new Error("No output produced.");
        const held =
          state.queue.reduce((sum, queued) => sum + resultBytes(queued), 0) + resultBytes(state.singleOutput);
        if (held + output.bytes > resultsCeiling) throw new Error(WORKSPACE_MSG.memoryCeiling);
        item.result = { blob: output.blob, bytes: output.bytes, url: roads.objectUrl(output.blob) };
        item.status = "Complete";
        item.progress = 1;
      } catch (error) {
        item.error = errorText(error);
        item.status = state.cancelRequested ? "Cancelled" : "Failed";
      } finally {
        running = false;
        state.currentAbort = null;
      }
    }

    const completed = run.filter((item) => item.status === "Complete" && item.result);
    const summary = exportSummary(completed.length, run.length);
    state.message = summary;
    if (state.cancelRequested) {
      state.message = summary + WORKSPACE_MSG.cancelledSuffix;
    } else if (completed.length > 0) {
      state.saving = true;
      try {
        if (!saver) throw new Error(WORKSPACE_MSG.saveUnavailable);
        showSaveMessage(state, roads, await saver(completed), summary);
      } catch (error) {
        state.message = saveFailed(summary, errorText(error));
      }
    }
  } finally {
    state.saving = false;
    state.exporting = false;
    state.currentAbort = null;
  }
}

/** "Cancel export": marks the run cancelled and aborts the job that runs now. */
export function cancelExport(state: WorkspaceState): void {
  state.cancelRequested = true;
  state.currentAbort?.();
}

/** Saves the finished outputs of `targets` again through the destination's save. */
export async function saveCompletedExports(
  state: WorkspaceState,
  roads: Pick<ExportRoads, "logActivity">,
  targets: readonly MediaItem[],
  save: Saver,
): Promise<void> {
  const finished = targets.filter((item) => item.result);
  try {
    showSaveMessage(state, roads, await save(finished), "");
  } catch (error) {
    state.message = errorText(error);
  }
}

/** How the batch leaves the workspace: one file per item, or one joined or combined output. */
export type SingleOutputKind = "joined" | "combined";

export interface ExportButtonView {
  /** A single output and its format, when the batch leaves as one file. */
  singleOutput?: { kind: SingleOutputKind; format: string };
  /** Items of the save panel. */
  count: number;
}

/** The Export button's label (also its accessible name and tooltip). */
export function exportButtonLabel(state: WorkspaceState, view: ExportButtonView): string {
  if (state.saving) return WORKSPACE_MSG.saving;
  if (state.exporting) return WORKSPACE_MSG.exporting;
  if (view.singleOutput?.kind === "joined") return exportJoinedLabel(view.singleOutput.format);
  if (view.singleOutput?.kind === "combined") return exportCombinedLabel(view.singleOutput.format);
  if (isBatchMode(state)) return exportCountLabel(view.count);
  return WORKSPACE_MSG.exportFile;
}

/** Whether "Cancel export" stands beside the Export button. */
export function showsCancelButton(state: WorkspaceState): boolean {
  return state.exporting && !state.saving;
}

/** The label and tooltip of the save-again button. */
export function saveAgainLabel(state: WorkspaceState, folderChosen: boolean): string {
  if (folderChosen) return WORKSPACE_MSG.saveToFolder;
  if (isBatchMode(state)) return WORKSPACE_MSG.downloadZip;
  return WORKSPACE_MSG.downloadOne;
}

/** The save-again button: shown once a target holds an output, disabled while an export runs. */
export function saveAgainButton(
  state: WorkspaceState,
  folderChosen: boolean,
): { label: string; disabled: boolean } | undefined {
  if (!settingsTargets(state).some((item) => item.result)) return undefined;
  return { label: saveAgainLabel(state, folderChosen), disabled: state.exporting };
}

export interface ExportAllowedView {
  /** The joined output is within its length limit and has a valid frame (true when not joining). */
  joinedValid: boolean;
  /** An edited image of the assistant is on screen for comparison. */
  assistantComparing: boolean;
  /** Items of the save panel. */
  count: number;
}

/** Whether the Export button is enabled. */
export function exportAllowed(state: WorkspaceState, view: ExportAllowedView): boolean {
  return !isBusy(state) && view.joinedValid && !view.assistantComparing && view.count > 0;
}
