// A layer list loaded once (overlay images decoded) and drawn on any frame at a time.
import type { ImageLayer, Layer } from "../../model/layer";
import { drawText, imageRect, inWindow, layerText } from "./draw";
import { LAYER_MESSAGES as M } from "./messages";
import { LAYER_LIMITS } from "./meta";
import { validateLayers } from "./validate";

export interface PreparedLayerSet {
  /** Draws the enabled visual layers showing at `time` on the canvas, first layer first. */
  draw<C extends HTMLCanvasElement | OffscreenCanvas>(canvas: C, time: number): C;
  /**
   * What `draw` paints at `time`, as a key: two times with the same key are painted alike, and ""
   * means nothing is painted. A frame range with one key can reuse one drawing.
   */
  look(time: number): string;
  /** Releases the decoded images; the set draws no more. */
  close(): void;
}

export type ImageDecoder = (file: Blob) => Promise<ImageBitmap>;

const decodeBitmap: ImageDecoder = (file) => createImageBitmap(file);

export async function prepareLayers(
  layers: readonly Layer[],
  decode: ImageDecoder = decodeBitmap,
): Promise<PreparedLayerSet> {
  validateLayers(layers);
  const bitmaps = new Map<ImageLayer, ImageBitmap>();
  const releaseAll = () => {
    for (const bitmap of bitmaps.values()) bitmap.close();
    bitmaps.clear();
  };
  try {
    for (const layer of layers) {
      if (!layer.enabled || layer.kind !== "image") continue;
      if (layer.file.size > LAYER_LIMITS.maxImageBytes) throw new Error(M.imageBytes);
      const bitmap = await decode(layer.file);
      if (bitmap.width * bitmap.height > LAYER_LIMITS.maxImagePixels) {
        bitmap.close();
        throw new Error(M.imagePixels);
      }
      bitmaps.set(layer, bitmap);
    }
  } catch (error) {
    releaseAll();
    throw error;
  }

  let closed = false;
  return {
    draw<C extends HTMLCanvasElement | OffscreenCanvas>(canvas: C, time: number): C {
      if (closed) throw new Error("The prepared layers were closed.");
      const context = canvas.getContext("2d") as CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;
      const { width: W, height: H } = canvas;
      for (const layer of layers) {
        if (!layer.enabled || layer.kind === "audio" || !inWindow(layer, time)) continue;
        context.save();
        try {
          context.globalAlpha = layer.opacity;
          if (layer.kind === "image") {
            const bitmap = bitmaps.get(layer)!;
            const r = imageRect(layer, W, H, bitmap.width, bitmap.height);
            context.drawImage(bitmap, r.x, r.y, r.width, r.height);
          } else {
            drawText(context, layer, layerText(layer, time), W, H);
          }
        } finally {
          context.restore();
        }
      }
      return canvas;
    },
    look(time: number): string {
      const parts: string[] = [];
      layers.forEach((layer, index) => {
        if (!layer.enabled || layer.kind === "audio" || !inWindow(layer, time)) return;
        if (layer.kind === "image") parts.push(`${index}`);
        else {
          const text = layerText(layer, time);
          if (text !== "") parts.push(`${index}:${text}`);
        }
      });
      return parts.length === 0 ? "" : JSON.stringify(parts);
    },
    close() {
      closed = true;
      releaseAll();
    },
  };
}
