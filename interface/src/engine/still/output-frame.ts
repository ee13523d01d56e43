import { defaultOutputBackground } from "../../model/defaults";
import { isImageFormat, type Fit, type OutputFormat } from "../../model/formats";
import type { ItemSettings, MediaItem } from "../../model/media-item";
import { roadUnavailable } from "../messages";
import { outputDimensions } from "../estimates/index.ts";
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

function enabledLayers(settings: ItemSettings) {
  return (settings.layers ?? []).filter((layer) => layer.enabled);
}

/** The background that applies to a format: only image formats and GIF have one. */
export function backgroundOf(item: Pick<MediaItem, "kind">, settings: ItemSettings) {
  const format: OutputFormat = settings.format;
  if (!isImageFormat(format) && format !== "gif") return undefined;
  return settings.outputBackground ?? defaultOutputBackground(item.kind, format);
}

/** A source picture read ahead of drawing: its size, and how it draws itself into a rectangle. */
export interface SourcePicture {
  width: number;
  height: number;
  draw(context: CanvasRenderingContext2D, x: number, y: number, width: number, height: number): void;
}

/** A decoded image or canvas as a source picture. */
export function pictureOf(image: Decoded): SourcePicture {
  const { width, height } = pictureSize(image);
  return { width, height, draw: (context, x, y, w, h) => context.drawImage(image, x, y, w, h) };
}

/**
 * The output frame of a source picture at the output size, without layers: placed by fit and
 * GIF zoom, colour-edited and laid on the format's background. Drawn into `into` (a canvas of
 * the output size from an earlier call) when given, else into a new canvas.
 */
export function composeOutputFrame(
  item: FrameItem,
  settings: ItemSettings,
  picture: SourcePicture,
  size: OutputSize,
  into?: HTMLCanvasElement,
): HTMLCanvasElement {
  const { width: W, height: H, fit } = size;
  const canvas = into ?? createCanvas(W, H);
  const context = context2d(canvas, true) as CanvasRenderingContext2D;
  if (into) context.clearRect(0, 0, W, H);
  const background = backgroundOf(item, settings);
  if (item.kind !== "image" && !background) {
    context.fillStyle = "#000000";
    context.fillRect(0, 0, W, H);
  }
  const zoom = settings.format === "gif" ? (settings.gifZoom ?? 1) : 1;
  const place = placePicture(W, H, picture.width, picture.height, fit, zoom);
  picture.draw(context, place.x, place.y, place.width, place.height);

  applyColorEdit(canvas, settings);

  if (background && (!background.transparent || settings.format === "jpg")) {
    context.save();
    context.globalCompositeOperation = "destination-over";
    context.fillStyle = background.color;
    context.fillRect(0, 0, W, H);
    context.restore();
  }
  return canvas;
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
  const size = hooks.outputDimensions(item, settings);
  const { width: W, height: H } = size;
  if (
    item.sourceId &&
    item.kind === "image" &&
    (W > NATIVE_PHOTO_LIMITS.maxSide || H > NATIVE_PHOTO_LIMITS.maxSide || W * H > NATIVE_PHOTO_LIMITS.maxPixels)
  ) {
    throw new Error(STILL_MESSAGES.nativePhotoTooLarge);
  }
  const layers = withLayers ? enabledLayers(settings) : [];
  if (layers.length > 0 && !hooks.drawLayers) throw new Error(roadUnavailable("layers"));

  const picture: Decoded =
    item.kind === "image" && !item.sourceId && item.preview
      ? await decodeImage(item.file, item.preview)
      : await renderSourceFrame(item, time);
  const canvas = composeOutputFrame(item, settings, pictureOf(picture), size);
  if (picture instanceof HTMLCanvasElement) releaseCanvas(picture);

  if (layers.length > 0) await hooks.drawLayers!(canvas, item, settings, time);
  return canvas;
}
