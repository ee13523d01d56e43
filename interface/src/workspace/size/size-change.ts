// How an output's size compares with its source: the wording of the change, and the totals
// and texts of the size comparison over one file, a selection or a combined output.
import type { ItemSettings, MediaItem } from "../../model/media-item";
import type { SizeEstimate } from "../../model/records";

const number = new Intl.NumberFormat("en", { maximumFractionDigits: 1 });
const percent = (value: number) => number.format(value);

/** The change from `original` bytes to an output of `low`…`high` bytes, or nothing when it cannot be said. */
export function sizeChangeText(original: number, low: number, high: number): string | undefined {
  if (!Number.isFinite(original) || !(original > 0)) return undefined;
  if (!Number.isFinite(low) || !Number.isFinite(high) || low < 0 || high < low) return undefined;
  const lowShare = low / original;
  const highShare = high / original;
  if (Math.abs(lowShare - 1) < 0.0005 && Math.abs(highShare - 1) < 0.0005) return "About the same size";
  const range = (first: number, second: number) =>
    Math.abs(first - second) > 0.05 ? `${percent(first)}–${percent(second)}` : percent(first);
  if (high <= original) return `${range(Math.max(0, 100 * (1 - highShare)), 100 * (1 - lowShare))}% smaller`;
  if (low >= original) return `${range(Math.max(0, 100 * (lowShare - 1)), 100 * (highShare - 1))}% larger`;
  return `${percent(100 * (1 - lowShare))}% smaller to ${percent(100 * (highShare - 1))}% larger`;
}

export type SizeItem = Pick<MediaItem, "name" | "file" | "sourceBytes" | "result" | "estimate" | "settings">;
export type EstimateOf<I extends SizeItem = SizeItem> = (
  item: I,
  settings: ItemSettings,
) => SizeEstimate | undefined | null;

export interface SizeTotals {
  original: number;
  unknown: number;
  low: number;
  high: number;
  pending: number;
  actual: boolean;
}

/** A source held elsewhere (a native source, the images of a combined output) gives its own size. */
function sourceBytesOf(item: SizeItem): number | undefined {
  const bytes = item.sourceBytes ?? item.file?.size;
  return typeof bytes === "number" && Number.isFinite(bytes) ? bytes : undefined;
}

function rangeOf<I extends SizeItem>(item: I, estimate: EstimateOf<I>): { low: number; high: number } | undefined {
  if (item.result) return { low: item.result.bytes, high: item.result.bytes };
  return item.estimate ?? estimate(item, item.settings) ?? undefined;
}

export function sizeTotals<I extends SizeItem>(items: readonly I[], estimate: EstimateOf<I>): SizeTotals {
  const totals: SizeTotals = { original: 0, unknown: 0, low: 0, high: 0, pending: 0, actual: items.length > 0 };
  for (const item of items) {
    const bytes = sourceBytesOf(item);
    if (bytes === undefined) totals.unknown++;
    else totals.original += bytes;
    const range = rangeOf(item, estimate);
    if (range) {
      totals.low += range.low;
      totals.high += range.high;
    } else {
      totals.pending++;
    }
    if (!item.result) totals.actual = false;
  }
  return totals;
}

const plural = (count: number, one: string, many: string) => `${count} ${count === 1 ? one : many}`;

export interface ComparisonOptions {
  batch?: boolean;
  exact?: boolean;
  scope?: string;
}

export interface ComparisonTexts {
  scope: string;
  original: string;
  outputLabel: string;
  output: string;
  change?: string;
}

/** What the size comparison shows for its items (none when there are no items). */
export function sizeComparisonTexts<I extends SizeItem>(
  items: readonly I[],
  options: ComparisonOptions,
  estimate: EstimateOf<I>,
  formatByteSize: (bytes: number) => string,
): ComparisonTexts | undefined {
  if (items.length === 0) return undefined;
  const totals = sizeTotals(items, estimate);
  const { batch = false, exact = false } = options;
  const scope =
    options.scope ??
    (batch ? `Total for ${plural(items.length, "selected file", "selected files")}` : `This file · ${items[0]!.name}`);
  const approximate = !totals.actual && !exact;
  const middle = (totals.low + totals.high) / 2;
  let output: string;
  if (totals.pending === items.length) output = "Calculating…";
  else output = `${approximate ? "≈ " : ""}${formatByteSize(middle)}${totals.pending > 0 ? " + pending" : ""}`;
  const text =
    totals.unknown === 0 && totals.pending === 0 ? sizeChangeText(totals.original, middle, middle) : undefined;
  let change: string | undefined;
  if (text) change = `${text}${approximate ? " · estimated" : ""}`;
  else if (totals.unknown > 0) change = `Original size unavailable for ${plural(totals.unknown, "file", "files")}.`;
  else if (totals.pending > 0) {
    change = `${plural(totals.pending, "estimate", "estimates")} pending. Percentage appears when all are ready.`;
  }
  return {
    scope,
    original: totals.unknown > 0 ? "Unavailable" : formatByteSize(totals.original),
    outputLabel: totals.actual ? "Exported" : exact ? "Output size" : "Estimated output",
    output,
    change,
  };
}
