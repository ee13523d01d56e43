// The background of one item's output as the background fields show it.
import { defaultOutputBackground } from "../../model/defaults";
import { isImageFormat, type OutputFormat } from "../../model/formats";
import type { MediaItem, OutputBackground } from "../../model/media-item";

/** Transparency is offered for image outputs other than JPEG, and for GIF. */
export function transparencyAllowed(format: OutputFormat): boolean {
  return (isImageFormat(format) && format !== "jpg") || format === "gif";
}

/** The stored background, else white (transparent where allowed) for images and black for others. */
export function backgroundShown(item: Pick<MediaItem, "kind" | "settings">): OutputBackground {
  return item.settings.outputBackground ?? defaultOutputBackground(item.kind, item.settings.format);
}
