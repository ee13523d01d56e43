// Deleting items. In batch mode a deletion is staged: the item leaves the queue but keeps its
// token (and its share of the source budget) for 10 seconds, during which it can be put back.
// In the file editor an item is deleted at once.

import type { MediaItem } from "../../model/media-item";
import { clearActivityLog } from "../log/activity-log";
import { newNaming } from "../save/naming";
import { backToBatch } from "../screen-actions";
import { isBatchMode, isBusy, type DeletedEntry, type WorkspaceState } from "../state";

export const UNDO_WINDOW_MS = 10_000;

export interface DeletionSeams {
  /** Frees an item that leaves the workspace for good. */
  release(item: MediaItem): Promise<void> | void;
  /** Monotonic milliseconds. */
  now?: () => number;
  /** A single output (joined or combined) leaves with the last item. */
  releaseSingleOutput?: () => void;
}

const now = (seams: DeletionSeams) => (seams.now ?? (() => performance.now()))();

const sameEntry = (a: DeletedEntry | null | undefined, b: DeletedEntry | null | undefined) =>
  !!a && !!b && a.item.id === b.item.id && a.deadline === b.deadline;

function forgetItem(state: WorkspaceState, id: string): void {
  delete state.naming.overrides[id];
  delete state.assistantPrompts.byItem[id];
}

/**
 * Deletes an item: staged with an undo window in batch mode, at once otherwise. Answers what
 * happened; nothing happens while busy or for an unknown id.
 */
export function deleteItem(state: WorkspaceState, id: string, seams: DeletionSeams): "staged" | "deleted" | undefined {
  if (isBusy(state)) return undefined;
  const index = state.queue.findIndex((item) => item.id === id);
  if (index < 0) return undefined;
  const item = state.queue[index]!;
  const wasEdited = state.editing === id;

  if (isBatchMode(state)) {
    const entry: DeletedEntry = {
      item,
      index,
      previousId: state.queue[index - 1]?.id,
      nextId: state.queue[index + 1]?.id,
      enabled: state.selection.includes(id),
      deadline: now(seams) + UNDO_WINDOW_MS,
    };
    state.deletions.push(entry);
    // The stored record (a reactive copy in the screen) is the one the timer finishes.
    const stored = state.deletions.at(-1)!;
    stored.timeout = setTimeout(() => finishDeletion(state, stored, seams), UNDO_WINDOW_MS);
    state.selection = state.selection.filter((selected) => selected !== id);
    state.queue.splice(index, 1);
    // Its history could otherwise replay a request onto the staged item.
    state.batchPanel += 1;
    return "staged";
  }

  void seams.release(item);
  state.queue.splice(index, 1);
  state.selection = state.selection.filter((selected) => selected !== id);
  forgetItem(state, id);
  // The item's own panel goes with the file editor; the batch's starts afresh too.
  state.batchPanel += 1;
  if (state.queue.length === 0) queueEmptied(state, seams);
  else if (wasEdited) backToBatch(state);
  return "deleted";
}

/**
 * The last item has left for good: the log, the names, the single output, the batch's request
 * and the message line start afresh, and the screen goes back to its start.
 */
function queueEmptied(state: WorkspaceState, seams: DeletionSeams): void {
  clearActivityLog(state.activity);
  Object.assign(state.naming, newNaming());
  backToBatch(state);
  seams.releaseSingleOutput?.();
  state.message = "";
  state.editorTab = "trim";
  state.assistantPrompts.batch = { text: "", ids: [] };
}

/** Ends a staged deletion for good: the item is released and forgotten. */
export function finishDeletion(state: WorkspaceState, entry: DeletedEntry, seams: DeletionSeams): void {
  clearTimeout(entry.timeout as ReturnType<typeof setTimeout>);
  if (sameEntry(state.dismissed, entry)) state.dismissed = null;
  const at = state.deletions.findIndex((pending) => sameEntry(pending, entry));
  if (at >= 0) state.deletions.splice(at, 1);
  forgetItem(state, entry.item.id);
  void seams.release(entry.item);
  // A batch emptied by staged deletions is left for good once the last of them ends.
  if (state.queue.length === 0 && state.deletions.length === 0) queueEmptied(state, seams);
}

/** Ends every staged deletion at once (the workspace closes). */
export function finishAllDeletions(state: WorkspaceState, seams: DeletionSeams): void {
  for (const entry of [...state.deletions]) finishDeletion(state, entry, seams);
}

/**
 * Puts the newest staged deletion back: before its old next neighbour, else after its old
 * previous one, else at its old index (or the end). Answers the restored item.
 */
export function undoDeletion(state: WorkspaceState): MediaItem | undefined {
  const entry = state.deletions.at(-1);
  if (!entry || isBusy(state)) return undefined;
  clearTimeout(entry.timeout as ReturnType<typeof setTimeout>);
  if (sameEntry(state.dismissed, entry)) state.dismissed = null;
  state.deletions.pop();
  const indexOf = (id: string | undefined) => (id === undefined ? -1 : state.queue.findIndex((item) => item.id === id));
  const next = indexOf(entry.nextId);
  const previous = indexOf(entry.previousId);
  const at = next >= 0 ? next : previous >= 0 ? previous + 1 : Math.min(entry.index, state.queue.length);
  state.queue.splice(at, 0, entry.item);
  if (entry.enabled) state.selection = [...state.selection, entry.item.id];
  return entry.item;
}

/** The entry the toast shows: the newest, unless the user closed its toast. */
export function toastEntry(state: Pick<WorkspaceState, "deletions" | "dismissed">): DeletedEntry | undefined {
  const latest = state.deletions.at(-1);
  return latest && !sameEntry(latest, state.dismissed) ? latest : undefined;
}
