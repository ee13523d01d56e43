// The request history: each applied request keeps, per file it changed, the settings from before
// it and the fields it changed. Editing or deleting an entry rewinds the files to before that
// entry and runs it (with its new text) and every later entry again, in order, on working copies;
// nothing is applied until the whole replay has succeeded.
import type { ItemSettings, MediaItem } from "../../model/media-item.ts";
import type { SettingsPatch } from "../settings-patch.ts";
import type { EditRequest } from "./edit-request.ts";
import { parseGifEditRequest } from "./gif-commands.ts";
import { isMemeCaption, memeEdit } from "./meme-patch.ts";
import { ASSISTANT_MESSAGES as MSG } from "./messages.ts";
import { parseRequestLocally } from "./rules.ts";
import type { RunRecord, SettingsTests } from "./seams.ts";

/** One file's part of an applied request. */
export interface SettingsChange {
  id: string;
  /** A copy of the file's settings from before the request. */
  before: ItemSettings;
  /** The keys, of the old and the new settings, whose JSON texts differ. */
  fields: string[];
}

export type ReplayableEdit = Extract<EditRequest, { kind: "settings" | "meme" | "gif" }>;

export interface ReplayData {
  edit: ReplayableEdit;
  files: SettingsChange[];
}

export interface HistoryEntry {
  summary: string;
  request: string;
  replay: ReplayData;
}

export interface ReplayStep {
  source: MediaItem;
  next: ItemSettings;
}

export type SettingsAfterPatch = (item: MediaItem, patch: SettingsPatch) => ItemSettings;

export interface ReplayResult {
  results: { source: MediaItem; next: ItemSettings }[];
  /** The test records of a settings edit. */
  changes?: RunRecord[];
  /** The rule's summary of a meme or GIF edit. */
  summary?: string;
}

/**
 * A deep copy of plain objects and arrays; anything else (files, blobs) is shared. Reads through
 * reactive proxies and gives plain records.
 */
export function plainCopy<T>(value: T): T {
  if (Array.isArray(value)) return value.map(plainCopy) as T;
  if (value !== null && typeof value === "object") {
    const proto = Object.getPrototypeOf(value);
    if (proto !== Object.prototype && proto !== null) return value;
    const copy: Record<string, unknown> = {};
    for (const [key, field] of Object.entries(value)) copy[key] = plainCopy(field);
    return copy as T;
  }
  return value;
}

/** The settings change of one file from `before` to `after`. */
export function settingsChange(id: string, before: ItemSettings, after: ItemSettings): SettingsChange {
  const old = before as unknown as Record<string, unknown>;
  const now = after as unknown as Record<string, unknown>;
  const keys = new Set([...Object.keys(old), ...Object.keys(now)]);
  const fields = [...keys].filter((key) => JSON.stringify(old[key]) !== JSON.stringify(now[key]));
  return { id, before: plainCopy(before), fields };
}

/** The text of a file's settings, for telling whether they changed (never by object identity). */
export const settingsText = (settings: ItemSettings) => JSON.stringify(settings);

/**
 * The items' settings from before the given requests: each changed field goes back to its value
 * before the request, last request first. Of the layers only the meme captions are rewound.
 */
export function rewindSettings(items: readonly MediaItem[], data: readonly ReplayData[]): Map<string, ItemSettings> {
  const working = new Map(items.map((item) => [item.id, plainCopy(item.settings)]));
  for (const { files } of [...data].reverse()) {
    for (const change of files) {
      const settings = working.get(change.id) as Record<string, unknown> | undefined;
      if (!settings) throw new Error(MSG.replayFiles);
      const before = change.before as unknown as Record<string, unknown>;
      for (const field of change.fields) {
        if (field === "layers") {
          const present = ((settings.layers ?? []) as ItemSettings["layers"])!.filter((l) => !isMemeCaption(l));
          const captions = (change.before.layers ?? []).filter(isMemeCaption);
          settings.layers = [...present, ...plainCopy(captions)];
        } else if (field in before) {
          settings[field] = plainCopy(before[field]);
        } else {
          delete settings[field];
        }
      }
    }
  }
  return working;
}

const throwIfAborted = (signal: AbortSignal) => signal.throwIfAborted();

