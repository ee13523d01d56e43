// Which module serves each road of the export dispatcher. A road that this build does not have
// yet fails with a sentence naming what is missing; wiring a road in is a change of its one line.
import type { ItemSettings, MediaItem } from "../model/media-item.ts";
import type { DispatchRoads, ExportRoad } from "./dispatch.ts";
import { roadUnavailable } from "./messages.ts";
import { exportConversion } from "./conversion/index.ts";
import { createGifRoad, defaultFrameEncoder, yieldToEvents } from "./gif/index.ts";
import { createLayeredRoad, prepareLayers, validateLayers } from "./layers/index.ts";
import { createIconRoad } from "./ico/index.ts";
import { encodeVisualClip } from "./joins/index.ts";
import { outputDimensions, videoBitrateFor } from "./estimates/index.ts";
import {
  composeOutputFrame,
  exportImage,
  framePixels,
  NATIVE_PHOTO_LIMITS,
  openFrameReader,
  openOutputFrames,
  outputFrameHooks,
  renderOutputFrame,
} from "./still/index.ts";

/** A road that is not part of this build yet. */
export function roadNotBuilt(what: string): ExportRoad {
  return async () => {
    throw new Error(roadUnavailable(what));
  };
}

/** A native still-image source whose PNG or JPEG output passes 4,096 px on a side or 16 MP. */
export function needsNativePhotoExport(item: MediaItem, settings: ItemSettings): boolean {
  if (item.sourceId === undefined || item.kind !== "image") return false;
  if (settings.format !== "png" && settings.format !== "jpg") return false;
  const { width, height } = outputDimensions(item, settings);
  const { maxSide, maxPixels } = NATIVE_PHOTO_LIMITS;
  return width > maxSide || height > maxSide || width * height > maxPixels;
}

/** A single output frame draws its layers from a set prepared for it alone. */
async function drawLayersOnce(
  canvas: HTMLCanvasElement,
  _item: unknown,
  settings: ItemSettings,
  time: number,
): Promise<void> {
  const layers = await prepareLayers(settings.layers ?? []);
  try {
    layers.draw(canvas, time);
  } finally {
    layers.close();
  }
}
outputFrameHooks.drawLayers = drawLayersOnce;

// The MP3 part (the road, its worker client and the codec behind it) loads on the first MP3 export.
const exportMp3: ExportRoad = async (item, settings, progress, signal) => {
  const { createMp3Road } = await import("./mp3/index.ts");
  return createMp3Road({ exportLayered: defaultRoads.exportLayered })(item, settings, progress, signal);
};

export const gifRoad = createGifRoad({
  outputDimensions,
  openFrames: openFrameReader,
  compose: composeOutputFrame,
  prepareLayers,
  frameEncoder: defaultFrameEncoder,
  readPixels: framePixels,
  yieldToEvents,
});

export const defaultRoads: DispatchRoads = {
  validateLayers,
  encodeVisualClip,
  needsNativePhotoExport,
  nativePhotoExport: roadNotBuilt("full-resolution native photos"),
  exportMp3,
  exportIcon: createIconRoad({ render: (item, settings, time) => renderOutputFrame(item, settings, time) }),
  exportImage,
  exportGif: gifRoad.exportGif,
  exportLayered: createLayeredRoad({ openOutputFrames, videoBitrateFor }),
  exportNativeClip: roadNotBuilt("native clips"),
  exportConversion,
};
