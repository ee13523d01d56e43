// Overlay layers of an item: images, text, subtitles and audio, each shown or heard during a
// window of the item's own timeline (source seconds for video and audio, seconds from the start
// of the clip for a still image).
import { newId } from "./id";

/** The nine places a visual layer can be anchored; vertical part first, then horizontal. */
export const LAYER_ANCHORS = [
  "top-left",
  "top-center",
  "top-right",
  "middle-left",
  "middle-center",
  "middle-right",
  "bottom-left",
  "bottom-center",
  "bottom-right",
] as const;
export type LayerAnchor = (typeof LAYER_ANCHORS)[number];

export type LayerKind = "image" | "text" | "subtitles" | "audio";

/** One cue of a subtitle file; `text` holds its lines joined by line feeds. */
export interface SubtitleCue {
  start: number;
  end: number;
  text: string;
}

interface LayerBase {
  /** A random UUID version 4. */
  id: string;
  /** A disabled layer is validated but neither drawn nor mixed. */
  enabled: boolean;
  /** Shown from `start` inclusive to `end` exclusive, in seconds. */
  start: number;
  end: number;
  /** Display name; the file name for file-based layers. */
  name: string;
}

interface VisualLayerBase extends LayerBase {
  /** Centre in percent of the frame (0 to 100); ignored when anchored. */
  x: number;
  y: number;
  /** 0 to 1. */
  opacity: number;
  anchor?: LayerAnchor;
  /** Safe margin in percent of the frame (0 to 25) used with an anchor; missing reads as 5. */
  padding?: number;
}

export interface ImageLayer extends VisualLayerBase {
  kind: "image";
  file: File;
  /** 1 to 100, percent of the frame width; the height follows the image. */
  width: number;
}

export interface TextLayer extends VisualLayerBase {
  kind: "text";
  /** May hold line breaks. */
  text: string;
  /** 1 to 30, percent of the frame height. */
  size: number;
  color: string;
  shadow: boolean;
  /** A black outline. */
  outline: boolean;
  /** The top and bottom captions of a meme request. */
  memeCaption: boolean;
}

export interface SubtitleLayer extends VisualLayerBase {
  kind: "subtitles";
  cues: SubtitleCue[];
  size: number;
  color: string;
  shadow: boolean;
}

export interface AudioLayer extends LayerBase {
  kind: "audio";
  file: File;
  /** 0 to 2, a linear factor. */
  gain: number;
  /** "mix" adds to the item's sound; "replace" silences it while the layer plays. */
  mode: "mix" | "replace";
  /** Seconds into the layer's file at which its window starts, ≥ 0. */
  offset: number;
}

export type VisualLayer = ImageLayer | TextLayer | SubtitleLayer;
export type Layer = VisualLayer | AudioLayer;

/** The common part of a new layer lasting the given seconds. */
export function newLayerBase(duration: number) {
  return { id: newId(), enabled: true, start: 0, end: duration, x: 50, y: 90, opacity: 1 };
}
