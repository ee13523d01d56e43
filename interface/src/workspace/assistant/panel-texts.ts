// What the assistant panel's request box and boxes say, from the panel's scope and state.
import type { MediaItem } from "../../model/media-item.ts";
import type { Problem } from "./seams.ts";

export const PANEL_TEXTS = {
  title: "Ask Vantrel AI",
  editRequest: "Edit request",
  cancelEdit: "Cancel edit",
  deleteRequest: "Delete request",
  runRequest: "Run request",
  runRequestKey: "Run request (Enter)",
  keysCoarse: "Press Return for a new line. Tap the arrow to send.",
  keysFine: "Press Enter to send or Shift+Enter for a new line.",
  privacy: "Uploads require confirmation.",
  privacyEmpty: "Select an image or open a video to apply a request.",
  appliedLabel: "Applied settings",
  excluded: (count: number) => `${count} other media excluded`,
} as const;

/** The longest request, in UTF-16 code units. */
export const REQUEST_MAX_LENGTH = 1000;

export interface BoxScope {
  items: readonly MediaItem[];
  batch: boolean;
  editing: boolean;
  hasHistory: boolean;
  coarse: boolean;
}

export function boxName({ editing, hasHistory }: BoxScope): string {
  if (editing) return "Edit Ask Vantrel request";
  return hasHistory ? "Ask AI update" : "What should the output do?";
}

export function boxPlaceholder({ items, batch, hasHistory }: BoxScope): string {
  if (batch) return "Try “optimize these images for under 250 KB each”";
  const [item] = items;
  if (items.length === 1 && item.kind === "video") {
    if (item.settings.format === "gif" && hasHistory)
      return "Try “crop to square”, “zoom in”, or “set background to blue”";
    return "Try “make this an animated GIF meme with the text:” and add a caption on each line";
  }
  return "Try “optimize this image for under 250 KB”";
}

export const enterKeyHint = ({ coarse }: Pick<BoxScope, "coarse">) => (coarse ? "enter" : "send");
export const sendTitle = ({ coarse }: Pick<BoxScope, "coarse">) =>
  coarse ? PANEL_TEXTS.runRequest : PANEL_TEXTS.runRequestKey;
export const keysText = ({ coarse }: Pick<BoxScope, "coarse">) =>
  coarse ? PANEL_TEXTS.keysCoarse : PANEL_TEXTS.keysFine;
export const privacyText = ({ items }: Pick<BoxScope, "items">) =>
  items.length > 0 ? PANEL_TEXTS.privacy : PANEL_TEXTS.privacyEmpty;

export const problemsHeading = (problems: readonly Problem[]) =>
  problems.length === 1 ? "One image needs attention" : `${problems.length} images need attention`;

/** The panel's items' ids, sorted and joined: the scope a run started in. */
export const scopeKeyOf = (items: readonly MediaItem[]) =>
  items
    .map((item) => item.id)
    .sort()
    .join(",");
