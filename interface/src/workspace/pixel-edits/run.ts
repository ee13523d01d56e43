// The run of a pixel edit over the panel's items: each image edited in turn into an offered
// preview; failed cutouts go on to the generative offer, other failures become problems.
import type { MediaItem } from "../../model/media-item";
import { groupedBytes, runStatus, type Problem, type RunHooks } from "../assistant/run-records";
import type { PixelEditKind, PixelEditOptions } from "./apply-edit";
import { CutoutFailed } from "./cutout-failed";
import { PIXEL_EDIT_TEXTS as T } from "./messages";

/** One offered result: the new PNG and its object URL, owned by the panel until kept or discarded. */
export interface EditedPreview {
  source: MediaItem;
  file: File;
  url: string;
}

export interface PixelEditOutcome {
  previews: EditedPreview[];
  /** Images whose cutout could not isolate the subject. */
  cutoutFailed: MediaItem[];
  problems: Problem[];
  message: string;
  announcement: string;
  /** The generative edit to offer for exactly these images, with its reason. */
  offer?: { items: MediaItem[]; reason: string };
}

export interface PixelEditSeams {
  edit?: (item: MediaItem, kind: PixelEditKind, options: PixelEditOptions) => Promise<File>;
  objectUrl?: (file: File) => string;
}

/** The engine's edit, loaded on first use. */
const engineEdit: NonNullable<PixelEditSeams["edit"]> = async (item, kind, options) =>
  (await import("./apply-edit")).applyLocalPixelEdit(item, kind, options);

export async function runPixelEdit(
  items: readonly MediaItem[],
  kind: PixelEditKind,
  hooks: RunHooks,
  { edit = engineEdit, objectUrl = (file) => URL.createObjectURL(file) }: PixelEditSeams = {},
): Promise<PixelEditOutcome> {
  const images = items.filter((item) => item.kind === "image");
  const outcome: PixelEditOutcome = { previews: [], cutoutFailed: [], problems: [], message: "", announcement: "" };
  hooks.log(T.started);
  for (const [index, item] of images.entries()) {
    if (hooks.signal.aborted) break;
    hooks.setStatus(runStatus(hooks.batch, index + 1, images.length));
    try {
      const file = await edit(item, kind, { signal: hooks.signal, onProgress: hooks.onProgress });
      if (hooks.signal.aborted) break;
      hooks.log(T.created(file.name, groupedBytes(file.size)));
      outcome.previews.push({ source: item, file, url: objectUrl(file) });
    } catch (error) {
      if (hooks.signal.aborted) break;
      const message = error instanceof Error ? error.message : String(error);
      hooks.log(T.failed(item.name, message));
      if (error instanceof CutoutFailed) outcome.cutoutFailed.push(item);
      else outcome.problems.push({ name: item.name, message });
    }
  }
  if (outcome.previews.length > 0) {
    const count = outcome.previews.length;
    outcome.message = hooks.batch ? T.previewsReady(count) : T.previewReady;
    if (outcome.cutoutFailed.length === 0 && outcome.problems.length === 0) {
      outcome.announcement = hooks.batch ? T.announceMany(count) : T.announceOne;
    }
  }
  if (outcome.cutoutFailed.length > 0) {
    outcome.offer = { items: outcome.cutoutFailed, reason: T.offerReason };
    // Nothing was made: the line says why, beside the offer of the generative edit.
    if (outcome.previews.length === 0) outcome.message = T.cutoutFailed;
  }
  hooks.setStatus("");
  return outcome;
}
