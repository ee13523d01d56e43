// The measured size estimate: the preview's own encoded section plus up to two more short
// sections of the selection, scaled up to its whole length.
import type { ItemSettings, MediaItem } from "../../model/media-item.ts";
import type { ExportResult, SizeEstimate } from "../../model/records.ts";
import { throwIfCancelled } from "../cancel.ts";
import { ESTIMATE_METHODS as METHOD, measuredSections } from "./messages.ts";

/** A range of the source that was encoded, and the bytes it took. */
export interface EncodedSection {
  start: number;
  end: number;
  bytes: number;
}

export type SectionEncoder = (
  item: MediaItem,
  settings: ItemSettings,
  onProgress?: (fraction: number) => void,
  signal?: AbortSignal,
) => Promise<ExportResult>;

/** Selections up to this long are measured by the preview's section alone. */
const SHORT_CLIP_SECONDS = 4;
const MAX_SECTIONS = 3;

/** The dispatcher, loaded on the first measurement (it loads every road). */
const dispatcher: SectionEncoder = async (...args) => (await import("../export-item.ts")).exportItem(...args);

export async function estimateFromSections(
  item: MediaItem,
  settings: ItemSettings,
  preview: EncodedSection,
  signal?: AbortSignal,
  encode: SectionEncoder = dispatcher,
): Promise<SizeEstimate> {
  return startSectionEstimate(item, settings, preview, signal, encode)(preview.bytes);
}

/** A measured estimate whose preview section's byte count comes later. */
export type PendingEstimate = (previewBytes: number) => Promise<SizeEstimate>;

/**
 * `estimateFromSections` for a preview section that is still being encoded: its extra sections
 * start now, beside it (each export spends most of its time setting up and finishing its codecs
 * rather than on the cores), and the answer takes the preview section's bytes once known. Which
 * sections are measured depends only on where they start, so the outcome is the same; a failure
 * is the first failing section in order.
 */
export function startSectionEstimate(
  item: MediaItem,
  settings: ItemSettings,
  preview: { start: number; end: number },
  signal?: AbortSignal,
  encode: SectionEncoder = dispatcher,
): PendingEstimate {
  const { start } = settings;
  const end = settings.end ?? item.duration;
  const length = end - start;
  if (length <= SHORT_CLIP_SECONDS) {
    return async (bytes) => ({ low: bytes, high: bytes, method: METHOD.shortClip });
  }

  const sectionLength = settings.format === "gif" ? 1 : 0.75;
  const ranges: Array<{ start: number; end: number }> = [];
  for (const candidate of [start, (start + end - sectionLength) / 2, end - sectionLength]) {
    if (ranges.length + 1 >= MAX_SECTIONS) break;
    if ([preview, ...ranges].some((section) => Math.abs(section.start - candidate) < sectionLength / 2)) continue;
    ranges.push({ start: candidate, end: Math.min(end, candidate + sectionLength) });
  }
  // Settles, never rejects: nothing is left unhandled when the answer is never asked for.
  const results = Promise.allSettled(
    ranges.map(async (range) => {
      throwIfCancelled(signal); // nothing more starts once the user cancelled
      return encode(item, { ...settings, ...range }, undefined, signal);
    }),
  );
  return async (previewBytes) => {
    const settled = await results;
    throwIfCancelled(signal);
    const held: EncodedSection[] = [{ ...preview, bytes: previewBytes }];
    for (const [i, result] of settled.entries()) {
      if (result.status === "rejected") throw result.reason;
      held.push({ ...ranges[i]!, bytes: result.value.bytes });
    }
    const bytes = held.reduce((sum, section) => sum + section.bytes, 0);
    const seconds = held.reduce((sum, section) => sum + (section.end - section.start), 0);
    const estimate = (bytes / seconds) * length;
    return { low: estimate, high: estimate, method: measuredSections(held.length) };
  };
}
