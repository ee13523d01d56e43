// Which items take part, and the "Your files" dialog that chooses them.

import { isBatchMode, isBusy, type WorkspaceState } from "../state";

/**
 * Adds the item to the selection or takes it out. The batch view is on when `force` is set or
 * more than one item is then selected; editing stops.
 */
export function toggleSelection(state: WorkspaceState, id: string, force = false): void {
  state.selection = state.selection.includes(id)
    ? state.selection.filter((selected) => selected !== id)
    : [...state.selection, id];
  state.batchView = force || state.selection.length > 1;
  state.editing = null;
}

/** The dialog's "Select all" / "Select none" button. */
export function selectAllOrNone(state: WorkspaceState): void {
  const all = state.queue.length > 0 && state.queue.every((item) => state.selection.includes(item.id));
  state.selection = all ? [] : state.queue.map((item) => item.id);
  state.editing = null;
  if (state.selection.length > 1) state.batchView = true;
}

/** "Select none" when every queued item is selected, else "Select all". */
export function selectAllLabel(state: Pick<WorkspaceState, "queue" | "selection">): string {
  const all = state.queue.length > 0 && state.queue.every((item) => state.selection.includes(item.id));
  return `Select ${all ? "none" : "all"}`;
}

/** Opens the "Your files" dialog; managing when opened from the batch editor. Not while busy. */
export function openFilesDialog(state: WorkspaceState): void {
  if (isBusy(state)) return;
  state.filesDialog = { open: true, managing: isBatchMode(state) };
}

/** "Done · <n> selected": closes the dialog; the batch view opens when managing or for several. */
export function finishFilesDialog(state: WorkspaceState): void {
  if (state.filesDialog.managing || state.selection.length > 1) state.batchView = true;
  state.editing = null;
  state.filesDialog = { open: false, managing: false };
}

/** Escape and "Close files" only close it. */
export function closeFilesDialog(state: WorkspaceState): void {
  state.filesDialog = { open: false, managing: false };
}
