// Keeping offered previews: the workspace adds their files as new items; what it took leaves the
// preview list, and the texts say how many were kept and how many could not be added.
import type { EditedPreview } from "./run";
import { PIXEL_EDIT_TEXTS as T } from "./messages";

export interface KeepOutcome {
  /** Previews still offered, in list order; the index on show returns to 0. */
  remaining: EditedPreview[];
  message: string;
  announcement: string;
}

/** The label of the keep button: one file, or the batch's count. */
export function keepLabel(batch: boolean, count: number): string {
  return batch ? T.keepMany(count) : T.keepOne;
}

export async function keepPreviews(
  previews: readonly EditedPreview[],
  onKeep: (files: File[]) => Promise<ReadonlySet<File>>,
  revoke: (url: string) => void = (url) => URL.revokeObjectURL(url),
): Promise<KeepOutcome> {
  let added: ReadonlySet<File>;
  try {
    added = await onKeep(previews.map((preview) => preview.file));
  } catch (error) {
    return {
      remaining: [...previews],
      message: error instanceof Error ? error.message : String(error),
      announcement: "",
    };
  }
  const remaining: EditedPreview[] = [];
  for (const preview of previews) {
    if (added.has(preview.file)) revoke(preview.url);
    else remaining.push(preview);
  }
  const kept = previews.length - remaining.length;
  if (remaining.length > 0) return { remaining, message: T.partlyKept(kept, remaining.length), announcement: "" };
  if (kept === 0) return { remaining, message: "", announcement: "" };
  return kept === 1
    ? { remaining, message: T.keptOne, announcement: T.announceKeptOne }
    : { remaining, message: T.keptMany(kept), announcement: T.announceKeptMany(kept) };
}
