// How an item gives back what it holds when it leaves the workspace, and the clock text of the
// queue. The item records themselves are in model/item.ts.

import type { MediaItem } from "../model/media-item";
import type { InvokeCommand } from "../shell/bridge";

export type { InvokeCommand };
export type RevokeUrl = (url: string) => void;

const revokeObjectUrl: RevokeUrl = (url) => URL.revokeObjectURL(url);

/** Drops an item's result (revoking its object URL first). */
export function clearResult(item: MediaItem, revoke: RevokeUrl = revokeObjectUrl): void {
  if (item.result) revoke(item.result.url);
  delete item.result;
}

/** Ends the GIF players of a file; the GIF module is loaded only when a GIF item goes. */
export type ReleaseGif = (file: Blob) => Promise<void>;

const releaseGifPlayers: ReleaseGif = async (file) => (await import("../engine/gif/open")).releaseGif(file);

/**
 * Frees what an item holds when it leaves the workspace for good: gives its source token back
 * to the shell (a failure is ignored), revokes its preview object URL and its result's URL, and
 * ends the GIF players of its file, which every road and panel shares until now.
 */
export async function releaseItem(
  item: MediaItem,
  invokeCommand: InvokeCommand,
  revoke: RevokeUrl = revokeObjectUrl,
  releaseGif: ReleaseGif = releaseGifPlayers,
): Promise<void> {
  if (item.preview?.startsWith("blob:")) revoke(item.preview);
  if (item.result) revoke(item.result.url);
  if (item.sourceToken !== undefined) {
    try {
      await invokeCommand("release_source_file", { token: item.sourceToken });
    } catch {
      // The token is gone either way; nothing for the user to do.
    }
  }
  if (item.inputFormat === "GIF") await releaseGif(item.file);
}

/** Seconds as "m:ss.s" (5 → "0:05.0", 75.3 → "1:15.3", 59.96 → "1:00.0"). */
export function formatClock(seconds: number): string {
  const tenths = Number.isFinite(seconds) && seconds > 0 ? Math.round(seconds * 10) : 0;
  const minutes = Math.floor(tenths / 600);
  const rest = (tenths - minutes * 600) / 10;
  return `${minutes}:${rest.toFixed(1).padStart(4, "0")}`;
}
