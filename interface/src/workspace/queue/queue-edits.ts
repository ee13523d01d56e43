// Moving an item within the queue, refused while the workspace is busy.

import type { MediaItem } from "../../model/media-item";
import { isBusy, type WorkspaceState } from "../state";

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
