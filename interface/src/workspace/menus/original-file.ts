// The menus' two actions on an item's original file: hand it to the web view as a download,
// and show it in the desktop's file manager through the shell.

import type { MediaItem } from "../../model/media-item";
import type { ActivityPlace } from "../log/activity-log";
import { errorSentence } from "../messages";
import type { Invoke } from "../save/save";
import type { WorkspaceState } from "../state";
import { MENU_TEXTS as T } from "./menu-texts";

/** Downloads the original under its own name and logs the start. */
export function downloadOriginal(
  item: MediaItem,
  download: (blob: Blob, name: string) => void,
  logActivity: (place: ActivityPlace, detail: string) => void,
): void {
  if (!item.file) return;
  download(item.file, item.name);
  logActivity("On device", T.downloadStarted(item.name));
}

/** Asks the shell to reveal the item's source file; a refusal's sentence goes to the message line. */
export async function revealOriginal(state: Pick<WorkspaceState, "message">, item: MediaItem, invoke: Invoke) {
  if (!item.sourceToken) return;
  try {
    await invoke("reveal_source_file", { token: item.sourceToken });
  } catch (error) {
    state.message = errorSentence(error);
  }
}
