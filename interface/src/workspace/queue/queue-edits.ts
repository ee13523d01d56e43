// Removing an item from the queue and moving one within it, refused while the workspace is busy.

import type { MediaItem } from "../../model/media-item";
import { newNaming } from "../save/naming";
import { backToBatch } from "../screen-actions";
import { isBusy, type WorkspaceState } from "../state";

/**
 * Takes the item out of the queue and the selection and answers it, for the caller to release;
 * undefined when nothing was removed. Removing the edited item, or the last one, goes back to
 * the batch; an empty queue starts its naming afresh.
 */
export function removeFromQueue(state: WorkspaceState, item: Pick<MediaItem, "id">): MediaItem | undefined {
  if (isBusy(state)) return undefined;
  const index = state.queue.findIndex((queued) => queued.id === item.id);
  if (index < 0) return undefined;
  const [removed] = state.queue.splice(index, 1);
  state.selection = state.selection.filter((id) => id !== item.id);
  if (state.editing === item.id || state.queue.length === 0) backToBatch(state);
  if (state.queue.length === 0) state.naming = newNaming();
  return removed;
}

/** Moves the item `delta` places; a move past either end is refused. Answers whether it moved. */
export function moveInQueue(state: WorkspaceState, item: Pick<MediaItem, "id">, delta: number): boolean {
  if (isBusy(state)) return false;
  const from = state.queue.findIndex((queued) => queued.id === item.id);
  const to = from + delta;
  if (from < 0 || to < 0 || to >= state.queue.length) return false;
  const [moved] = state.queue.splice(from, 1);
  state.queue.splice(to, 0, moved!);
  return true;
}
