// Joins: items laid end to end into one MP4, WebM, GIF or sound file. Segments are encoded one
// after another; each opened input and each item's layers are released before the next starts,
// and on every path out of the join.
import {
  AudioBufferSource,
  BufferTarget,
  canEncodeAudio,
  canEncodeVideo,
  Mp4OutputFormat,
  OggOutputFormat,
  Output,
  WavOutputFormat,
  VideoSample,
  VideoSampleSink,
  VideoSampleSource,
  WebMOutputFormat,
  type Input,
} from "mediabunny";
import { defaultOutputBackground } from "../../model/defaults";
import type { AudioLayer } from "../../model/layer";
import type { ItemSettings, MediaItem } from "../../model/media-item";
import type { ExportResult } from "../../model/records";
import { defaultFrameEncoder, FramePipeline, GIF_MESSAGES, GifOutput, gifLoopCount, gifPalette, openGif } from "../gif";
import type { GifPlayer } from "../gif";
import {
  createLayeredRoad,
  mixLayerAudio,
  validateLayers,
  prepareLayers,
  toAudioBuffer,
  type PreparedLayerSet,
} from "../layers";
import { outputDimensions, videoBitrateFor } from "../output-size";
import { openInput, probeMedia, verifyDecodes } from "../probe";
import { createCanvas, framePixels, releaseCanvas, renderOutputFrame } from "../still";
import type { JoinFrame } from "./canvas";
import {
  cannotEncodeAudio,
  cannotEncodeVideo,
  JOIN_MESSAGES as M,
  noFramesDecoded,
  outputTooLarge,
  resetColorEdit,
  unsupportedTracks,
} from "./messages";
import { AVC_FALLBACK_CODEC, JOIN_CONTAINERS, JOIN_DEFAULTS, JOIN_TOLERANCE } from "./meta";
import {
  gifJoinBuffer,
  gifJoinDelay,
  isJoinVideo,
  partFrameTimes,
  partInWindow,
  planJoin,
  type JoinItem,
  type JoinOptions,
  type JoinPlan,
  type JoinSegment,
} from "./plan";
import { retimeLayers } from "./retime";

type Progress = (fraction: number) => void;
type Part = NonNullable<ReturnType<typeof partInWindow>>;

/** The toolkit's opening of inputs and the loading of layers; tests wrap them to watch what is released. */
export const joinHooks = { openInput, prepareLayers };

const yieldToEvents = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

const sharedAudio = (options: JoinOptions): AudioLayer[] =>
  (options.layers ?? []).filter((layer): layer is AudioLayer => layer.enabled && layer.kind === "audio");

function outputFormatOf(format: string) {
  if (format === "webm") return new WebMOutputFormat();
  if (format === "ogg") return new OggOutputFormat();
  if (format === "wav") return new WavOutputFormat();
  return new Mp4OutputFormat();
}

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

/** Draws one kind of item's pictures onto the canvas for a rising list of source times. */
interface PictureSource {
  /**
   * Draws the picture of `time`; with `whole` set, a decoded frame of exactly the canvas's size
   * is handed back instead of drawn (the caller encodes and closes it).
   */
  draw(context: CanvasRenderingContext2D, time: number, whole?: boolean): Promise<VideoSample | void>;
  /** A video whose track gave no frame at all. */
  readonly empty: boolean;
  close(): Promise<void>;
}

function placeRect(frame: JoinFrame, width: number, height: number) {
  const sx = frame.width / width;
  const sy = frame.height / height;
  if (frame.fit === "fill") return { x: 0, y: 0, w: frame.width, h: frame.height };
  const scale = frame.fit === "cover" ? Math.max(sx, sy) : Math.min(sx, sy);
  const w = width * scale;
  const h = height * scale;
  return { x: (frame.width - w) / 2, y: (frame.height - h) / 2, w, h };
}

