// The calculated size estimate: immediate, no media work, so it may run on every settings change.
import type { ItemSettings, MediaItem } from "../../model/media-item.ts";
import type { SizeEstimate } from "../../model/records.ts";
import { audioBitrateFor, videoBitrateFor } from "./output-size.ts";
import { ESTIMATE_METHODS as METHOD } from "./messages.ts";

type EstimateItem = Pick<
  MediaItem,
  "kind" | "width" | "height" | "duration" | "audio" | "audioRate" | "audioChannels" | "audioBitrate" | "videoBitrate"
> & { sourceId?: string };

/** The expected size of the output, or undefined when it cannot be calculated (pictures, GIFs, icons, joins). */
export function estimateOutputSize(item: EstimateItem, settings: ItemSettings): SizeEstimate | undefined {
  const { start } = settings;
  const end = settings.end ?? item.duration;
  if (!Number.isFinite(start) || !Number.isFinite(end) || start < 0 || end <= start || end > item.duration + 0.05) {
    return undefined;
  }
  const length = end - start;
  const format = settings.format;
  if (format === "wav") {
    const rate = settings.audioSampleRate ?? item.audioRate;
    const channels = settings.audioChannels ?? item.audioChannels;
    if (!rate || !channels) return undefined;
    const bytes = Math.ceil(length * rate) * channels * 2;
    return { low: bytes + 44, high: bytes + 1_024, method: METHOD.wav };
  }
  if (format === "m4a" || format === "ogg" || format === "mp3") {
    const bytes = Math.round((length * audioBitrateFor(item, settings)) / 8 + 1_024);
    return { low: bytes, high: bytes, method: METHOD.audioBitrate };
  }
  if ((format !== "mp4" && format !== "webm") || item.sourceId !== undefined) return undefined;
  let video: number;
  try {
    video = videoBitrateFor(item, settings);
  } catch {
    return undefined;
  }
  const audio = item.audio && !settings.mute ? audioBitrateFor(item, settings) : 0;
  const bytes = (length * (video + audio)) / 8;
  return {
    low: Math.round(0.65 * bytes + 1_024),
    high: Math.round(1.35 * bytes + 4_096),
    method: METHOD.videoBitrate,
  };
}
