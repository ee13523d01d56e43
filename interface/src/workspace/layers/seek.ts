// Where the preview goes when a layer's start or end moves: inside the item's kept range.
import { isImageFormat } from "../../model/formats";
import type { MediaItem } from "../../model/media-item";
import type { SettingsPatch } from "../settings-patch";

/** The last 20 ms of the kept range are not shown as a preview position. */
const END_MARGIN = 0.02;

/**
 * The preview position for a layer time, and for image outputs the patch that makes the frame
 * taken follow the preview again.
 */
export function layerSeek(
  item: Pick<MediaItem, "duration" | "settings">,
  time: number,
): { cursor: number; patch?: SettingsPatch } {
  const { start, format, framePosition } = item.settings;
  const end = item.settings.end ?? item.duration;
  const cursor = Math.max(start, Math.min(end - END_MARGIN, time));
  const follows = !isImageFormat(format) || framePosition === undefined || framePosition === "preview";
  return follows ? { cursor } : { cursor, patch: { framePosition: "preview" } };
}