/** A video's frames at the times, decoded one ahead of drawing and drawn straight onto the canvas by the fit. */
async function videoPictures(input: Input, frame: JoinFrame, times: number[]): Promise<PictureSource> {
  const track = await input.getPrimaryVideoTrack();
  const samples = new VideoSampleSink(track!).samplesAtTimestamps(times);
  const ask = () => {
    const next = samples.next();
    next.catch(() => undefined); // awaited in turn; a failure is not left unhandled meanwhile
    return next;
  };
  let upcoming = ask();
  let decoded = 0;
  return {
    async draw(context, _time, whole) {
      const { value } = await upcoming;
      upcoming = ask();
      if (!value) return;
      decoded++;
      const fits = value.rotation === 0 && value.displayWidth === frame.width && value.displayHeight === frame.height;
      if (whole && fits) return value;
      try {
        const rect = placeRect(frame, value.displayWidth, value.displayHeight);
        value.draw(context, rect.x, rect.y, rect.w, rect.h);
      } finally {
        value.close();
      }
    },
    get empty() {
      return decoded === 0;
    },
    async close() {
      const last = await upcoming.catch(() => undefined);
      last?.value?.close();
      await samples.return(undefined);
    },
  };
}

async function gifPictures(item: JoinItem, frame: JoinFrame): Promise<PictureSource> {
  const player: GifPlayer = await openGif(item.file);
  const picture = createCanvas(player.width, player.height);
  const rect = placeRect(frame, player.width, player.height);
  return {
    async draw(context, time) {
      await player.draw(picture, time);
      context.drawImage(picture, rect.x, rect.y, rect.w, rect.h);
    },
    empty: false,
    async close() {
      player.close();
      releaseCanvas(picture);
    },
  };
}

async function stillPicture(item: JoinItem, settings: ItemSettings, frame: JoinFrame): Promise<PictureSource> {
  const rendered = await renderOutputFrame(
    item,
    {
      ...settings,
      format: "png",
      resizeMode: "both",
      width: frame.width,
      height: frame.height,
      fit: frame.fit,
      outputBackground: undefined,
      preventUpscale: false,
      layers: [],
    },
    0,
    false,
  );
  return {
    async draw(context) {
      context.drawImage(rendered, 0, 0);
    },
    empty: false,
    async close() {
      releaseCanvas(rendered);
    },
  };
}

const nothingToDraw: PictureSource = { async draw() {}, empty: false, async close() {} };

/** The writer a join adds its frames and sound to. */
interface JoinSink {
  start(): Promise<void>;
  addSound?(buffer: AudioBuffer): Promise<void>;
  /** Takes the canvas as it is now (or a whole decoded frame) for `time` on the output, lasting `duration`. */
  addFrame(canvas: HTMLCanvasElement, time: number, duration: number, whole?: VideoSample): Promise<void>;
  /** Whole decoded frames can be taken as they are. */
  readonly takesWholeFrames: boolean;
  finish(): Promise<Blob>;
  cancel(): Promise<void>;
}

