// Caption lines into the settings patch of a captioned GIF meme: a short, muted, 10-frame-a-second
// GIF at most 480 pixels wide, with the captions as text layers at the top and bottom.
import { gifLimits } from "../../engine/gif/meta";
import { gifOutputWidth } from "../../model/defaults.ts";
import { newLayerBase, type TextLayer } from "../../model/layer.ts";
import type { ItemLayer, ItemSettings, MediaItem } from "../../model/media-item.ts";
import { ASSISTANT_MESSAGES as MSG } from "./messages.ts";

/** A caption text layer at the top or the bottom of the picture. */
export type MemeCaptionLayer = TextLayer & {
  anchor: "top-center" | "bottom-center";
  padding: number;
  memeCaption: true;
};

export type MemePatch = Pick<
  ItemSettings,
  "format" | "start" | "end" | "width" | "resizeMode" | "mute" | "gifFps" | "gifLoop" | "layers"
>;

export interface MemePatchResult {
  patch: MemePatch;
  shortened: boolean;
}

export interface MemeEdit {
  patch: Partial<MemePatch>;
  shortened: boolean;
  newMeme: boolean;
  summary: string;
}

// A selection longer than a GIF may be is cut to its first seconds.
const SHORTENED_SECONDS = 6;
const MEME_MAX_WIDTH = 480;
const MAX_LAYERS = 12;

/** Whether a layer is one of the captions a meme request added. */
export const isMemeCaption = (layer: ItemLayer) => layer.kind === "text" && layer.memeCaption === true;
const isEnabledAudio = (layer: ItemLayer) => layer.kind === "audio" && layer.enabled;
const positive = (value: number) => Number.isFinite(value) && value > 0;

function captionLayer(text: string, top: boolean, duration: number): MemeCaptionLayer {
  return {
    ...newLayerBase(duration),
    kind: "text",
    name: top ? MSG.memeTopName : MSG.memeBottomName,
    anchor: top ? "top-center" : "bottom-center",
    padding: 5,
    text,
    size: 9,
    color: "#ffffff",
    shadow: true,
    outline: true,
    memeCaption: true,
  };
}

/** The settings that make the item a captioned GIF meme; raises an error when it cannot be one. */
export function memeCaptionPatch(item: MediaItem, lines: readonly string[]): MemePatchResult {
  if (item.kind !== "video" || !positive(item.width) || !positive(item.height) || !positive(item.duration)) {
    throw new Error(MSG.memeSource);
  }
  const layers = item.settings.layers ?? [];
  if (layers.some(isEnabledAudio)) throw new Error(MSG.memeAudio);
  const start = Math.min(item.duration, Math.max(0, item.settings.start));
  let end = Math.min(item.duration, item.settings.end ?? item.duration);
  if (!(end > start)) throw new Error(MSG.memeTrim);
  const shortened = end - start > gifLimits.seconds;
  if (shortened) end = Math.min(end, start + SHORTENED_SECONDS);
  const width = Math.min(MEME_MAX_WIDTH, gifOutputWidth(item.width, item.height));
  const kept = layers.filter((layer) => !isMemeCaption(layer));
  const captions = lines.length > 1 ? [lines[0], lines.slice(1).join("\n")] : [...lines];
  if (kept.length + captions.length > MAX_LAYERS) throw new Error(MSG.memeLayers);
  const added = captions.map((text, i) => captionLayer(text, i === 0, item.duration));
  return {
    patch: {
      format: "gif",
      start,
      end,
      width,
      resizeMode: "width",
      mute: true,
      gifFps: 10,
      gifLoop: "forever",
      layers: [...kept, ...added],
    },
    shortened,
  };
}

/** A meme request applied to an item: new captions only, when it is already a captioned GIF. */
export function memeEdit(item: MediaItem, lines: readonly string[]): MemeEdit {
  const { patch, shortened } = memeCaptionPatch(item, lines);
  const summary = MSG.memeSummary(lines.length);
  const captioned = item.settings.format === "gif" && (item.settings.layers ?? []).some(isMemeCaption);
  if (captioned) return { patch: { layers: patch.layers }, shortened: false, newMeme: false, summary };
  return { patch, shortened, newMeme: true, summary };
}
