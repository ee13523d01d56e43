// Which source times an image sequence takes from a video, and how its entries are named.
import { SETTING_DEFAULTS, SETTING_LIMITS } from "../../model/defaults.ts";
import { isCanvasFormat } from "../../model/formats.ts";
import { SEQUENCE_MESSAGES as MSG } from "./messages.ts";

type FrameItem = { duration: number };
type FrameSettings = { start: number; end?: number; sequenceFps?: number };

/** A video exported to an image format other than "ico" with `imageMode` "sequence". */
export function isImageSequence(item: { kind: string }, settings: { format: string; imageMode?: string }): boolean {
  return item.kind === "video" && isCanvasFormat(settings.format) && settings.imageMode === "sequence";
}

/** The source times of an image sequence: `start` + k/rate, at most 60 of them. */
export function sequenceFrameTimes(item: FrameItem, settings: FrameSettings): number[] {
  const rate = settings.sequenceFps ?? SETTING_DEFAULTS.sequenceFps;
  if (
    typeof rate !== "number" ||
    !Number.isFinite(rate) ||
    rate < SETTING_LIMITS.sequenceFps.min ||
    rate > SETTING_LIMITS.sequenceFps.max
  ) {
    throw new Error(MSG.sequenceRate);
  }
  const { start } = settings;
  const end = settings.end ?? item.duration;
  if (
    !Number.isFinite(start) ||
    !Number.isFinite(end) ||
    start < 0 ||
    !(start < end) ||
    end > item.duration + SETTING_LIMITS.endTolerance
  ) {
    throw new Error(MSG.sequenceTrim);
  }
  const count = Math.ceil((end - start) * rate - 1e-8);
  if (count > SETTING_LIMITS.sequenceMaxStills) throw new Error(MSG.sequenceTooManyFrames);
  return Array.from({ length: count }, (_, k) => start + k / rate);
}

/** Seconds with exactly two decimals and " s" (3.5 reads "3.50 s"). */
export function formatSeconds(seconds: number): string {
  return `${seconds.toFixed(2)} s`;
}

/** Name of frame k (from 0) at time t: "frame-0002-2-500s.png" for k 1 at 2.5 s. */
export function sequenceEntryName(index: number, time: number, format: string): string {
  const number = String(index + 1).padStart(4, "0");
  return `frame-${number}-${time.toFixed(3).replace(".", "-")}s.${format}`;
}
