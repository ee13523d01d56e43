// The settings runs the assistant panel calls: the run over its items, one test for a replay,
// and the history line, all with the engine's drawing and encoders unless others are given.
import type { MediaItem } from "../../model/media-item";
import type { RunHooks } from "../assistant/run-records";
import { encoderQuality } from "../../engine/still/encoder-quality";
import { appliedBox, runSummary, type RunRecord } from "./report";
import { runSizeTargets } from "./run";
import { testSizeTarget, type SettingsRequest, type SizeTestDeps } from "./size-test";

/** What the panel hands a run: its image items (live records) and its hooks. */
export interface SettingsRunContext extends RunHooks {
  items: MediaItem[];
  scopeKey(): string;
}

const engine = () => import("./browser-deps").then((module) => module.browserSizeTestDeps);

/** The engine's drawing and encoders, loaded on first use. */
export const lazyBrowserDeps: SizeTestDeps<any> = {
  hasTransparency: async (item) => (await engine()).hasTransparency(item),
  renderFrame: async (item, settings) => (await engine()).renderFrame(item, settings),
  encode: async (...args) => (await engine()).encode(...args),
  encoderQuality,
  release: (frame) => void engine().then((deps) => deps.release?.(frame)),
};

export function sizeTargetRuns(deps: SizeTestDeps<any> = lazyBrowserDeps) {
  return {
    async run(request: SettingsRequest, context: SettingsRunContext) {
      const outcome = await runSizeTargets(context.items, request, context, deps);
      return {
        records: outcome.applied,
        problems: outcome.problems,
        message: outcome.message || undefined,
        applied: outcome.applied.length > 0 ? appliedBox(outcome.applied, context.batch) : undefined,
        summary: outcome.summary,
      };
    },
    test: (item: MediaItem, request: SettingsRequest, signal: AbortSignal) =>
      testSizeTarget(item, request, signal, deps),
    summary: (records: readonly unknown[]) => runSummary(records as RunRecord[]),
  };
}
