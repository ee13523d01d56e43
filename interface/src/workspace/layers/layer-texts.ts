// The short texts the layers editor shows for a layer: its title and the one-line summaries of
// its timing, sound, position and appearance.
import type { Layer, VisualLayer } from "../../model/layer";
import { LAYERS_TEXTS as T } from "./messages";

const two = (seconds: number) => seconds.toFixed(2);
const percent = (fraction: number) => Math.round(fraction * 100);
/** Padding used with an anchor when none is set. */
export const DEFAULT_PADDING = 5;

/** A text layer by its text on one line, any other layer by its name. */
export function layerTitle(layer: Layer): string {
  if (layer.kind !== "text") return layer.name;
  const line = layer.text.trim().replace(/\s+/g, " ");
  return line === "" ? T.textOverlay : line;
}

/** Where the layer shows within a timeline of `duration` seconds. */
export function timingSummary(start: number, end: number, duration: number): string {
  const fromStart = start < 0.005;
  const toEnd = Math.abs(end - duration) < 0.005;
  if (fromStart && toEnd) return "Full duration";
  if (toEnd) return `From ${two(start)}s to end`;
  if (fromStart) return `From start to ${two(end)}s`;
  return `${two(start)}s–${two(end)}s`;
}

export function audioSummary(layer: Extract<Layer, { kind: "audio" }>): string {
  const mode = layer.mode === "replace" ? T.replaceOriginal : T.mixWithOriginal;
  return `${mode} · ${percent(layer.gain)}% volume · ${two(layer.offset)}s offset`;
}

export function positionSummary(layer: VisualLayer): string {
  if (layer.anchor) return `${layer.anchor}, ${layer.padding ?? DEFAULT_PADDING}% padding`;
  return `Manual · ${layer.x}%, ${layer.y}%`;
}

export function appearanceSummary(layer: VisualLayer): string {
  const look = layer.kind === "image" ? `${layer.width}% width` : `${layer.color}, ${layer.size}% text`;
  const shadow = layer.kind === "image" ? "" : ` · shadow ${layer.shadow ? "on" : "off"}`;
  return `${look} · ${percent(layer.opacity)}% opacity${shadow}`;
}
