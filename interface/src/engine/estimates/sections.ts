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
  const { start } = settings;
  const end = settings.end ?? item.duration;
  const length = end - start;
  if (length <= SHORT_CLIP_SECONDS) return { low: preview.bytes, high: preview.bytes, method: METHOD.shortClip };

  const sectionLength = settings.format === "gif" ? 1 : 0.75;
  // Which sections are measured depends only on where they start, so they are chosen first and
  // encoded at the same time: each export spends most of its time setting up and finishing its
  // codecs rather than on the cores. A failure is reported as the first failing one in order.
  const ranges: Array<{ start: number; end: number }> = [];
  for (const candidate of [start, (start + end - sectionLength) / 2, end - sectionLength]) {
    if (ranges.length + 1 >= MAX_SECTIONS) break;
    if ([preview, ...ranges].some((section) => Math.abs(section.start - candidate) < sectionLength / 2)) continue;
    ranges.push({ start: candidate, end: Math.min(end, candidate + sectionLength) });
  }
  const results = await Promise.allSettled(
    ranges.map(async (range) => {
      throwIfCancelled(signal); // nothing more starts once the user cancelled
      return encode(item, { ...settings, ...range }, undefined, signal);
    }),
  );
  throwIfCancelled(signal);
  const held: EncodedSection[] = [preview];
  for (const [i, result] of results.entries()) {
    if (result.status === "rejected") throw result.reason;
    held.push({ ...ranges[i]!, bytes: result.value.bytes });
  }
  const bytes = held.reduce((sum, section) => sum + section.bytes, 0);
  const seconds = held.reduce((sum, section) => sum + (section.end - section.start), 0);
  const estimate = (bytes / seconds) * length;
  return { low: estimate, high: estimate, method: measuredSections(held.length) };
}
