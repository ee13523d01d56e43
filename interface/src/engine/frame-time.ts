// The source time of the still frame that an image output takes from a video.
import { ENGINE_MESSAGES as MSG } from "./messages.ts";

type FrameItem = { duration: number; cursor?: number; frameRate?: number };
type FrameSettings = { start: number; framePosition?: string; frameTime?: number; frameNumber?: number };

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

/** The time of the frame a still output (an image, an icon) takes: the still-frame time of a video, else 0. */
export function outputFrameTime(item: FrameItem & { kind: string }, settings: FrameSettings): number {
  return item.kind === "video" ? stillFrameTime(item, settings) : 0;
}
