// How long a still image lasts when it becomes video: the texts of its duration button and
// what the workspace does with the answers of the image-duration dialog.
import { imageSecondsOf, isValidImageDuration } from "../../model/image-duration";
import type { MediaItem } from "../../model/media-item";
import { becomesVideo } from "../export/export-run";
import { clearResult } from "../item";
import { setDefaultImageSeconds } from "../joins/actions";
import { isBusy, type WorkspaceState } from "../state";

export const DURATION_TEXTS = {
  tooltip: "Edit image duration",
  title: "Image duration",
  field: "Duration (seconds)",
  fieldName: (name: string) => `Image duration for ${name}`,
  asDefault: "Set as default for this batch",
  asDefaultNote: "Changes the duration for images that use the batch default. Other overrides stay the same.",
  useDefault: (seconds: number) => `Use default (${seconds.toFixed(2)} s)`,
} as const;

/** What a row or the file editor needs for an item's duration button. */
export interface DurationButtons {
  /**
   * The item's hold when it is a still that becomes video, or any still of a joined or combined
   * output (`joined`); else undefined (no button).
   */
  secondsOf(item: MediaItem, joined?: boolean): number | undefined;
  open(item: MediaItem, button: HTMLButtonElement): void;
}

/** The duration buttons of a workspace whose batch default is `defaults.seconds`. */
export function durationButtons(defaults: { seconds: number }, open: DurationButtons["open"]): DurationButtons {
  return {
    secondsOf: (item, joined = false) =>
      (joined ? item.kind === "image" : becomesVideo(item, item.settings))
        ? imageSecondsOf(item, defaults.seconds)
        : undefined,
    open,
  };
}

export const durationButtonText = (seconds: number) => `${seconds.toFixed(2)} s`;

export function durationButtonName(name: string, seconds: number): string {
  return `Change image duration for ${name}: ${seconds} ${seconds === 1 ? "second" : "seconds"}`;
}

type Revoke = (url: string) => void;

function resetOutput(item: MediaItem, revoke?: Revoke): void {
  if (!becomesVideo(item, item.settings)) return;
  clearResult(item, revoke);
  delete item.estimate;
  delete item.error;
  item.status = "Ready";
}

function setOwnSeconds(item: MediaItem, seconds: number | undefined, revoke?: Revoke): void {
  if (item.sequenceSeconds === seconds) return;
  if (seconds === undefined) delete item.sequenceSeconds;
  else item.sequenceSeconds = seconds;
  resetOutput(item, revoke);
}

/**
 * The dialog's save: as the batch default the item then follows the default; otherwise it keeps
 * its own duration, unless that equals the default. An invalid value saves nothing, and nothing
 * changes while the workspace is busy.
 */
export function saveImageDuration(
  host: WorkspaceState,
  item: MediaItem,
  seconds: number,
  asDefault: boolean,
  revoke?: Revoke,
): void {
  if (isBusy(host) || !isValidImageDuration(seconds)) return;
  if (asDefault) {
    setDefaultImageSeconds(host, seconds, revoke);
    setOwnSeconds(item, undefined, revoke);
  } else {
    setOwnSeconds(item, seconds === host.join.sequence.seconds ? undefined : seconds, revoke);
  }
}

/** "Use default": the item follows the batch default again. */
export function resetImageDuration(host: WorkspaceState, item: MediaItem, revoke?: Revoke): void {
  if (!isBusy(host)) setOwnSeconds(item, undefined, revoke);
}
