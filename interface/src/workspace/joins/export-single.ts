// Exporting the one joined or combined output: the producer runs under the workspace's busy
// flags and abort, the result replaces the last one and is saved under its planned name.
import type { MediaItem } from "../../model/media-item";
import type { ExportResult } from "../../model/records";
import { settleOnAbort } from "../../engine/cancel";
import { showSaveMessage, resultsCeiling } from "../export/export-run";
import { clearResult, type RevokeUrl } from "../item";
import { errorText } from "../messages";
import { isBusy, type WorkspaceState } from "../state";
import type { JoinState } from "./join-state";
import { JOIN_TEXTS as T } from "./messages";

export type Producer = (signal: AbortSignal, progress: (fraction: number) => void) => Promise<ExportResult>;

export interface SingleExportRoads {
  /** The saver of the record alone, with its planned name; none when no saver could be made. */
  prepareSaver(record: MediaItem): ((items: MediaItem[]) => Promise<string>) | undefined;
  objectUrl(blob: Blob): string;
  revoke?: RevokeUrl;
  logActivity?(place: "On device", detail: string): void;
  /** Stops a running audio comparison. */
  cancelComparison?(): void;
}

type State = WorkspaceState & { join: JoinState };

function heldBytes(state: WorkspaceState): number {
  return state.queue.reduce((sum, item) => sum + (item.result?.bytes ?? 0), 0);
}

/** Runs the producer for the record and saves what it makes. */
export async function exportSingleOutput(
  state: State,
  roads: SingleExportRoads,
  record: MediaItem,
  key: string,
  producer: Producer,
): Promise<void> {
  if (isBusy(state)) return;
  roads.cancelComparison?.();
  state.message = "";
  const copy: MediaItem = { ...record, status: "Exporting" };
  let saver: ReturnType<SingleExportRoads["prepareSaver"]>;
  try {
    saver = roads.prepareSaver(copy);
  } catch {
    saver = undefined;
  }
  const controller = new AbortController();
  state.currentAbort = () => controller.abort();
  state.exporting = true;
  state.cancelRequested = false;
  state.join.progress = 0;
  let produced = false;
  try {
    const output = await settleOnAbort(
      producer(controller.signal, (fraction) => {
        if (!controller.signal.aborted && Number.isFinite(fraction))
          state.join.progress = Math.min(1, Math.max(0, fraction));
      }),
      controller.signal,
    );
    controller.signal.throwIfAborted();
    if (!output.blob) throw new Error(T.memory);
    if (heldBytes(state) + output.bytes > resultsCeiling) throw new Error(T.memory);
    if (state.singleOutput) clearResult(state.singleOutput, roads.revoke);
    copy.result = { blob: output.blob, bytes: output.bytes, url: roads.objectUrl(output.blob) };
    copy.status = "Complete";
    copy.progress = 1;
    state.singleOutput = copy;
    state.join.lastExport = { key, bytes: output.bytes };
    produced = true;
    state.saving = true;
    if (!saver) throw new Error(T.saveUnavailable);
    showSaveMessage(state, roads, await saver([copy]), T.complete);
  } catch (error) {
    state.message = state.cancelRequested
      ? T.cancelled
      : `${T.failedPrefix}${errorText(error)}${produced ? T.retained : ""}`;
  } finally {
    state.exporting = false;
    state.saving = false;
    state.currentAbort = null;
  }
}

/** "Save completed exports…" for the exported single output. */
export async function saveSingleOutput(state: State, roads: SingleExportRoads): Promise<void> {
  const output = state.singleOutput;
  if (!output?.result) return;
  try {
    const saver = roads.prepareSaver(output);
    if (!saver) throw new Error(T.saveUnavailable);
    showSaveMessage(state, roads, await saver([output]), "");
  } catch (error) {
    state.message = `${T.saveFailed}${errorText(error)}`;
  }
}
