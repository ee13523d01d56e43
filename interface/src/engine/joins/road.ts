// Joins: items laid end to end into one MP4, WebM, GIF or sound file. Segments are encoded one
// after another; each opened input and each item's layers are released before the next starts,
// and on every path out of the join.
import type { Input } from "mediabunny";
import { defaultOutputBackground } from "../../model/defaults";
import type { ItemSettings, MediaItem } from "../../model/media-item";
import type { ExportResult } from "../../model/records";
import { yieldToEvents } from "../gif";
import {
  createLayeredRoad,
  enabledAudioLayers,
  mixLayerAudio,
  prepareLayers,
  retimeLayers,
  toAudioBuffer,
  validateLayers,
  type PreparedLayerSet,
} from "../layers";
import { outputDimensions, videoBitrateFor } from "../estimates";
import { openInput } from "../probe";
import { createCanvas, openOutputFrames, releaseCanvas } from "../still";
import { JOIN_MESSAGES as M, noFramesDecoded, resetColorEdit, unsupportedTracks } from "./messages";
import { JOIN_DEFAULTS } from "./meta";
import { gifPictures, nothingToDraw, stillPicture, videoPictures, type PictureSource } from "./pictures";
import {
  isJoinVideo,
  partFrameTimes,
  partInWindow,
  planJoin,
  type JoinItem,
  type JoinOptions,
  type JoinPlan,
  type JoinSegment,
} from "./plan";
import { gifSink, videoSink, type JoinSink } from "./sinks";

type Progress = (fraction: number) => void;
type Part = NonNullable<ReturnType<typeof partInWindow>>;

/** The toolkit's opening of inputs and the loading of layers; tests wrap them to watch what is released. */
export const joinHooks = { openInput, prepareLayers };

/** Opens a video or audio item and checks its tracks; the caller disposes of the input. */
async function openChecked(item: JoinItem): Promise<Input> {
  const input = joinHooks.openInput(item.file);
  try {
    const tracks = await input.getTracks();
    const video = tracks.filter((track) => track.isVideoTrack()).length;
    const audio = tracks.filter((track) => track.isAudioTrack()).length;
    const fits =
      video + audio === tracks.length &&
      video === (item.kind === "video" ? 1 : 0) &&
      audio <= 1 &&
      (audio === 1) === item.audio;
    if (!fits) throw new Error(unsupportedTracks(item.name));
    return input;
  } catch (error) {
    input.dispose();
    throw error;
  }
}

const hasColorEdit = (settings: ItemSettings) => settings.colorEdit !== undefined && settings.colorEdit.mode !== "none";

interface SegmentContext {
  format: string;
  plan: JoinPlan;
  options: JoinOptions;
  sink: JoinSink;
  canvas?: HTMLCanvasElement;
  shared?: PreparedLayerSet;
  signal: AbortSignal;
  onProgress: Progress;
}

async function picturesOf(
  segment: JoinSegment,
  settings: ItemSettings,
  input: Input | undefined,
  times: number[],
  ctx: SegmentContext,
): Promise<PictureSource> {
  const { item } = segment;
  const { frame } = ctx.plan;
  if (item.kind === "image") return stillPicture(item, settings, frame);
  if (item.kind === "audio") return nothingToDraw;
  if (!input) return gifPictures(item, frame);
  // Drawn over the fill, so the canvas's background shows wherever the picture does not reach.
  return videoPictures(input, frame, times);
}

async function encodeSegment(segment: JoinSegment, part: Part, ctx: SegmentContext): Promise<void> {
  const { item } = segment;
  const { format, plan, options, sink, canvas, signal } = ctx;
  const visual = canvas !== undefined;
  if (visual && item.kind === "video" && hasColorEdit(item.settings)) throw new Error(resetColorEdit(item.name));
  const settings: ItemSettings = { ...item.settings, start: part.sourceStart, end: part.sourceStart + part.length };
  const opensFile = (item.kind === "video" && item.inputFormat !== "GIF") || item.kind === "audio";
  const origin = options.layerOrigin ?? 0;
  let input: Input | undefined;
  let own: PreparedLayerSet | undefined;
  let pictures: PictureSource | undefined;
  try {
    if (opensFile) input = await openChecked(item);
    signal.throwIfAborted();
    if (plan.soundNeeded && sink.addSound) {
      const layers = [
        ...(settings.layers ?? []),
        ...retimeLayers(
          enabledAudioLayers(options.layers ?? []),
          part.from - origin,
          part.sourceStart,
          part.length,
          false,
        ),
      ];
      const mix = await mixLayerAudio(
        item,
        { ...settings, format: format as ItemSettings["format"], audioChannels: 2, audioSampleRate: 48_000 },
        layers,
        signal,
        120,
      );
      signal.throwIfAborted();
      await sink.addSound(toAudioBuffer(mix));
    }
    if (!visual) return;
    const times = partFrameTimes(part.sourceStart, part.length, plan.fps);
    const context = canvas.getContext("2d") as CanvasRenderingContext2D;
    own = await joinHooks.prepareLayers(settings.layers ?? []);
    pictures = await picturesOf(segment, settings, input, times, ctx);
    const clearsForTransparency = options.transparent === true && format === "gif";
    // Without visual layers to draw over it, a decoded frame of the canvas's size is encoded as it is.
    const visualLayers = (layers?: readonly { enabled: boolean; kind: string }[]) =>
      (layers ?? []).some((layer) => layer.enabled && layer.kind !== "audio");
    const whole = sink.takesWholeFrames && !visualLayers(settings.layers) && !visualLayers(options.layers);
    for (const [i, time] of times.entries()) {
      signal.throwIfAborted();
      if (clearsForTransparency && item.kind !== "audio") {
        context.clearRect(0, 0, canvas.width, canvas.height);
      } else {
        context.fillStyle = item.kind === "audio" ? "#000" : (options.background ?? JOIN_DEFAULTS.background);
        context.fillRect(0, 0, canvas.width, canvas.height);
      }
      const decoded = await pictures.draw(context, time, whole);
      if (!decoded) {
        own.draw(canvas, time);
        ctx.shared?.draw(canvas, part.from + i / plan.fps - origin);
      }
      const at = part.offset + i / plan.fps;
      const duration = Math.min(1 / plan.fps, part.length - i / plan.fps);
      await sink.addFrame(canvas, at, duration, decoded ?? undefined);
      if (format === "gif" && i % 4 === 0) await yieldToEvents();
      ctx.onProgress(at / plan.length);
    }
    if (item.kind === "video" && input && pictures.empty) throw new Error(noFramesDecoded(item.name));
  } finally {
    await pictures?.close().catch(() => undefined);
    own?.close();
    input?.dispose();
  }
}

