// The short facts line of a file: input format, size, dimensions and duration.

import type { MediaItem } from "../model/media-item";
import { formatClock } from "./item";

function sizeText(bytes: number): string {
  if (bytes >= 1_048_576) return `${(bytes / 1_048_576).toFixed(1)} MB`;
  if (bytes >= 1_024) return `${Math.round(bytes / 1_024)} KB`;
  return `${bytes} B`;
}

export function fileFacts(
  item: Pick<MediaItem, "inputFormat" | "kind" | "width" | "height" | "duration" | "file">,
): string {
  const parts = [item.inputFormat || item.kind];
  if (item.file) parts.push(sizeText(item.file.size));
  if (item.width > 0 && item.height > 0) parts.push(`${item.width} × ${item.height}`);
  if (item.duration > 0) parts.push(formatClock(item.duration));
  return parts.join(" · ");
}
