// The joined and combined outputs as the workspace sees them: when each is offered, the formats,
// the window of the joined timeline, the canvas, the records that stand for them, and the
// options and key handed to the engine. Pure.
import { defaultSettings, SETTING_DEFAULTS } from "../../model/defaults";
import { clipRangeOf } from "../../model/image-duration";
import type { Layer } from "../../model/layer";
import {
  COMBINED_OUTPUT_ID,
  JOINED_OUTPUT_ID,
  type ItemSettings,
  type MediaItem,
  type OutputBackground,
} from "../../model/media-item";
import {
  automaticCanvas,
  isJoinVisual,
  joinedAudio,
  joinFrameFor,
  joinLengthLimit,
  selectionJoinKind,
  validateJoinFrame,
  type JoinFrame,
  type JoinOptions,
} from "../../engine/joins/index.ts";
import { outputDimensions } from "../../engine/estimates/index.ts";
import type { SlideOptions } from "../../engine/slideshow/index.ts";
import type { JoinState } from "./join-state";

export const JOIN_MAX_SIDE = 1_920;

export interface SingleOutputInput {
  join: JoinState;
  /** The selected items in queue order (batch mode only). */
  items: readonly MediaItem[];
  /** The selected items' shared format, or "". */
  commonFormat: string;
  encoders: { aac: boolean; opus: boolean };
  /** The batch's shared layers. */
  sharedLayers: readonly Layer[];
}

export interface TimelineEntry {
  id: string;
  start: number;
  end: number;
  thumbnail?: string;
}

export interface SingleOutputView {
  kind: "joined" | "combined";
  format: string;
  record: MediaItem;
  items: readonly MediaItem[];
  timeline: TimelineEntry[];
  total: number;
  window: { start: number; end: number };
  limit: number;
  overLimit: boolean;
  sound: boolean;
  formats: string[];
  reference?: MediaItem;
  fallback: JoinFrame;
  frame?: JoinFrame;
  frameError?: string;
  background: OutputBackground;
  slideOptions?: SlideOptions;
  /** A combined GIF of the whole timeline without shared layers: the slideshow encoder makes it. */
  slideshow: boolean;
  /** The batch's shared layers: every join of this output, previews included, lays them over the whole. */
  sharedLayers: readonly Layer[];
  key: string;
}

const isImage = (item: MediaItem) => item.kind === "image";
const enabledAudioLayer = (layer: Layer) => layer.enabled && layer.kind === "audio";

/** The formats a joined selection may take, in their order. */
export function joinFormats(kind: "video" | "audio", sound: boolean, encoders: { aac: boolean; opus: boolean }) {
  const formats = kind === "video" ? ["mp4", "webm", "gif"] : [];
  if (sound || kind === "audio") {
    formats.push("wav", "mp3");
    if (encoders.aac) formats.push("m4a");
    if (encoders.opus) formats.push("ogg");
  }
  return formats;
}

/** The kept window of the timeline: at least 0.01 s, inside the total. */
export function joinedWindow(trim: JoinState["trim"], total: number): { start: number; end: number } {
  const end = Math.max(0.01, Math.min(trim.end ?? total, total));
  const start = Math.min(Math.max(0, trim.start), end - 0.01);
  return { start, end };
}

function timelineOf(items: readonly MediaItem[], seconds: number): { entries: TimelineEntry[]; total: number } {
  let at = 0;
  const entries = items.map((item) => {
    const range = clipRangeOf(item, seconds);
    const entry = { id: item.id, start: at, end: at + (range.end - range.start), thumbnail: item.thumbnail };
    at = entry.end;
    return entry;
  });
  return { entries, total: at };
}

function canvasOf(
  mode: "joined" | "combined",
  format: string,
  reference: MediaItem | undefined,
  join: JoinState,
  shown: ItemSettings | undefined,
): { frame?: JoinFrame; error?: string } {
  if (!reference || !isJoinVisual(format)) return {};
  const gif = format === "gif";
  try {
    let frame: JoinFrame;
    if (mode === "combined") {
      frame =
        (shown?.resizeMode ?? SETTING_DEFAULTS.resizeMode) === "original"
          ? automaticCanvas(reference, gif, JOIN_MAX_SIDE)
          : outputDimensions(reference, { ...shown!, format });
    } else {
      frame = joinFrameFor(reference, format, gif ? join.gifResize : join.videoResize, JOIN_MAX_SIDE);
    }
    validateJoinFrame(frame, gif, JOIN_MAX_SIDE);
    return { frame };
  } catch (error) {
    return { error: error instanceof Error ? error.message : String(error) };
  }
}

