// What the workspace screen shows, worked out from the workspace's state: the screen state, the
// queue heading, the status line of a row, the compact list's detail line, the save panel's
// items and the planned output names. Pure, so it is tested without a page.

import type { MediaItem } from "../model/media-item";
import { formatClock } from "./item";
import { planExportNames, planningGroup } from "./save/naming";
import { screenTexts } from "./screen-texts";
import { editedItem, isBatchMode, selectedItems, type WorkspaceState } from "./state";

export type ScreenState = "welcome" | "none-selected" | "grid";

export function screenState(state: WorkspaceState): ScreenState {
  if (state.queue.length === 0 && !state.batchView) return "welcome";
  if (state.selection.length === 0 && state.editing === null && !state.batchView) return "none-selected";
  return "grid";
}

const kindWord: Record<string, string> = { video: "Video ", audio: "Audio ", image: "Image " };

/** "3 Video Files", "1 Image File", "2 Files". */
export function queueHeading(items: readonly Pick<MediaItem, "kind">[]): string {
  const kinds = new Set(items.map((item) => item.kind));
  const kind = items.length > 0 && kinds.size === 1 ? (kindWord[items[0]!.kind] ?? "") : "";
  return `${items.length} ${kind}${items.length === 1 ? "File" : "Files"}`;
}

export interface StatusLine {
  text: string;
  error: boolean;
}

/** The row's status line, or null when the row shows none. */
export function statusLine(
  item: Pick<MediaItem, "status" | "error" | "progress">,
  selected: boolean,
): StatusLine | null {
  if (!selected) return { text: screenTexts.notSelected, error: false };
  if (item.error) return { text: item.error, error: true };
  if (item.status === "Ready") return null;
  if (item.status === "Exporting") return { text: `Exporting ${Math.round(item.progress * 100)}%`, error: false };
  return { text: item.status, error: false };
}

/** The small line of the compact list: input format (else kind), duration, " · Disabled". */
export function compactDetail(item: Pick<MediaItem, "inputFormat" | "kind" | "duration">, selected: boolean): string {
  let text = item.inputFormat || item.kind;
  if (item.duration > 0 && Number.isFinite(item.duration)) text += ` · ${formatClock(item.duration)}`;
  if (!selected) text += screenTexts.disabledMark;
  return text;
}

/** The targets of the Export Settings panel: the edited item, else the selected items in queue order. */
export function settingsTargets(state: WorkspaceState): MediaItem[] {
  const edited = editedItem(state);
  return edited ? [edited] : selectedItems(state);
}

/** The header's back button: its accessible name. */
export function backButtonName(state: WorkspaceState): string {
  return state.editing !== null || state.batchView ? screenTexts.backToBatch : screenTexts.viewFiles;
}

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
