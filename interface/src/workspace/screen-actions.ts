// What the screen's own buttons do to the workspace state: back to the batch, open an item in
// the file editor. Each keeps the busy rule where the screen does.

import type { MediaItem } from "../model/media-item";
import { isBusy, type WorkspaceState } from "./state";

/** The header's back button: leaves the file editor; the batch view stays only with files queued. */
export function backToBatch(state: WorkspaceState): void {
  if (isBusy(state)) return;
  state.editing = null;
  state.batchView = state.queue.length > 0;
}

/** Opens one item in the file editor; not while an export runs. */
export function openFileEditor(state: WorkspaceState, item: Pick<MediaItem, "id">): void {
  if (state.exporting) return;
  state.editing = item.id;
}
