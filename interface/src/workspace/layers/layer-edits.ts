// New layers and the edits of a layer list, as the layers editor makes them. Every edit answers
// a new list; the panel sends it whole.
import { parseSubtitles } from "../../engine/layers/subtitles";
import { LAYER_ANCHORS, newLayerBase, type Layer, type LayerAnchor } from "../../model/layer";
import { DEFAULT_PADDING } from "./layer-texts";
import { LAYERS_TEXTS as T } from "./messages";

/** At most this many layers; the add buttons are disabled at this count. */
export const MAX_LAYERS = 12;
/** A layer file may have at most this many bytes. */
export const MAX_LAYER_FILE_BYTES = 16_000_000;

export type FileLayerKind = "image" | "audio" | "subtitles";

/** The file types each file-based kind accepts. */
export const LAYER_FILE_TYPES: Record<FileLayerKind, string> = {
  image: "image/png,image/jpeg,image/webp",
  audio: "audio/*",
  subtitles: ".srt,.vtt",
};

/** The arrow of each anchor on the position grid, in the order of the anchors. */
export const ANCHOR_GLYPHS: Record<LayerAnchor, string> = Object.fromEntries(
  LAYER_ANCHORS.map((anchor, i) => [anchor, "↖↑↗←•→↙↓↘"[i]]),
) as Record<LayerAnchor, string>;

/** "Position top right" for "top-right": the first hyphen becomes a space. */
export const anchorLabel = (anchor: LayerAnchor) => `Position ${anchor.replace("-", " ")}`;

export function newTextLayer(duration: number): Layer {
  return {
    ...newLayerBase(duration),
    kind: "text",
    name: T.textOverlay,
    anchor: "bottom-center",
    padding: DEFAULT_PADDING,
    text: T.yourText,
    size: 6,
    color: "#ffffff",
    shadow: true,
    outline: false,
    memeCaption: false,
  };
}

/** A layer made from a chosen file; fails with the sentence the panel shows. */
export async function newFileLayer(kind: FileLayerKind, file: File, duration: number): Promise<Layer> {
  if (file.size > MAX_LAYER_FILE_BYTES) throw new Error(T.tooLarge);
  const base = { ...newLayerBase(duration), name: file.name };
  switch (kind) {
    case "image":
      return { ...base, kind, anchor: "top-right", padding: DEFAULT_PADDING, file, width: 25, x: 80, y: 20 };
    case "subtitles": {
      const cues = parseSubtitles(await file.text());
      return {
        ...base,
        kind,
        anchor: "bottom-center",
        padding: DEFAULT_PADDING,
        cues,
        size: 5,
        color: "#ffffff",
        shadow: true,
      };
    }
    case "audio":
      return { ...base, kind, file, gain: 0.5, mode: "mix", offset: 0 };
  }
}

/** Fields of any layer kind; a field given as undefined is removed. */
export type LayerPatch = { [key: string]: unknown };

export interface LayerUpdate {
  layers: Layer[];
  /** Where the preview should jump: the new start, else the new end, when either moved. */
  seek?: number;
}

/** The list with the patch merged into the layer `id`. */
export function updateLayer(layers: readonly Layer[], id: string, patch: LayerPatch): LayerUpdate {
  const old = layers.find((layer) => layer.id === id);
  if (!old) return { layers: [...layers] };
  const merged: Record<string, unknown> = { ...old, ...patch };
  for (const [key, value] of Object.entries(patch)) if (value === undefined) delete merged[key];
  const next = merged as unknown as Layer;
  const update: LayerUpdate = { layers: layers.map((layer) => (layer.id === id ? next : layer)) };
  if (typeof patch.start === "number" && patch.start !== old.start) update.seek = patch.start;
  else if (typeof patch.end === "number" && patch.end !== old.end) update.seek = patch.end;
  return update;
}

/** The list with the layer at `index` swapped with its neighbour; undefined when it cannot move. */
export function moveLayer(layers: readonly Layer[], index: number, delta: -1 | 1): Layer[] | undefined {
  const other = index + delta;
  if (index < 0 || index >= layers.length || other < 0 || other >= layers.length) return undefined;
  const next = [...layers];
  [next[index], next[other]] = [next[other]!, next[index]!];
  return next;
}

/** The patch of a switch between an anchor ("preset") and manual coordinates. */
export function positionModePatch(mode: "preset" | "manual", layer: { padding?: number }): LayerPatch {
  const padding = layer.padding ?? DEFAULT_PADDING;
  return mode === "preset" ? { anchor: "bottom-center", padding } : { anchor: undefined, padding };
}
