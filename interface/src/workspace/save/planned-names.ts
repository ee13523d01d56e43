// The output names the screen shows and edits: every queued item's planned name, the list it
// is planned in, and the file-name dialog's save into the workspace's naming.

import type { MediaItem } from "../item";
import { settingsTargets } from "../screen-model";
import { isBatchMode, type WorkspaceState } from "../state";
import { planExportNames, planningGroup, type Naming } from "./naming";

/** The file-name dialog edits this file's own name, or the batch pattern. */
export type FilenameMode = "file" | "pattern";

/** The list an item's name is planned in (the save panel's items are the settings targets). */
export function namingGroupOf(state: WorkspaceState, item: MediaItem): readonly MediaItem[] {
  const batch = isBatchMode(state) ? { queue: state.queue, selected: new Set(state.selection) } : undefined;
  return planningGroup(item, settingsTargets(state), batch);
}

/** Each queued item's planned output name by id: the save panel's items first, as one list. */
export function plannedFilenames(state: WorkspaceState): Map<string, string> {
  const names = new Map<string, string>();
  for (const entry of planExportNames(settingsTargets(state), state.naming)) names.set(entry.item.id, entry.name);
  for (const item of state.queue) {
    if (names.has(item.id)) continue;
    const own = planExportNames(namingGroupOf(state, item), state.naming).find((entry) => entry.item.id === item.id);
    if (own) names.set(item.id, own.name);
  }
  return names;
}

/**
 * Saves the dialog's text: the batch pattern, or the item's own name; an empty own name goes
 * back to the pattern.
 */
export function saveFilename(naming: Naming, itemId: string, mode: FilenameMode, text: string): void {
  if (mode === "pattern") naming.template = text;
  else if (text !== "") naming.overrides[itemId] = text;
  else delete naming.overrides[itemId];
}
