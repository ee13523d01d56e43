// The check of a layer list: every layer, enabled or not, in list order; the first problem ends it.
import { LAYER_ANCHORS, type Layer } from "../../model/layer";
import { LAYER_MESSAGES as M } from "./messages";
import { LAYER_LIMITS } from "./meta";

const within = (value: unknown, low: number, high: number) =>
  typeof value === "number" && Number.isFinite(value) && value >= low && value <= high;

export function validateLayers(layers: readonly Layer[]): void {
  if (layers.length > LAYER_LIMITS.maxLayers) throw new Error(M.tooMany);
  for (const layer of layers) {
    const { start, end } = layer;
    if (!Number.isFinite(start) || !Number.isFinite(end) || start < 0 || end <= start) throw new Error(M.window);
    if (layer.kind === "audio") {
      if (!within(layer.gain, 0, 2) || !within(layer.offset, 0, Infinity)) throw new Error(M.audio);
      continue;
    }
    const anchored = layer.anchor !== undefined;
    if (anchored && !(LAYER_ANCHORS as readonly string[]).includes(layer.anchor as string)) throw new Error(M.anchor);
    if (layer.padding !== undefined && !within(layer.padding, 0, LAYER_LIMITS.maxPadding)) throw new Error(M.padding);
    if (!within(layer.opacity, 0, 1) || (!anchored && (!within(layer.x, 0, 100) || !within(layer.y, 0, 100)))) {
      throw new Error(M.position);
    }
    if (layer.kind === "image" && !within(layer.width, 1, 100)) throw new Error(M.imageWidth);
    if ((layer.kind === "text" || layer.kind === "subtitles") && !within(layer.size, 1, 30))
      throw new Error(M.textSize);
  }
}