async function videoSink(
  format: string,
  plan: JoinPlan,
  canvas: HTMLCanvasElement | undefined,
  maxBytes: number,
  signal: AbortSignal,
): Promise<JoinSink> {
  const container = JOIN_CONTAINERS[format]!;
  const { width, height } = plan.frame;
  let fullCodecString: string | undefined;
  if (container.video) {
    const probe = { width, height, bitrate: plan.videoBitrate, frameRate: plan.fps };
    if (!(await canEncodeVideo(container.video, probe))) {
      const fallback =
        format === "mp4" && (await canEncodeVideo("avc", { ...probe, fullCodecString: AVC_FALLBACK_CODEC }));
      if (!fallback) throw new Error(cannotEncodeVideo(format));
      fullCodecString = AVC_FALLBACK_CODEC;
    }
  }
  if (plan.soundNeeded) {
    const ok = await canEncodeAudio(container.audio, {
      numberOfChannels: JOIN_DEFAULTS.channels,
      sampleRate: JOIN_DEFAULTS.sampleRate,
    });
    if (!ok) throw new Error(cannotEncodeAudio(container.audio));
  }
  const target = new BufferTarget();
  const output = new Output({ format: outputFormatOf(format), target });
  let video: VideoSampleSource | undefined;
  if (container.video && canvas) {
    video = new VideoSampleSource({ codec: container.video, bitrate: plan.videoBitrate, fullCodecString });
    output.addVideoTrack(video, { frameRate: plan.fps });
  }
  let audio: AudioBufferSource | undefined;
  if (plan.soundNeeded) {
    audio = new AudioBufferSource(
      container.audio === "pcm-s16"
        ? { codec: "pcm-s16" }
        : { codec: container.audio, bitrate: JOIN_DEFAULTS.audioBitrate },
    );
    output.addAudioTrack(audio);
  }
  return {
    start: () => output.start(),
    addSound: audio ? (buffer) => audio.add(buffer) : undefined,
    takesWholeFrames: true,
    async addFrame(drawn, time, duration, whole) {
      const sample = whole ?? new VideoSample(drawn, { timestamp: time, duration });
      try {
        sample.setTimestamp(time);
        sample.setDuration(duration);
        await video!.add(sample);
      } finally {
        sample.close();
      }
    },
    async finish() {
      video?.close();
      audio?.close();
      await output.finalize();
      signal.throwIfAborted();
      const bytes = target.buffer;
      if (!bytes || bytes.byteLength === 0 || bytes.byteLength > maxBytes) throw new Error(outputTooLarge(maxBytes));
      const blob = new Blob([bytes], { type: container.mime });
      const probed = await probeMedia(blob);
      const decodes = await verifyDecodes(blob).catch(() => ({ videoDecoded: false, audioDecoded: false }));
      signal.throwIfAborted();
      const soundOk = decodes.audioDecoded === plan.soundNeeded;
      const pictureOk = decodes.videoDecoded === isJoinVideo(format);
      if (!soundOk || !pictureOk || Math.abs(probed.duration - plan.length) > JOIN_TOLERANCE.duration)
        throw new Error(M.trackCheck);
      return blob;
    },
    async cancel() {
      if (output.state !== "finalized" && output.state !== "canceled") await output.cancel().catch(() => undefined);
    },
  };
}

function gifSink(items: readonly JoinItem[], plan: JoinPlan, options: JoinOptions, maxBytes: number): JoinSink {
  const settings = options.gif ?? items[0]!.settings;
  const colors = settings.gifColors ?? 256;
  const dither = settings.gifDither ?? true;
  const transparent = options.transparent === true;
  const { width, height } = plan.frame;
  const budget = Math.ceil(plan.length * plan.fps) + items.length;
  const output = new GifOutput(
    gifJoinBuffer(width, height, budget, maxBytes),
    width,
    height,
    gifPalette(colors, transparent),
    gifLoopCount(settings),
  );
  const encoder = defaultFrameEncoder();
  const pipeline = new FramePipeline(encoder, output, budget, () => undefined);
  let frames = 0;
  const mapBuffer = (error: unknown) => {
    if (error instanceof Error && error.message === GIF_MESSAGES.buffer) throw new Error(M.gifBuffer);
    throw error;
  };
  return {
    start: async () => undefined,
    takesWholeFrames: false,
    async addFrame(canvas, time, duration) {
      const delay = gifJoinDelay(time, duration);
      if (delay === 0) return;
      if (++frames > 300) throw new Error(M.gifTooManyFrames);
      const rgba = framePixels(canvas);
      await pipeline.add({ rgba, width, height, colors, dither, transparent, delay, disposal: 2 }).catch(mapBuffer);
    },
    async finish() {
      await pipeline.drain().catch(mapBuffer);
      encoder.close();
      const blob = output.finish();
      const player = await openGif(blob, true);
      try {
        await player.draw(createCanvas(width, height), 0);
        if (Math.abs(player.duration - plan.length) > JOIN_TOLERANCE.gifDuration) throw new Error(M.gifDuration);
      } finally {
        player.close();
      }
      return blob;
    },
    async cancel() {
      encoder.close();
    },
  };
}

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
        ...retimeLayers(sharedAudio(options), part.from - origin, part.length, part.sourceStart),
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
  const { start, end } = planJoin(items, "wav", { maxBytes, maxSide, imageSeconds }, options, validateLayers).window;
  const length = end - start;
  const first = items[0]!;
  const { createMp3Road } = await import("../mp3");
  const road = createMp3Road({ exportLayered: createLayeredRoad({ renderOutputFrame, videoBitrateFor }) });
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
