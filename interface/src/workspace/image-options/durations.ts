// How long a still image lasts when it becomes video: the texts of its duration button and
// what the workspace does with the answers of the image-duration dialog.
import { isValidImageDuration } from "../../model/image-duration";
import type { MediaItem } from "../../model/media-item";
import { becomesVideo } from "../export/export-run";
import { clearResult } from "../item";

export const DURATION_TEXTS = {
  tooltip: "Edit image duration",
  title: "Image duration",
  field: "Duration (seconds)",
  fieldName: (name: string) => `Image duration for ${name}`,
  asDefault: "Set as default for this batch",
  asDefaultNote: "Changes the duration for images that use the batch default. Other overrides stay the same.",
  useDefault: (seconds: number) => `Use default (${seconds.toFixed(2)} s)`,
} as const;

export const durationButtonText = (seconds: number) => `${seconds.toFixed(2)} s`;

export function durationButtonName(name: string, seconds: number): string {
  return `Change image duration for ${name}: ${seconds} ${seconds === 1 ? "second" : "seconds"}`;
}

/** Where the batch default lives, and whether anything may change now. */
export interface DurationHost {
  queue: MediaItem[];
  defaultImageSeconds: number;
  /** An export or another operation runs. */
  busy: boolean;
  revoke?: (url: string) => void;
}

function resetOutput(item: MediaItem, revoke?: (url: string) => void): void {
  if (!becomesVideo(item, item.settings)) return;
  clearResult(item, revoke);
  delete item.estimate;
  delete item.error;
  item.status = "Ready";
}

function setOwnSeconds(item: MediaItem, seconds: number | undefined, revoke?: (url: string) => void): void {
  if (item.sequenceSeconds === seconds) return;
  if (seconds === undefined) delete item.sequenceSeconds;
  else item.sequenceSeconds = seconds;
  resetOutput(item, revoke);
}

/**
 * A valid new default replaces the old one, and every image that follows the default and
 * becomes video starts afresh. Answers whether the default changed.
 */
export function setDefaultImageSeconds(host: DurationHost, seconds: number): boolean {
  if (host.busy || !isValidImageDuration(seconds) || seconds === host.defaultImageSeconds) return false;
  host.defaultImageSeconds = seconds;
  for (const item of host.queue) if (item.sequenceSeconds === undefined) resetOutput(item, host.revoke);
  return true;
}

/**
 * The dialog's save: as the batch default the item then follows the default; otherwise it keeps
 * its own duration, unless that equals the default. An invalid value saves nothing.
 */
export function saveImageDuration(host: DurationHost, item: MediaItem, seconds: number, asDefault: boolean): void {
  if (host.busy || !isValidImageDuration(seconds)) return;
  if (asDefault) {
    setDefaultImageSeconds(host, seconds);
    setOwnSeconds(item, undefined, host.revoke);
  } else {
    setOwnSeconds(item, seconds === host.defaultImageSeconds ? undefined : seconds, host.revoke);
  }
}

/** "Use default": the item follows the batch default again. */
export function resetImageDuration(host: DurationHost, item: MediaItem): void {
  if (!host.busy) setOwnSeconds(item, undefined, host.revoke);
}