function slideOptionsOf(format: string, frame: JoinFrame, shown: ItemSettings, join: JoinState): SlideOptions {
  const gif = format === "gif";
  const loop = shown.gifLoop ?? SETTING_DEFAULTS.gifLoop;
  return {
    format: format as "gif",
    seconds: join.sequence.seconds,
    width: frame.width,
    height: frame.height,
    fit: frame.fit,
    fps: gif ? (shown.gifFps ?? 10) : join.sequence.fps,
    quality: shown.quality ?? 75,
    loop: loop !== "once",
    ...(loop === "repeat" ? { repeat: shown.gifRepeat ?? 1 } : {}),
    colors: shown.gifColors ?? 256,
    dither: shown.gifDither ?? true,
    background: join.sequence.background,
    transparent: gif && join.sequence.transparent,
  };
}

/** Plain data of the layers for the key: files by name, size and date. */
function layerKey(layers: readonly Layer[] | undefined) {
  return (layers ?? []).map((layer) =>
    "file" in layer ? { ...layer, file: [layer.file.name, layer.file.size, layer.file.lastModified] } : layer,
  );
}

function combinedEstimate(join: JoinState, key: string, slideshow: boolean): Pick<MediaItem, "estimate"> {
  const preview = join.combinedPreview;
  if (!slideshow || !preview || preview.key !== key) return {};
  return { estimate: { low: preview.bytes, high: preview.bytes, method: "Encoded combined file · exact" } };
}

/** Two or more stills leave as one slideshow: no batch-export choice made, and a video or GIF format for all. */
export function combinesImages(
  join: Pick<JoinState, "chosen" | "individualImages">,
  items: readonly MediaItem[],
  commonFormat: string,
): boolean {
  const allImages = items.length >= 2 && items.every(isImage);
  return allImages && !join.individualImages && !join.chosen && ["mp4", "webm", "gif"].includes(commonFormat);
}

/** The one output of the batch, or none when it leaves as one file per item. */
export function singleOutputView(input: SingleOutputInput): SingleOutputView | undefined {
  const { join, items, commonFormat, encoders, sharedLayers } = input;
  const kind = selectionJoinKind(items);
  const sound = items.some(joinedAudio) || sharedLayers.some(enabledAudioLayer);
  const combined = combinesImages(join, items, commonFormat);
  const joined = join.chosen && kind !== undefined && !combined;
  if (!combined && !joined) return undefined;

  const formats = kind ? joinFormats(kind, sound, encoders) : [];
  const joinFormat =
    join.formatChoice && formats.includes(join.formatChoice)
      ? join.formatChoice
      : formats.includes(commonFormat)
        ? commonFormat
        : (formats[0] ?? "wav");
  const format = combined ? commonFormat : joinFormat;
  const { entries, total } = timelineOf(items, join.sequence.seconds);
  const window = joinedWindow(join.trim, total);
  const length = window.end - window.start;
  const limit = joinLengthLimit(format);
  const gif = format === "gif";
  const reference = items.find((item) => item.kind === "video") ?? items.find(isImage);
  const fallback = reference
    ? automaticCanvas(reference, gif, JOIN_MAX_SIDE)
    : { width: 2, height: 2, fit: "contain" as const };
  const shown = items[0]?.settings;
  const { frame, error } = canvasOf(combined ? "combined" : "joined", format, reference, join, shown);
  const background: OutputBackground = combined
    ? { color: join.sequence.background, transparent: join.sequence.transparent }
    : (join.background ?? { color: "#000000", transparent: false });
  const visual = isJoinVisual(format);
  const slideOptions = combined && frame && shown ? slideOptionsOf(format, frame, shown, join) : undefined;
  const size = frame ?? fallback;
  const overLimit = length > limit + 1e-8;
  // The slideshow encoder makes a combined GIF of the whole timeline; shared layers need the join.
  const whole = window.start <= 1e-9 && Math.abs(window.end - total) <= 1e-9;
  const slideshow =
    combined &&
    gif &&
    !overLimit &&
    whole &&
    slideOptions !== undefined &&
    !sharedLayers.some((layer) => layer.enabled);

  const record: MediaItem = combined
    ? {
        id: COMBINED_OUTPUT_ID,
        name: "Combined images",
        file: new File([], "combined"),
        kind: "video",
        inputFormat: format.toUpperCase(),
        width: slideOptions?.width ?? fallback.width,
        height: slideOptions?.height ?? fallback.height,
        duration: length,
        audio: !gif && sound,
        cursor: 0,
        sourceBytes: items.reduce((sum, item) => sum + item.file.size, 0),
        settings: { ...shown!, start: 0, end: length },
        status: "Ready",
        progress: 0,
        ...combinedEstimate(join, combinedPreviewKey({ items, slideOptions }), slideshow),
      }
    : {
        id: JOINED_OUTPUT_ID,
        name: gif ? "Joined animation" : visual ? "Joined video" : "Joined audio",
        file: new File([], "joined"),
        kind: visual ? "video" : "audio",
        inputFormat: format.toUpperCase(),
        width: visual ? size.width : 0,
        height: visual ? size.height : 0,
        duration: length,
        audio: !gif && sound,
        cursor: 0,
        settings: {
          ...defaultSettings(length, size.width),
          ...join.gif,
          format: format as ItemSettings["format"],
        },
        status: "Ready",
        progress: 0,
      };

  const key = JSON.stringify({
    settings: record.settings,
    frame,
    window,
    slideOptions,
    background: visual ? background : undefined,
    preview: join.combinedPreview?.key,
    seconds: join.sequence.seconds,
    layers: layerKey(sharedLayers),
    items: itemsKey(items),
  });

  return {
    kind: combined ? "combined" : "joined",
    format,
    record,
    items,
    timeline: entries,
    total,
    window,
    limit,
    overLimit,
    sound,
    formats,
    reference,
    fallback,
    frame,
    frameError: error,
    background,
    slideOptions,
    slideshow,
    sharedLayers,
    key,
  };
}

