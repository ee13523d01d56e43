// Moving an item within the queue, refused while the workspace is busy.

import type { MediaItem } from "../../model/media-item";
import { isBusy, type WorkspaceState } from "../state";

/** Moves the item `delta` places; a move past either end is refused. Answers whether it moved. */
export function moveInQueue(state: WorkspaceState, item: Pick<MediaItem, "id">, delta: number): boolean {
  const from = state.queue.findIndex((queued) => queued.id === item.id);
  const target = state.queue[from + delta];
  return from >= 0 && target !== undefined && moveQueueItem(state, item.id, target.id);
}

/** Puts the dragged item at the target's index; both must be queued and differ. Answers whether it moved. */
export function moveQueueItem(state: WorkspaceState, draggedId: string, targetId: string): boolean {
  if (isBusy(state) || draggedId === targetId) return false;
  const from = state.queue.findIndex((queued) => queued.id === draggedId);
  const to = state.queue.findIndex((queued) => queued.id === targetId);
  if (from < 0 || to < 0) return false;
  const [moved] = state.queue.splice(from, 1);
  state.queue.splice(to, 0, moved!);
  return true;
}
