// Which module serves each road of the export dispatcher. A road that this build does not have
// yet fails with a sentence naming what is missing; wiring a road in is a change of its one line.
import type { ItemSettings, MediaItem } from "../model/media-item.ts";
import type { DispatchRoads, ExportRoad } from "./dispatch.ts";
import { roadUnavailable } from "./messages.ts";
import { exportConversion } from "./conversion/index.ts";
import { createGifRoad, defaultFrameEncoder, yieldToEvents, type PreparedLayers } from "./gif/index.ts";
import { createIconRoad } from "./ico/index.ts";
import { outputDimensions } from "./output-size.ts";
import { composeOutputFrame, exportImage, framePixels, NATIVE_PHOTO_LIMITS, openFrameReader, renderOutputFrame } from "./still/index.ts";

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

function layersNotBuilt(layers: readonly unknown[]): void {
  if (layers.length > 0) throw new Error(roadUnavailable("layers"));
}

// The MP3 part (the road, its worker client and the codec behind it) loads on the first MP3 export.
const exportMp3: ExportRoad = async (item, settings, progress, signal) => {
  const { createMp3Road } = await import("./mp3/index.ts");
  return createMp3Road({ exportLayered: defaultRoads.exportLayered })(item, settings, progress, signal);
};

/** Until layers are built, a list without enabled layers prepares to nothing; any enabled layer is refused. */
async function prepareNoLayers(layers: readonly unknown[]): Promise<PreparedLayers> {
  if (layers.some((layer) => (layer as { enabled?: boolean }).enabled === true)) throw new Error(roadUnavailable("layers"));
  return { draw: (canvas) => canvas, close: () => undefined };
}

export const gifRoad = createGifRoad({
  outputDimensions,
  openFrames: openFrameReader,
  compose: composeOutputFrame,
  prepareLayers: prepareNoLayers,
  frameEncoder: defaultFrameEncoder,
  readPixels: framePixels,
  yieldToEvents,
});

export const defaultRoads: DispatchRoads = {
  validateLayers: layersNotBuilt,
  encodeVisualClip: roadNotBuilt("still images and GIFs as video"),
  needsNativePhotoExport,
  nativePhotoExport: roadNotBuilt("full-resolution native photos"),
  exportMp3,
  exportIcon: createIconRoad({ render: (item, settings, time) => renderOutputFrame(item, settings, time) }),
  exportImage,
  exportGif: gifRoad.exportGif,
  exportLayered: roadNotBuilt("layered video"),
  exportNativeClip: roadNotBuilt("native clips"),
  exportConversion,
};