/** One selected file's part of the single output: its seconds inside the window, its share of the size, its sound. */
export function joinedShare(view: SingleOutputView, item: MediaItem, outputBytes?: number) {
  const entry = view.timeline.find((one) => one.id === item.id);
  const seconds = entry
    ? Math.max(0, Math.min(entry.end, view.window.end) - Math.max(entry.start, view.window.start))
    : 0;
  const length = view.window.end - view.window.start;
  const bytes = outputBytes !== undefined && length > 0 ? (outputBytes * seconds) / length : undefined;
  const sound: string[] = [];
  if (view.format !== "gif" && joinedAudio(item)) sound.push("Stereo audio");
  else if (item.audio) sound.push("No audio");
  if (item.kind === "audio" && isJoinVisual(view.format)) sound.push("Black screen");
  return { seconds, bytes, sound: sound.join(" · ") };
}

/** The key of the combined preview: the images, their settings and holds, and the slide options. */
export function combinedPreviewKey(view: Pick<SingleOutputView, "items" | "slideOptions">): string {
  return JSON.stringify({ items: itemsKey(view.items), slides: view.slideOptions });
}

function itemsKey(items: readonly MediaItem[]) {
  return items.map((item) => [
    item.id,
    { ...item.settings, layers: layerKey(item.settings.layers) },
    item.sequenceSeconds,
  ]);
}

/** The options of a join over `window` for the single output, the shared layers copied in. */
export function joinOptionsFor(view: SingleOutputView, window: { start: number; end: number }): JoinOptions {
  const slides = view.slideOptions && view.slideOptions.format !== "gif" ? view.slideOptions : undefined;
  const visual = isJoinVisual(view.format);
  const options: JoinOptions = {
    frame: view.frame,
    window,
    layers: structuredCloneLayers(view.sharedLayers),
    layerOrigin: window.start,
    gif: view.record.settings,
    transparent: view.format === "gif" && view.background.transparent,
  };
  if (visual) options.background = view.background.color;
  if (slides) {
    options.fps = slides.fps;
    const q = slides.quality / 100;
    const rate = slides.width * slides.height * slides.fps * (0.015 + q * q * 0.22);
    options.bitrate = Math.round(Math.min(20_000_000, Math.max(40_000, rate)));
  }
  return options;
}

/** A copy of the layer list whose records are new objects (files are kept). */
function structuredCloneLayers(layers: readonly Layer[]): Layer[] {
  return layers.map((layer) => ({ ...layer }));
}
