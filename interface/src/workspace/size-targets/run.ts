// The run of a settings request over the panel's items: every image tested in turn, and only
// the tests whose selection and settings held still until the end are applied.
import type { ItemSettings, MediaItem } from "../../model/media-item";
import { groupedBytes, runStatus, type Problem, type RunHooks } from "../assistant/run-records";
import { SIZE_TARGET_TEXTS as T } from "./messages";
import { runSummary, type RunRecord } from "./report";
import { testSizeTarget, type SettingsRequest, type SizeTestDeps } from "./size-test";

export interface SizeRunHooks extends RunHooks {
  /** The panel's item ids as they are now, sorted and joined with ",". */
  scopeKey(): string;
}

export interface SizeRunOutcome {
  /** The records to apply (the panel hands them to the workspace); the "Applied settings" box shows them. */
  applied: RunRecord[];
  problems: Problem[];
  message: string;
  /** Present when something was applied and nothing needs attention: the summary of the history entry to add. */
  summary?: string;
}

/** Whether settings still hold the same values as a copy taken earlier, key by key. */
function sameSettings(now: ItemSettings, before: ItemSettings): boolean {
  const keys = new Set([...Object.keys(now), ...Object.keys(before)]) as Set<keyof ItemSettings>;
  return [...keys].every((key) => now[key] === before[key]);
}

/**
 * Tests every image of `items` in turn. The items are live records: at the end a test counts only
 * when the panel's items are the same and its item still holds the settings object, and values,
 * that it had when its test started.
 */
export async function runSizeTargets(
  items: readonly MediaItem[],
  request: SettingsRequest,
  hooks: SizeRunHooks,
  deps: SizeTestDeps<any>,
): Promise<SizeRunOutcome> {
  const outcome: SizeRunOutcome = { applied: [], problems: [], message: "" };
  const key = hooks.scopeKey();
  const images = items.filter((item) => item.kind === "image");
  const tested: { record: RunRecord; settings: ItemSettings }[] = [];
  hooks.log(T.started);
  try {
    for (const [index, item] of images.entries()) {
      if (hooks.signal.aborted) return { applied: [], problems: [], message: "" };
      hooks.setStatus(runStatus(hooks.batch, index + 1, images.length));
      const settings = item.settings;
      const before = { ...settings };
      try {
        const test = await testSizeTarget(item, request, hooks.signal, deps);
        if (hooks.signal.aborted) return { applied: [], problems: [], message: "" };
        tested.push({ record: { source: item, before, test }, settings });
        hooks.log(T.tested(item.name, test.format, test.width, test.height, groupedBytes(test.bytes)));
      } catch (error) {
        if (hooks.signal.aborted) return { applied: [], problems: [], message: "" };
        const message = error instanceof Error ? error.message : String(error);
        hooks.log(T.failed(item.name, message));
        outcome.problems.push({ name: item.name, message });
      }
    }

    if (hooks.scopeKey() !== key) return { applied: [], problems: outcome.problems, message: T.selectionChanged };

    for (const { record, settings } of tested) {
      const now = record.source.settings;
      if (now === settings && sameSettings(now, record.before)) outcome.applied.push(record);
      else outcome.problems.push({ name: record.source.name, message: T.settingsChanged });
    }
    if (outcome.applied.length > 0 && outcome.problems.length === 0) {
      outcome.summary = runSummary(outcome.applied);
    }
    return outcome;
  } finally {
    hooks.setStatus("");
  }
}