export interface JoinResult {
  blob: Blob;
  bytes: number;
}

async function joinAsMp3(
  items: readonly JoinItem[],
  onProgress: Progress,
  signal: AbortSignal,
  maxBytes: number,
  maxSide: number,
  imageSeconds: number,
  options: JoinOptions,
): Promise<JoinResult> {
  // The checks run for MP3 itself, so that their sentences name the format the user chose.
  const { start, end } = planJoin(items, "mp3", { maxBytes, maxSide, imageSeconds }, options, validateLayers).window;
  const wav = await joinMedia(
    items,
    "wav",
    (f) => onProgress(f * 0.8),
    signal,
    maxBytes,
    maxSide,
    imageSeconds,
    options,
  );
  const length = end - start;
  const first = items[0]!;
  const { createMp3Road } = await import("../mp3");
  const road = createMp3Road({ exportLayered: createLayeredRoad({ openOutputFrames, videoBitrateFor }) });
  const file = new File([wav.blob], "joined.wav", { type: "audio/wav" });
  const result: ExportResult = await road(
    {
      ...(first as MediaItem),
      kind: "audio",
      file,
      duration: length,
      audio: true,
      audioRate: 48_000,
      audioChannels: 2,
      width: 0,
      height: 0,
    },
    { ...first.settings, format: "mp3", start: 0, end: length, layers: [], audioSampleRate: 48_000, audioChannels: 2 },
    (f) => onProgress(0.8 + f * 0.2),
    signal,
  );
  if (!result.blob) throw new Error(M.trackCheck);
  return { blob: result.blob, bytes: result.bytes };
}

/** The items end to end as one output of `format`. */
export async function joinMedia(
  items: readonly JoinItem[],
  format: string,
  onProgress: Progress | undefined,
  signal: AbortSignal,
  maxBytes: number = JOIN_DEFAULTS.maxBytes,
  maxSide: number = JOIN_DEFAULTS.maxSide,
  imageSeconds: number = JOIN_DEFAULTS.imageSeconds,
  options: JoinOptions = {},
): Promise<JoinResult> {
  const progress = onProgress ?? (() => undefined);
  signal.throwIfAborted();
  if (format === "mp3") return joinAsMp3(items, progress, signal, maxBytes, maxSide, imageSeconds, options);
  const plan = planJoin(items, format, { maxBytes, maxSide, imageSeconds }, options, validateLayers);
  const visual = format === "gif" || isJoinVideo(format);
  const canvas = visual ? createCanvas(plan.frame.width, plan.frame.height) : undefined;
  let shared: PreparedLayerSet | undefined;
  let sink: JoinSink | undefined;
  try {
    sink =
      format === "gif"
        ? gifSink(items, plan, options, maxBytes)
        : await videoSink(format, plan, canvas, maxBytes, signal);
    if (visual) shared = await joinHooks.prepareLayers(options.layers ?? []);
    await sink.start();
    const ctx: SegmentContext = { format, plan, options, sink, canvas, shared, signal, onProgress: progress };
    for (const segment of plan.segments) {
      signal.throwIfAborted();
      const part = partInWindow(segment, plan.window);
      if (!part) continue;
      await encodeSegment(segment, part, ctx);
      progress((part.to - plan.window.start) / plan.length);
    }
    const blob = await sink.finish();
    return { blob, bytes: blob.size };
  } catch (error) {
    await sink?.cancel();
    throw error;
  } finally {
    shared?.close();
    if (canvas) releaseCanvas(canvas);
  }
}

/** A still image or GIF made into an MP4 or WebM clip of its own. */
export async function encodeVisualClip(
  item: JoinItem,
  settings: ItemSettings,
  onProgress?: Progress,
  signal?: AbortSignal,
): Promise<JoinResult> {
  if (settings.format !== "mp4" && settings.format !== "webm") throw new Error(M.clipFormat);
  const background = (settings.outputBackground ?? defaultOutputBackground(item.kind, settings.format)).color;
  return joinMedia(
    [{ ...item, settings }],
    settings.format,
    onProgress,
    signal ?? new AbortController().signal,
    JOIN_DEFAULTS.maxBytes,
    JOIN_DEFAULTS.maxSide,
    JOIN_DEFAULTS.imageSeconds,
    { single: true, frame: outputDimensions(item, settings), background },
  );
}