/** Runs one history entry again on working copies of its files. */
export async function replayEdit(
  edit: ReplayableEdit,
  files: readonly MediaItem[],
  settingsAfterPatch: SettingsAfterPatch,
  signal: AbortSignal,
  tests: SettingsTests,
): Promise<ReplayResult> {
  throwIfAborted(signal);
  if (edit.kind === "settings") {
    if (files.some((file) => file.kind !== "image")) throw new Error(MSG.replayImage);
    const results: ReplayResult["results"] = [];
    const changes: RunRecord[] = [];
    for (const file of files) {
      const test = await tests.test(file, edit, signal);
      throwIfAborted(signal);
      changes.push({ source: file, before: file.settings, test });
      results.push({ source: file, next: settingsAfterPatch(file, test.patch) });
    }
    return { results, changes };
  }
  const [file] = files;
  if (files.length !== 1 || file.kind !== "video") throw new Error(MSG.replayVideo);
  let rule: { patch: SettingsPatch; summary: string } | undefined;
  if (edit.kind === "meme") {
    const made = memeEdit(file, edit.captions);
    rule = { patch: made.patch, summary: made.summary };
  } else if (file.settings.format === "gif") {
    rule = parseGifEditRequest(edit.command, file) as typeof rule;
  }
  if (!rule) throw new Error(MSG.replayGif);
  return { results: [{ source: file, next: settingsAfterPatch(file, rule.patch) }], summary: rule.summary };
}

const isAbort = (error: unknown, signal: AbortSignal) =>
  signal.aborted || (error instanceof DOMException && error.name === "AbortError");
const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** What an edited request's new text stands for, for the files of the entry it replaces. */
function revisedEdit(text: string, files: readonly MediaItem[]): ReplayableEdit {
  const [file] = files;
  if (files.length === 1 && file.kind === "video" && file.settings.format === "gif") {
    if (parseGifEditRequest(text, file)) return { kind: "gif", command: text };
  }
  const edit = parseRequestLocally(text);
  if (edit.kind !== "settings" && edit.kind !== "meme") throw new Error(MSG.revisionKind);
  return edit;
}

export interface OrderedReplayInput {
  history: readonly HistoryEntry[];
  /** The entry edited or deleted. */
  index: number;
  /** The entry's new request text; absent when it is deleted. */
  text?: string;
  items: readonly MediaItem[];
  settingsAfterPatch: SettingsAfterPatch;
  signal: AbortSignal;
  tests: SettingsTests;
}

export interface OrderedReplayResult {
  steps: ReplayStep[];
  history: HistoryEntry[];
  /** How many later entries ran again. */
  later: number;
}

/**
 * Rewinds to before entry `index`, runs it with its new text (or leaves it out) and then every
 * later entry, and answers the settings each touched file ends with and the new history.
 */
export async function orderedReplay(input: OrderedReplayInput): Promise<OrderedReplayResult> {
  const { history, index, text, items, settingsAfterPatch, signal, tests } = input;
  const entry = history[index];
  const later = history.slice(index + 1);
  const replayed = [entry, ...later];
  const working = rewindSettings(
    items,
    replayed.map((e) => e.replay),
  );
  const byId = new Map(items.map((item) => [item.id, item]));
  const workingFile = (id: string): MediaItem => ({ ...byId.get(id)!, settings: working.get(id)! });

  const runs: { request: string; summary: string; edit: ReplayableEdit; ids: string[]; own: boolean }[] = [];
  if (text !== undefined) {
    const ids = entry.replay.files.map((change) => change.id);
    const edit = revisedEdit(text, ids.map(workingFile));
    runs.push({ request: text, summary: "", edit, ids, own: true });
  }
  for (const e of later) {
    const ids = e.replay.files.map((change) => change.id);
    runs.push({ request: e.request, summary: e.summary, edit: e.replay.edit, ids, own: false });
  }

  const made: HistoryEntry[] = [];
  for (const run of runs) {
    try {
      const files = run.ids.map(workingFile);
      const result = await replayEdit(run.edit, files, settingsAfterPatch, signal, tests);
      const changes = result.results.map(({ source, next }) => {
        const change = settingsChange(source.id, working.get(source.id)!, next);
        working.set(source.id, plainCopy(next));
        return change;
      });
      const summary = result.changes ? tests.summary(result.changes) : result.summary!;
      made.push({ request: run.request, summary, replay: { edit: run.edit, files: changes } });
    } catch (error) {
      if (isAbort(error, signal) || run.own) throw error;
      throw new Error(MSG.reapplyFailed(run.request || run.summary, messageOf(error)));
    }
  }

  const touched = [...new Set(replayed.flatMap((e) => e.replay.files.map((change) => change.id)))];
  return {
    steps: touched.map((id) => ({ source: byId.get(id)!, next: working.get(id)! })),
    history: [...history.slice(0, index), ...made],
    later: later.length,
  };
}
