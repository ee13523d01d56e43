// The rules every GIF output shares: frame rate, loop value, frame delays and buffer size.
import { SETTING_DEFAULTS, SETTING_LIMITS } from "../../model/defaults";
import type { GifLoop } from "../../model/media-item";
import { GIF_MESSAGES as MSG } from "./messages";
import { GIF_BUFFER } from "./meta";

type RateSettings = { gifFps?: number };
type LoopSettings = { gifLoop?: GifLoop | string; gifRepeat?: number };

function isIntegerIn(value: unknown, range: { min: number; max: number }): value is number {
  return typeof value === "number" && Number.isInteger(value) && value >= range.min && value <= range.max;
}

/** Frames per second: `gifFps`, 10 when absent; an integer from 1 to 30. */
export function gifFrameRate(settings: RateSettings): number {
  const fps = settings.gifFps ?? SETTING_DEFAULTS.gifFps;
  if (!isIntegerIn(fps, SETTING_LIMITS.gifFps)) throw new Error(MSG.frameRate);
  return fps;
}

/** A repeat count of 1 to 100, or the repeat sentence. */
export function checkedRepeatCount(repeat: unknown): number {
  if (!isIntegerIn(repeat, SETTING_LIMITS.gifRepeat)) throw new Error(MSG.repeatCount);
  return repeat;
}

/** The writer's loop value: 0 plays forever, undefined plays once (no looping extension), else the repeat count. */
export function gifLoopCount(settings: LoopSettings): number | undefined {
  const loop = settings.gifLoop ?? SETTING_DEFAULTS.gifLoop;
  if (loop === "forever") return 0;
  if (loop === "once") return undefined;
  if (loop === "repeat") return checkedRepeatCount(settings.gifRepeat);
  throw new Error(MSG.repeatCount);
}

/**
 * Delay of frame i in centiseconds for a range of `length` seconds at `fps`: differences of the
 * rounded cumulative times, so the delays add up to the rounded length and the last frame is cut
 * at the end of the range. Never below 1.
 */
export function gifFrameDelay(index: number, fps: number, length: number): number {
  const end = Math.round(Math.min(length, (index + 1) / fps) * 100);
  return Math.max(1, end - Math.round((index / fps) * 100));
}

/** Bytes of the output buffer for `frames` frames of width × height. */
export function gifBufferSize(width: number, height: number, frames: number): number {
  const { maxBytes, perPixel, perFrame, header } = GIF_BUFFER;
  return Math.min(maxBytes, Math.ceil(width * height * frames * perPixel) + frames * perFrame + header);
}
