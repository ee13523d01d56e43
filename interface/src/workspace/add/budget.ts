// The source budget of one workspace: 100 MiB of source bytes, counting the items that wait in
// the deletion undo list.

import type { MediaItem } from "../../model/media-item";
import { WORKSPACE_MSG } from "../messages";
import type { WorkspaceState } from "../state";

/** Source bytes one workspace may hold: 100 × 1,024 × 1,024. */
export const workspaceLimit = 104_857_600;

function sourceSize(item: MediaItem): number {
  if (item.file) return item.file.size;
  return item.sourceBytes ?? 0;
}

/** Source bytes held by the queue and by the pending deletions. */
export function workspaceUsage(state: Pick<WorkspaceState, "queue" | "deletions">): number {
  let total = 0;
  for (const item of state.queue) total += sourceSize(item);
  for (const entry of state.deletions) total += sourceSize(entry.item);
  return total;
}

/** Room left for new source bytes (never below 0). */
export function remainingBudget(state: Pick<WorkspaceState, "queue" | "deletions">): number {
  return Math.max(0, workspaceLimit - workspaceUsage(state));
}

/** Fails with the budget sentence when `size` more bytes would pass the limit. */
export function checkBudget(state: Pick<WorkspaceState, "queue" | "deletions">, size: number): void {
  if (workspaceUsage(state) + size <= workspaceLimit) return;
  throw new Error(state.deletions.length > 0 ? WORKSPACE_MSG.budgetWithUndo : WORKSPACE_MSG.budget);
}
