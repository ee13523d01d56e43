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
  const held: EncodedSection[] = [preview];
  for (const candidate of [start, (start + end - sectionLength) / 2, end - sectionLength]) {
    if (held.length >= MAX_SECTIONS) break;
    if (held.some((section) => Math.abs(section.start - candidate) < sectionLength / 2)) continue;
    const sectionEnd = Math.min(end, candidate + sectionLength);
    const result = await encode(item, { ...settings, start: candidate, end: sectionEnd }, undefined, signal);
    throwIfCancelled(signal);
    held.push({ start: candidate, end: sectionEnd, bytes: result.bytes });
  }
  const bytes = held.reduce((sum, section) => sum + section.bytes, 0);
  const seconds = held.reduce((sum, section) => sum + (section.end - section.start), 0);
  const estimate = (bytes / seconds) * length;
  return { low: estimate, high: estimate, method: measuredSections(held.length) };
}
