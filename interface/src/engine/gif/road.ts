// Animated GIF output of a video or animated-GIF item: the kept range at the GIF frame rate,
// each frame drawn at the output size, quantised to a fixed palette and compressed, written in
// order into one buffer. Frames come from one reader per export; quantising and compression run
// in the frame encoder (workers in the window) while the next frames are read.
import { SETTING_DEFAULTS } from "../../model/defaults";
import type { Layer } from "../../model/layer";
import type { ItemSettings, MediaItem } from "../../model/media-item";
import type { ExportResult } from "../../model/records";
import { throwIfCancelled } from "../cancel";
import type { FrameReader, OutputSize, ReadPicture } from "../still";
import type { FrameEncoder } from "./frame-encoder";
import type { GifFrameJob } from "./frame-job";
import { GIF_MESSAGES as MSG } from "./messages";
import { GIF_MIN_WIDTH, GIF_TRIM_TOLERANCE, gifLimits } from "./meta";
import { gifPalette } from "./palette";
import { gifBufferSize, gifFrameDelay, gifFrameRate, gifLoopCount } from "./rules";
import { GifOutput } from "./writer";

type Progress = (fraction: number) => void;

/** A layer list loaded once: draws its visual layers on a frame at a time; closed on every path. */
export interface PreparedLayers {
  draw(canvas: HTMLCanvasElement, time: number): HTMLCanvasElement | Promise<HTMLCanvasElement>;
  close(): void;
}

/** What the road takes from the rest of the engine; tests hand in their own. */
export interface GifRoadDeps {
  outputDimensions(item: MediaItem, settings: ItemSettings): OutputSize;
  openFrames(item: MediaItem, times: readonly number[]): Promise<FrameReader>;
  /** The output frame of a source picture, without layers. */
  compose(item: MediaItem, settings: ItemSettings, picture: ReadPicture, size: OutputSize): HTMLCanvasElement;
  prepareLayers(layers: readonly Layer[]): Promise<PreparedLayers>;
  frameEncoder(): FrameEncoder;
  readPixels(canvas: HTMLCanvasElement, underlay?: string): Uint8ClampedArray;
  /** Lets the interface run between frames (a zero-delay timer). */
  yieldToEvents(): Promise<void>;
}

export { yieldToEvents } from "../yield";

/** An opaque GIF's frames are flattened onto white. */
export const OPAQUE_UNDERLAY = "#ffffff";

/** Everything the frame loop needs, after every check has passed. */
interface GifPlan {
  size: OutputSize;
  times: number[];
  fps: number;
  length: number;
  colors: number;
  transparent: boolean;
  output: GifOutput;
}

/** The checks of a GIF export in their order; the first that fails gives the sentence. */
function planGif(item: MediaItem, settings: ItemSettings, outputDimensions: GifRoadDeps["outputDimensions"]): GifPlan {
  if (item.kind === "image" || !item.width) throw new Error(MSG.needsMotion);
  const start = settings.start;
  const end = settings.end ?? item.duration;
  const length = end - start;
  const size = outputDimensions(item, settings);
  const fps = gifFrameRate(settings);
  if (
    !Number.isFinite(length) ||
    !(length > 0) ||
    length > gifLimits.seconds + GIF_TRIM_TOLERANCE.length ||
    !(start >= 0) ||
    !(end <= item.duration + GIF_TRIM_TOLERANCE.end)
  ) {
    throw new Error(MSG.trim);
  }
  const { width, height } = size;
  if (width < GIF_MIN_WIDTH || width > gifLimits.width || height > gifLimits.height) throw new Error(MSG.size);
  const count = Math.max(1, Math.ceil(length * fps - GIF_TRIM_TOLERANCE.length));
  if (count > gifLimits.frames) throw new Error(MSG.frames);
  const colors = settings.gifColors ?? SETTING_DEFAULTS.gifColors;
  const transparent = settings.outputBackground?.transparent === true;
  const palette = gifPalette(colors, transparent);
  const output = new GifOutput(gifBufferSize(width, height, count), width, height, palette, gifLoopCount(settings));
  const times = Array.from({ length: count }, (_, i) => start + i / fps);
  return { size, times, fps, length, colors, transparent, output };
}

/**
 * Writes frames in order from a pipeline of encodes: keeps at most `encoder.depth` frames in
 * flight, appends each as soon as it and all before it are done, and reports progress per frame.
 */
export class FramePipeline {
  private readonly pending: Promise<Uint8Array>[] = [];
  private written = 0;

  constructor(
    private readonly encoder: FrameEncoder,
    private readonly output: GifOutput,
    private readonly count: number,
    private readonly progress: Progress,
  ) {}

  async add(job: GifFrameJob): Promise<void> {
    const encoded = this.encoder.encode(job);
    encoded.catch(() => undefined); // awaited in order below; a failure is not left unhandled meanwhile
    this.pending.push(encoded);
    while (this.pending.length >= this.encoder.depth) await this.appendOldest();
  }

  async drain(): Promise<void> {
    while (this.pending.length > 0) await this.appendOldest();
  }

  private async appendOldest(): Promise<void> {
    this.output.append(await this.pending.shift()!);
    this.written++;
    this.progress(this.written / this.count);
  }
}

export function createGifRoad(deps: GifRoadDeps) {
  /** The animated GIF of the item's kept range. */
  async function encodeAnimatedGif(
    item: MediaItem,
    settings: ItemSettings,
    onProgress: Progress = () => undefined,
    signal?: AbortSignal,
  ): Promise<Blob> {
    const plan = planGif(item, settings, deps.outputDimensions);
    const { size, times, fps, length, colors, transparent, output } = plan;
    const dither = settings.gifDither ?? SETTING_DEFAULTS.gifDither;
    const layers = await deps.prepareLayers(settings.layers ?? []);
    try {
      const reader = await deps.openFrames(item, times);
      const encoder = deps.frameEncoder();
      // The next picture is asked for before this one is drawn, so that decoding never waits on drawing.
      let upcoming: Promise<ReadPicture> | undefined;
      try {
        const pipeline = new FramePipeline(encoder, output, times.length, onProgress);
        for (const [i, time] of times.entries()) {
          throwIfCancelled(signal);
          const picture = await (upcoming ?? reader.next());
          upcoming = i + 1 < times.length ? reader.next() : undefined;
          upcoming?.catch(() => undefined);
          let canvas: HTMLCanvasElement;
          try {
            canvas = deps.compose(item, settings, picture, size);
          } finally {
            picture.release();
          }
          await layers.draw(canvas, time);
          const rgba = deps.readPixels(canvas, transparent ? undefined : OPAQUE_UNDERLAY);
          canvas.width = 0;
          await pipeline.add({
            rgba,
            width: size.width,
            height: size.height,
            colors,
            dither,
            transparent,
            delay: gifFrameDelay(i, fps, length),
            disposal: transparent ? 2 : undefined,
          });
          await deps.yieldToEvents();
        }
        await pipeline.drain();
      } finally {
        encoder.close();
        await upcoming?.then(
          (picture) => picture.release(),
          () => undefined,
        );
        await reader.close();
      }
    } finally {
      layers.close();
    }
    return output.finish();
  }

  /** The dispatcher's road: the GIF with its size. */
  async function exportGif(
    item: MediaItem,
    settings: ItemSettings,
    progress: Progress,
    signal?: AbortSignal,
  ): Promise<ExportResult> {
    const blob = await encodeAnimatedGif(item, settings, progress, signal);
    return { blob, bytes: blob.size };
  }

  return { encodeAnimatedGif, exportGif };
}
