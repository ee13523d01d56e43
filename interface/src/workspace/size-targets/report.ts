// The texts that report size-target tests: decimal sizes, one record's change line, the run's
// summary and the "Applied settings" box.
import type { ItemSettings, MediaItem } from "../../model/media-item";
import { SIZE_TARGET_TEXTS as T } from "./messages";
import type { TestedPatch } from "./size-test";

/** One tested image: the item, its settings when the test started, and the test. */
export interface RunRecord {
  source: MediaItem;
  before: ItemSettings;
  test: TestedPatch;
}

const decimal = new Intl.NumberFormat("en-US", { maximumFractionDigits: 2 });

/** Bytes in decimal units: 250,000 → "250 KB", 1,234,567 → "1.23 MB". */
export function formatDecimalSize(bytes: number): string {
  return bytes >= 1_000_000 ? `${decimal.format(bytes / 1_000_000)} MB` : `${decimal.format(bytes / 1_000)} KB`;
}

const DEFAULT_QUALITY = 75;

/** What a test changes against the settings it started from, or "Current settings already match". */
export function changeLine({ before, test }: Pick<RunRecord, "before" | "test">): string {
  const parts: string[] = [];
  const earlierMode = before.resizeMode ?? "width";
  if (test.format !== before.format) parts.push(T.formatChange(before.format, test.format));
  if (test.patch.resizeMode === "original" && earlierMode !== "original") parts.push(T.keepOriginal);
  else if (test.patch.resizeMode === "width" && (earlierMode !== "width" || before.width !== test.patch.width)) {
    parts.push(T.resizeWidth(test.width));
  }
  const earlierQuality = before.quality ?? DEFAULT_QUALITY;
  if (test.patch.quality !== undefined && test.patch.quality !== earlierQuality) {
    parts.push(T.quality(earlierQuality, test.patch.quality));
  }
  return parts.length > 0 ? parts.join(" · ") : T.alreadyMatch;
}

/** The history entry's summary: "3 files · PNG → JPG · Quality 75% → 60% · under 250 KB". */
export function runSummary(records: readonly RunRecord[]): string {
  const lines = records.map(changeLine);
  const same = lines.every((line) => line === lines[0]);
  const target = records[0]?.test.target;
  const shared = target !== undefined && records.every((record) => record.test.target === target);
  return [
    T.files(records.length),
    same ? lines[0] : T.settingsUpdated,
    ...(shared ? [T.under(formatDecimalSize(target))] : []),
  ]
    .filter((part) => part !== undefined)
    .join(" · ");
}

export interface AppliedBox {
  heading: string;
  /** `name` (shown in bold, followed by " ·") only on a batch. */
  lines: { name?: string; text: string }[];
}

/** The "Applied settings" box of the kept records. */
export function appliedBox(records: readonly RunRecord[], batch: boolean): AppliedBox {
  return {
    heading: batch ? T.appliedImages(records.length) : T.appliedFile,
    lines: records.map((record) => {
      const { target, bytes } = record.test;
      const tail = target !== undefined ? ` · ${T.under(formatDecimalSize(target))}` : ` · ${T.testOutput}`;
      const text = ` ${changeLine(record)} · ${formatDecimalSize(bytes)}${tail}`;
      return batch ? { name: record.source.name, text } : { text };
    }),
  };
}
