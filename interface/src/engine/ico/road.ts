// The road of icon files: one output frame per icon size, ascending, packed into one file.
import type { ItemSettings, MediaItem } from "../../model/media-item";
import type { ExportResult } from "../../model/records";
import { throwIfCancelled } from "../cancel";
import { outputFrameTime } from "../frame-time";
import { writeIco } from "./ico";
import { iconSizesOf } from "./sizes";

type Surface = HTMLCanvasElement | OffscreenCanvas;

/** The output frame of an item at a size (the still-image road's), and the file writer. */
export interface IconRoadDeps {
  render(item: MediaItem, settings: ItemSettings, time: number): Promise<Surface>;
  ico?: typeof writeIco;
}

export function createIconRoad(deps: IconRoadDeps) {
  const ico = deps.ico ?? writeIco;
  return async function exportIcon(
    item: MediaItem,
    settings: ItemSettings,
    _progress: (fraction: number) => void,
    signal?: AbortSignal,
  ): Promise<ExportResult> {
    const time = outputFrameTime(item, settings);
    const sizes = iconSizesOf(settings);
    const blob = await ico(sizes, (size) => deps.render(item, { ...settings, iconSizes: [size] }, time));
    throwIfCancelled(signal);
    return { blob, bytes: blob.size };
  };
}
