// Size estimates of the batch, kept up to date in the background: 700 ms after the last change
// of the selected items or their settings, each item first gets the calculated estimate and,
// when it has a picture and only a target-bitrate figure, the measured estimate of a preview.
// A newer change cancels the waiting pass and aborts the one that runs.

import type { PreviewResult, SizeEstimate } from "../../model/records";
import { copyPlain } from "./export-run";
import type { ItemSettings, MediaItem } from "../../model/media-item";
import { isBatchMode, isBusy, selectedItems, type WorkspaceState } from "../state";

export const ESTIMATE_QUIET_MS = 700;

export interface Timers {
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export interface EstimateRoads {
  estimateOutputSize(item: MediaItem, settings: ItemSettings): SizeEstimate | undefined | null;
  renderPreview(item: MediaItem, settings: ItemSettings, position: number, signal: AbortSignal): Promise<PreviewResult>;
  /** The hold of a still image that becomes video (undefined for other items). */
  holdOf(item: MediaItem): number | undefined;
  timers?: Timers;
  quietMs?: number;
}

/** What the scheduler watches, as the workspace is now. */
export interface EstimateWatch {
  /** False while busy, outside batch mode, or while the batch leaves as one output. */
  active: boolean;
  /** The selected items in queue order. */
  items: readonly MediaItem[];
}

/**
 * What the scheduler watches in a workspace: the selected items, and whether estimates run at
 * all (not while busy, only in batch mode, not while the batch leaves as one output).
 */
export function estimateWatchOf(state: WorkspaceState, leavesAsOne: boolean): EstimateWatch {
  return { active: !isBusy(state) && isBatchMode(state) && !leavesAsOne, items: selectedItems(state) };
}

interface Snapshot {
  item: MediaItem;
  settings: ItemSettings;
  position: number;
  hold: number | undefined;
}

/** Deep equality of plain settings data; files and other objects compare by identity. */
export function samePlain(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (Array.isArray(a) && Array.isArray(b)) {
    return a.length === b.length && a.every((value, index) => samePlain(value, b[index]));
  }
  const plain = (value: unknown): value is Record<string, unknown> =>
    value !== null &&
    typeof value === "object" &&
    (Object.getPrototypeOf(value) === Object.prototype || Object.getPrototypeOf(value) === null);
  if (plain(a) && plain(b)) {
    const keys = Object.keys(a).filter((key) => a[key] !== undefined);
    const other = Object.keys(b).filter((key) => b[key] !== undefined);
    return keys.length === other.length && keys.every((key) => samePlain(a[key], b[key]));
  }
  return Number.isNaN(a) && Number.isNaN(b);
}

const TARGET_BITRATE = "Target bitrate";

export interface EstimateScheduler {
  /** Call on every change of the selected items, their settings, positions or holds. */
  update(watch: EstimateWatch): void;
  /** Stops the waiting timer and aborts the running pass. */
  stop(): void;
}

/** The page's own timers. */
export const pageTimers: Timers = {
  setTimeout: (callback, ms) => globalThis.setTimeout(callback, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export function createEstimateScheduler(roads: EstimateRoads): EstimateScheduler {
  const timers: Timers = roads.timers ?? pageTimers;
  const quiet = roads.quietMs ?? ESTIMATE_QUIET_MS;
  let timer: unknown;
  let controller: AbortController | undefined;

  function stop(): void {
    if (timer !== undefined) timers.clearTimeout(timer);
    timer = undefined;
    controller?.abort();
    controller = undefined;
  }

  async function pass(snapshots: Snapshot[], signal: AbortSignal): Promise<void> {
    for (const snap of snapshots) {
      if (signal.aborted) return;
      const { item } = snap;
      try {
        const calculated = roads.estimateOutputSize(item, snap.settings);
        if (calculated && !item.estimate) item.estimate = calculated;
      } catch {
        // No calculated figure for this item.
      }
      const current = item.estimate;
      if (!(item.width > 0) || (current && !current.method.startsWith(TARGET_BITRATE))) continue;
      try {
        const preview = await roads.renderPreview(item, snap.settings, snap.position, signal);
        if (signal.aborted) return;
        if (preview.estimate && samePlain(item.settings, snap.settings) && roads.holdOf(item) === snap.hold) {
          item.estimate = preview.estimate;
        }
      } catch {
        // A failed preview leaves the estimate as it is.
      }
    }
  }

  function update(watch: EstimateWatch): void {
    stop();
    if (!watch.active || watch.items.length === 0) return;
    const snapshots: Snapshot[] = watch.items.map((item) => ({
      item,
      settings: copyPlain(item.settings),
      position: Number.isFinite(item.cursor) ? item.cursor : item.settings.start,
      hold: roads.holdOf(item),
    }));
    const mine = new AbortController();
    controller = mine;
    timer = timers.setTimeout(() => {
      timer = undefined;
      void pass(snapshots, mine.signal);
    }, quiet);
  }

  return { update, stop };
}
