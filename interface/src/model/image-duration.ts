// How long a still image shows in a slideshow or a join.
import { SETTING_LIMITS } from "./defaults";
import type { MediaItem } from "./media-item";

/** Seconds an image may show: 0.1 to 10. */
export const imageDurationLimits = SETTING_LIMITS.sequenceSeconds;

/** A finite number of seconds from 0.1 to 10 inclusive. */
export function isValidImageDuration(seconds: unknown): seconds is number {
  return (
    typeof seconds === "number" &&
    Number.isFinite(seconds) &&
    seconds >= imageDurationLimits.min &&
    seconds <= imageDurationLimits.max
  );
}

/** The image's own `sequenceSeconds` when set, else the default. */
export function imageSecondsOf(item: Pick<MediaItem, "sequenceSeconds">, seconds: number): number {
  return item.sequenceSeconds ?? seconds;
}

/** The part of an item a sequence uses: a still image from 0 to its hold (or `seconds`), any other item its trim. */
export function clipRangeOf(
  item: Pick<MediaItem, "kind" | "duration" | "sequenceSeconds" | "settings">,
  seconds: number,
): { start: number; end: number } {
  if (item.kind === "image") return { start: 0, end: imageSecondsOf(item, seconds) };
  return { start: item.settings.start, end: item.settings.end ?? item.duration };
}
