// The workspace state kept reactive for the screen. The routines of this folder write into it
// like into the plain record of state.ts; the screen reads it through runes.
import { untrack } from "svelte";
import { estimateWatchOf, type EstimateScheduler } from "./export/estimates";
import { initialWorkspaceState, type WorkspaceState } from "./state";

export function createWorkspaceState(): WorkspaceState {
  const state = $state(initialWorkspaceState());
  return state;
}

/**
 * Feeds the estimate scheduler on every change of the selected items, their settings, preview
 * positions and holds, and of the busy and batch state. `context` is read inside the effect, so
 * reactive values it reads (whether the batch leaves as one output, the default image
 * duration) count as changes too. Answers the function that stops watching.
 */
export function trackEstimates(
  state: WorkspaceState,
  scheduler: EstimateScheduler,
  context: () => { leavesAsOne: boolean; holdKey?: unknown } = () => ({ leavesAsOne: false }),
): () => void {
  const stop = $effect.root(() => {
    $effect(() => {
      const { leavesAsOne, holdKey } = context();
      const watch = estimateWatchOf(state, leavesAsOne);
      void holdKey;
      for (const item of watch.items) {
        $state.snapshot(item.settings);
        void item.cursor;
        void item.sequenceSeconds;
      }
      untrack(() => scheduler.update(watch));
    });
    return () => scheduler.stop();
  });
  return stop;
}
