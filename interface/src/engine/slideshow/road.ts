// Still images combined into one animated GIF, each image one frame shown for its own duration.
import { imageSecondsOf, isValidImageDuration } from "../../model/image-duration";
import type { ItemSettings, MediaItem } from "../../model/media-item";
import { abortError } from "../cancel";
import {
  checkedRepeatCount,
  FramePipeline,
  gifBufferSize,
  gifLimits,
  gifPalette,
  GifOutput,
  type FrameEncoder,
} from "../gif";
import { SLIDESHOW_MESSAGES as MSG } from "./messages";
import { SLIDESHOW_LIMITS as LIMITS } from "./meta";

/** Built by the workspace from the batch settings. */
export interface SlideOptions {
  format: "gif";
  /** Default seconds per image; an image's own `sequenceSeconds` wins. */
  seconds: number;
  width: number;
  height: number;
  fit: "contain" | "cover" | "fill";
  /** Checked, not used by GIF slideshows. */
  fps: number;
  quality: number;
  /** The batch's `gifLoop` is not "once". */
  loop: boolean;
  /** Present with `gifLoop` "repeat". */
  repeat?: number;
  colors?: number;
  dither?: boolean;
  /** "#" and six hexadecimal digits. */
  background: string;
  transparent: boolean;
}

export interface SlideshowResult {
  blob: Blob;
  bytes: number;
  /** Seconds of the slideshow: the sum of the image durations (the delays written are rounded to centiseconds). */
  duration: number;
}

type Progress = (fraction: number) => void;
type SlideItem = Pick<
  MediaItem,
  | "kind"
  | "inputFormat"
  | "file"
  | "width"
  | "height"
  | "duration"
  | "sourceId"
  | "preview"
  | "settings"
  | "sequenceSeconds"
>;

export interface SlideshowDeps {
  /** An image's output frame at time 0, its own colour edit and layers applied. */
  render(item: SlideItem, settings: ItemSettings, time: number): Promise<HTMLCanvasElement>;
  frameEncoder(): FrameEncoder;
  /** The frame's pixels, laid on the colour when one is given. */
  readPixels(canvas: HTMLCanvasElement, underlay?: string): Uint8ClampedArray;
}

const HEX_COLOR = /^#[0-9a-f]{6}$/i;
const FITS = new Set(["contain", "cover", "fill"]);

const inRange = (value: unknown, range: { min: number; max: number }) =>
  typeof value === "number" && Number.isFinite(value) && value >= range.min && value <= range.max;
const integerIn = (value: unknown, range: { min: number; max: number }) =>
  Number.isInteger(value) && inRange(value, range);

function hasEnabledAudioLayer(settings: ItemSettings): boolean {
  return (settings.layers ?? []).some((layer) => {
    const { enabled, kind } = layer as { enabled?: boolean; kind?: string };
    return enabled === true && kind === "audio";
  });
}

const sumOf = (seconds: readonly number[]) => seconds.reduce((sum, one) => sum + one, 0);

/** The checks in their order; gives each image's duration in seconds. */
function checkSlideshow(items: readonly SlideItem[], options: SlideOptions): number[] {
  if (
    items.length < LIMITS.images.min ||
    items.length > LIMITS.images.max ||
    items.some((item) => item.kind !== "image")
  ) {
    throw new Error(MSG.images);
  }
  const durations = items.map((item) => imageSecondsOf(item, options.seconds));
  const total = sumOf(durations);
  if (!durations.every(isValidImageDuration) || !(total <= LIMITS.totalSeconds + LIMITS.totalTolerance))
    throw new Error(MSG.durations);
  const { width, height } = options;
  if (!integerIn(width, LIMITS.side) || !integerIn(height, LIMITS.side) || width * height > LIMITS.pixels)
    throw new Error(MSG.dimensions);
  if (
    options.format !== "gif" ||
    !integerIn(options.fps, LIMITS.fps) ||
    !inRange(options.quality, LIMITS.quality) ||
    !FITS.has(options.fit) ||
    typeof options.background !== "string" ||
    !HEX_COLOR.test(options.background)
  ) {
    throw new Error(MSG.settings);
  }
  if (items.some((item) => hasEnabledAudioLayer(item.settings))) throw new Error(MSG.audioLayers);
  if (width > gifLimits.width || height > gifLimits.height) throw new Error(MSG.gifSize);
  return durations;
}

function throwIfAborted(signal?: AbortSignal): void {
  if (signal?.aborted) throw abortError(MSG.aborted);
}

export function createSlideshow(deps: SlideshowDeps) {
  /** The images as one animated GIF, in list order. */
  return async function combineImages(
    items: readonly SlideItem[],
    options: SlideOptions,
    onProgress: Progress = () => undefined,
    signal?: AbortSignal,
  ): Promise<SlideshowResult> {
    const durations = checkSlideshow(items, options);
    const { width, height, transparent } = options;
    const colors = options.colors ?? 256;
    const dither = options.dither ?? true;
    const loop = options.repeat !== undefined ? checkedRepeatCount(options.repeat) : options.loop ? 0 : undefined;
    const palette = gifPalette(colors, transparent);
    const output = new GifOutput(gifBufferSize(width, height, items.length), width, height, palette, loop);

    const encoder = deps.frameEncoder();
    try {
      const pipeline = new FramePipeline(encoder, output, items.length, onProgress);
      for (const [k, item] of items.entries()) {
        throwIfAborted(signal);
        const settings: ItemSettings = {
          ...item.settings,
          format: "png",
          resizeMode: "both",
          width,
          height,
          fit: options.fit,
          outputBackground: undefined,
          preventUpscale: false,
        };
        const frame = await deps.render(item, settings, 0);
        const rgba = deps.readPixels(frame, transparent ? undefined : options.background);
        frame.width = 0;
        const delay = Math.max(1, Math.round(durations[k]! * 100));
        await pipeline.add({ rgba, width, height, colors, dither, transparent, delay, disposal: 2 });
        throwIfAborted(signal);
      }
      await pipeline.drain();
    } finally {
      encoder.close();
    }
    const blob = output.finish();
    return { blob, bytes: blob.size, duration: sumOf(durations) };
  };
}
