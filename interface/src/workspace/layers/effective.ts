// Which layers an item is exported with, and what the layers editor offers for an item: the
// batch's shared layers are timed on the output and mapped onto each item's own source timeline.
import { retimeLayers } from "../../engine/layers/retime";
import type { OutputFormat } from "../../model/formats";
import type { Layer } from "../../model/layer";
import type { ItemKind, MediaItem } from "../../model/media-item";

const SOUND_FORMATS: readonly string[] = ["mp3", "m4a", "wav", "ogg"];
const AUDIO_LAYER_FORMATS: readonly string[] = [...SOUND_FORMATS, "mp4", "webm"];
/** The timeline of an item whose length is not known. */
export const UNKNOWN_DURATION = 86_400;

type LayeredItem = Pick<MediaItem, "kind" | "duration" | "sequenceSeconds" | "settings">;

/** A layer of this kind can go into an output of this format from an item of this kind. */
export function layerSuits(layer: Pick<Layer, "kind">, kind: ItemKind, format: OutputFormat): boolean {
  if (layer.kind === "audio") return kind !== "image" && AUDIO_LAYER_FORMATS.includes(format);
  return kind !== "audio" && !SOUND_FORMATS.includes(format);
}

/** The part of the item that is exported: where it starts on its source and how long it lasts. */
export function selectionOf(item: LayeredItem): { start: number; length: number } {
  if (item.kind === "image") return { start: 0, length: item.sequenceSeconds ?? 1 };
  const start = item.settings.start;
  return { start, length: (item.settings.end ?? item.duration) - start };
}

/**
 * The item's own layers, then the shared layers that suit it moved onto its source timeline:
 * cut to its selection, or each spanning the whole selection when `whole` is set.
 */
export function effectiveLayers(item: LayeredItem, shared: readonly Layer[], whole: boolean): Layer[] {
  const own = item.settings.layers ?? [];
  const suitable = shared.filter((layer) => layerSuits(layer, item.kind, item.settings.format));
  const { start, length } = selectionOf(item);
  return [...own, ...retimeLayers(suitable, 0, start, length, whole)];
}

/** What the layers editor offers for one item. */
export interface LayerOffer {
  mediaKind: ItemKind;
  visual: boolean;
  audio: boolean;
  duration: number;
}

export function itemLayerOffer(item: Pick<MediaItem, "kind" | "duration" | "settings">): LayerOffer {
  const { format } = item.settings;
  return {
    mediaKind: item.kind,
    visual: !SOUND_FORMATS.includes(format) && item.kind !== "audio",
    audio: item.kind !== "image" && AUDIO_LAYER_FORMATS.includes(format),
    duration: item.duration > 0 && Number.isFinite(item.duration) ? item.duration : UNKNOWN_DURATION,
  };
}

/** The output timeline of the batch's shared layers: the longest selection among the items. */
export function sharedTimeline(items: readonly LayeredItem[]): number {
  const longest = Math.max(0, ...items.map((item) => selectionOf(item).length).filter(Number.isFinite));
  return longest > 0 ? longest : UNKNOWN_DURATION;
}
