// Which source times still frames and image sequences take from a video, and how their times read.
import { MSG } from "./messages.ts";

type FrameItem = { duration: number; cursor?: number; frameRate?: number; kind?: string };
type FrameSettings = {
  format?: string;
  start: number;
  end?: number;
  imageMode?: string;
  framePosition?: string;
  frameTime?: number;
  frameNumber?: number;
  sequenceFps?: number;
};

export const SEQUENCE_MAX_FRAMES = 60;
export const SEQUENCE_MIN_FPS = 0.1;
export const SEQUENCE_MAX_FPS = 30;
/** How far `end` may pass the source's duration. */
export const END_SLACK_SECONDS = 0.05;

const SEQUENCE_IMAGE_FORMATS = new Set(["png", "jpg", "webp", "avif"]);

/** A video exported to an image format other than "ico" with `imageMode` "sequence". */
export function isImageSequence(item: { kind: string }, settings: { format: string; imageMode?: string }): boolean {
  return item.kind === "video" && SEQUENCE_IMAGE_FORMATS.has(settings.format) && settings.imageMode === "sequence";
}

/** The source time of the single still frame that an image output takes from a video. */
export function stillFrameTime(item: FrameItem, settings: FrameSettings): number {
  let time: number;
  if (settings.framePosition === "time") {
    time = settings.frameTime ?? item.cursor ?? settings.start;
  } else if (settings.framePosition === "number") {
    const rate = item.frameRate;
    const frame = settings.frameNumber ?? 0;
    if (rate === undefined || !Number.isFinite(rate) || rate <= 0 || !Number.isInteger(frame) || frame < 0) {
      throw new Error(MSG.frameNumberInvalid);
    }
    time = frame / rate;
  } else {
    time = item.cursor ?? settings.start;
  }
  if (typeof time !== "number" || !Number.isFinite(time) || time < 0 || !(time < item.duration)) {
    throw new Error(MSG.frameTimeInvalid);
  }
  return time;
}

/** The source times of an image sequence: `start` + k/rate, at most 60 of them. */
export function sequenceFrameTimes(item: FrameItem, settings: FrameSettings): number[] {
  const rate = settings.sequenceFps ?? 1;
  if (typeof rate !== "number" || !Number.isFinite(rate) || rate < SEQUENCE_MIN_FPS || rate > SEQUENCE_MAX_FPS) {
    throw new Error(MSG.sequenceRate);
  }
  const { start } = settings;
  const end = settings.end ?? item.duration;
  if (
    !Number.isFinite(start) ||
    !Number.isFinite(end) ||
    start < 0 ||
    !(start < end) ||
    end > item.duration + END_SLACK_SECONDS
  ) {
    throw new Error(MSG.sequenceTrim);
  }
  const count = Math.ceil((end - start) * rate - 1e-8);
  if (count > SEQUENCE_MAX_FRAMES) throw new Error(MSG.sequenceTooManyFrames);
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
