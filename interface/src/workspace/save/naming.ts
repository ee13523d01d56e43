// Output naming: one batch pattern plus per-item overrides, planned over a whole list at once so
// that "{index}" follows the list and equal names are told apart by " (2)", " (3)" counters.
// Every stem is made safe for file systems here; the shell checks the final name again by its
// own rules and refuses rather than repairs, so a planned name must already pass them.

import { isCanvasFormat } from "../../model/formats";

export const defaultFilenamePattern = "{name}-vantrel";
export const filenamePatternStorageKey = "vantrel.default-filename-pattern";
export const filenamePatternMaxLength = 240;

const maxStemCodePoints = 150;
const maxStemBytes = 180;

/** The workspace's naming record; lives in memory only. */
export interface Naming {
  template: string;
  overrides: Record<string, string>;
}

/** What naming needs of an item (a `MediaItem` fits). */
export interface NameableItem {
  id: string;
  name: string;
  kind: string;
  settings: { format: string; imageMode?: string };
}

/** The file-name dialog edits this file's own name, or the batch pattern. */
export type FilenameMode = "file" | "pattern";

export interface PlannedName<T extends NameableItem = NameableItem> {
  item: T;
  name: string;
}

type StorageLike = Pick<Storage, "getItem">;

function defaultStorage(): StorageLike | undefined {
  try {
    return globalThis.localStorage ?? undefined;
  } catch {
    return undefined;
  }
}

/** The stored default pattern, used unchanged; anything missing or unreadable gives the default. */
export function loadFilenamePattern(storage: StorageLike | undefined = defaultStorage()): string {
  try {
    const stored = storage?.getItem(filenamePatternStorageKey);
    return stored ? stored : defaultFilenamePattern;
  } catch {
    return defaultFilenamePattern;
  }
}

export function newNaming(storage?: StorageLike): Naming {
  return { template: loadFilenamePattern(storage), overrides: {} };
}

// Characters no file system takes, every C0 and C1 control character and DEL. C1 controls are
// refused by the shell too, so they are replaced here rather than left to fail the save.
const unsafe = /[<>:/\\|?*"\u0000-\u001f\u007f-\u009f]/gu;
const deviceName = /^(con|prn|aux|nul|com[0-9]|lpt[0-9])(\.|$)/i;

/** A safe name stem: never empty, never hidden, never a device name, at most 150 code points and 180 UTF-8 bytes. */
export function sanitizeFilename(text: string): string {
  let name = text.normalize("NFC").replace(unsafe, "-");
  name = name.replace(/^[. ]+/u, "").replace(/[. ]+$/u, "");
  name = name.trim();
  // A dot that only white space kept away from the start would make a hidden file, which the
  // shell refuses; drop every leading dot and white space together.
  name = name.replace(/^[.\s]+/u, "");
  if (name === "" || /^\.+$/u.test(name)) name = "export";
  if (deviceName.test(name)) name = "_" + name;
  let points = Array.from(name);
  if (points.length > maxStemCodePoints) points = points.slice(0, maxStemCodePoints);
  const encoder = new TextEncoder();
  while (encoder.encode(points.join("")).length > maxStemBytes) points.pop();
  return points.join("");
}

/** Fills "{name}", then "{index}" (two digits at least), then "{format}", and sanitises the result. */
export function expandFilenamePattern(pattern: string, name: string, index: number, format: string): string {
  const withName = pattern.split("{name}").join(name);
  const withIndex = withName.split("{index}").join(String(index).padStart(2, "0"));
  const withFormat = withIndex.split("{format}").join(format);
  return sanitizeFilename(withFormat);
}

/** The name without its last extension; "clip." stays whole and ".mov" gives "". */
export function filenameStem(name: string): string {
  const dot = name.lastIndexOf(".");
  if (dot < 0) return name;
  const extension = name.slice(dot + 1);
  if (extension === "") return name;
  return name.slice(0, dot);
}

/** A video exported to a still format (not ICO) as a sequence leaves as a ZIP of frames. */
export function exportsAsSequence(item: NameableItem): boolean {
  return item.kind === "video" && isCanvasFormat(item.settings.format) && item.settings.imageMode === "sequence";
}

function patternFor(item: NameableItem, naming: Naming): string {
  const override = naming.overrides[item.id]?.trim() ?? "";
  if (override !== "") return override;
  if (naming.template !== "") return naming.template;
  return defaultFilenamePattern;
}

/** One planned name per item, in the order given; unique ignoring letter case. */
export function planExportNames<T extends NameableItem>(items: readonly T[], naming: Naming): PlannedName<T>[] {
  const used = new Set<string>();
  return items.map((item, position) => {
    const format = item.settings.format;
    const base = expandFilenamePattern(patternFor(item, naming), filenameStem(item.name), position + 1, format);
    const extension = exportsAsSequence(item) ? "zip" : format;
    let name = `${base}.${extension}`;
    for (let counter = 2; used.has(name.toLocaleLowerCase("en-US")); counter += 1) {
      name = `${base} (${counter}).${extension}`;
    }
    used.add(name.toLocaleLowerCase("en-US"));
    return { item, name };
  });
}

/**
 * Which list an item's name is planned in: the save panel's items when it is one of them; else,
 * while several files are edited as a batch, the queue's items that are this item or selected;
 * else the item alone.
 */
export function planningGroup<T extends NameableItem>(
  item: T,
  savePanelItems: readonly T[],
  batch?: { queue: readonly T[]; selected: ReadonlySet<string> },
): readonly T[] {
  if (savePanelItems.some((candidate) => candidate.id === item.id)) return savePanelItems;
  if (batch) return batch.queue.filter((candidate) => candidate.id === item.id || batch.selected.has(candidate.id));
  return [item];
}

/**
 * Saves the file-name dialog's text: the batch pattern, or the item's own name; an empty own
 * name goes back to the pattern.
 */
export function saveFilename(naming: Naming, itemId: string, mode: FilenameMode, text: string): void {
  if (mode === "pattern") naming.template = text;
  else if (text !== "") naming.overrides[itemId] = text;
  else delete naming.overrides[itemId];
}
