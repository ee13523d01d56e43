// What the workspace hands the assistant panel: its items for the current scope, the request
// text kept per file and for the batch, and the key under which a new panel is made.
import type { MediaItem } from "../../model/media-item.ts";

/** The targets the panel works on: images with their source, and on a single file also a video. */
export function assistantItems(targets: readonly MediaItem[], batchMode: boolean): MediaItem[] {
  return targets.filter((item) => item.file && (item.kind === "image" || (!batchMode && item.kind === "video")));
}

/** The unsent request texts: one per file, and the batch's with the ids it was typed for. */
export interface AssistantPrompts {
  byItem: Record<string, string>;
  batch: { text: string; ids: string[] };
}

export const newAssistantPrompts = (): AssistantPrompts => ({ byItem: {}, batch: { text: "", ids: [] } });

/** The edited file shows its own text, or the batch's when it was typed for it; the batch its own. */
export function promptFor(prompts: AssistantPrompts, editedId: string | undefined): string {
  if (editedId === undefined) return prompts.batch.text;
  const own = prompts.byItem[editedId];
  if (own !== undefined) return own;
  return prompts.batch.ids.includes(editedId) ? prompts.batch.text : "";
}

export function storePrompt(
  prompts: AssistantPrompts,
  editedId: string | undefined,
  items: readonly MediaItem[],
  text: string,
): void {
  if (editedId !== undefined) prompts.byItem[editedId] = text;
  else prompts.batch = { text, ids: items.map((item) => item.id) };
}

/** A workflow's request: the pending text of its one new file, or the batch's for several. */
export function setWorkflowPrompt(prompts: AssistantPrompts, text: string, ids: readonly string[]): void {
  if (ids.length === 1) prompts.byItem[ids[0]] = text;
  else prompts.batch = { text, ids: [...ids] };
}

/** A new panel for each scope: the batch (each of its panels counted), one edited file, or the selection. */
export const panelKey = (batchMode: boolean, editedId: string | undefined, batchPanel = 0) =>
  batchMode ? `batch-${batchPanel}` : (editedId ?? "selection");
