import { defaultOutputBackground } from "../../model/defaults";
import { isImageFormat, type Fit, type OutputFormat } from "../../model/formats";
import type { ItemSettings, MediaItem } from "../../model/media-item";
import { roadUnavailable } from "../messages";
import { outputDimensions } from "../output-size";
import { context2d, createCanvas, pictureSize, releaseCanvas } from "./canvas";
import { applyColorEdit } from "./color-edit";
import { decodeImage, type Decoded } from "./decode";
import { placePicture } from "./geometry";
import { STILL_MESSAGES } from "./messages";
import { NATIVE_PHOTO_LIMITS } from "./meta";
import { renderSourceFrame } from "./source-frame";

export type FrameItem = Pick<
  MediaItem,
  "kind" | "inputFormat" | "file" | "width" | "height" | "duration" | "sourceId" | "preview"
>;

export interface OutputSize {
  width: number;
  height: number;
  fit: Fit;
}

/**
 * What the output frame needs from other parts of the engine: the output size rule and the
 * drawing of overlay layers. They are installed by their modules at start; tests set their own.
 */
export interface OutputFrameHooks {
  outputDimensions?: (item: FrameItem, settings: ItemSettings) => OutputSize;
  drawLayers?: (canvas: HTMLCanvasElement, item: FrameItem, settings: ItemSettings, time: number) => Promise<void>;
}

export const outputFrameHooks: OutputFrameHooks = { outputDimensions };

function enabledLayers(settings: ItemSettings): unknown[] {
  return (settings.layers ?? []).filter((layer) => (layer as { enabled?: boolean }).enabled === true);
}

/** The background that applies to a format: only image formats and GIF have one. */
export function backgroundOf(item: Pick<MediaItem, "kind">, settings: ItemSettings) {
  const format: OutputFormat = settings.format;
  if (!isImageFormat(format) && format !== "gif") return undefined;
  return settings.outputBackground ?? defaultOutputBackground(item.kind, format);
}

/** The output picture of an item at a time, at its output size. */
export async function renderOutputFrame(
  item: FrameItem,
  settings: ItemSettings,
  time: number,
  withLayers = true,
  hooks: OutputFrameHooks = outputFrameHooks,
): Promise<HTMLCanvasElement> {
  if (!hooks.outputDimensions) throw new Error(roadUnavailable("image frames"));
  const { width: W, height: H, fit } = hooks.outputDimensions(item, settings);
  if (item.sourceId && item.kind === "image" && (W > NATIVE_PHOTO_LIMITS.maxSide || H > NATIVE_PHOTO_LIMITS.maxSide || W * H > NATIVE_PHOTO_LIMITS.maxPixels)) {
    throw new Error(STILL_MESSAGES.nativePhotoTooLarge);
  }
  const layers = withLayers ? enabledLayers(settings) : [];
  if (layers.length > 0 && !hooks.drawLayers) throw new Error(roadUnavailable("layers"));

  const picture: Decoded =
    item.kind === "image" && !item.sourceId && item.preview
      ? await decodeImage(item.file, item.preview)
      : await renderSourceFrame(item, time);

  const canvas = createCanvas(W, H);
  const context = context2d(canvas, true);
  const background = backgroundOf(item, settings);
  if (item.kind !== "image" && !background) {
    context.fillStyle = "#000000";
    context.fillRect(0, 0, W, H);
  }
  const zoom = settings.format === "gif" ? (settings.gifZoom ?? 1) : 1;
  const size = pictureSize(picture);
  const place = placePicture(W, H, size.width, size.height, fit, zoom);
  context.drawImage(picture, place.x, place.y, place.width, place.height);
  if (picture instanceof HTMLCanvasElement) releaseCanvas(picture);

  applyColorEdit(canvas, settings);

  if (background && (!background.transparent || settings.format === "jpg")) {
    context.save();
    context.globalCompositeOperation = "destination-over";
    context.fillStyle = background.color;
    context.fillRect(0, 0, W, H);
    context.restore();
  }

  if (layers.length > 0) await hooks.drawLayers!(canvas, item, settings, time);
  return canvas;
}
