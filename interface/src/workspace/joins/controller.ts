// The joined and combined outputs bound to one workspace: what the screen's controls call.
import type { ItemSettings, MediaItem, OutputBackground } from "../../model/media-item";
import type { JoinResize } from "../../engine/joins/index.ts";
import type { WorkspaceCore } from "../core";
import type { RevokeUrl } from "../item";
import { logActivity } from "../log/activity-log";
import type { WorkspaceState } from "../state";
import {
  chooseBatchExportMode,
  editJoinedTrim,
  exportSingle,
  setDefaultImageSeconds,
  setJoinedBackground,
  setJoinedResize,
  type JoinEngine,
} from "./actions";
import { saveSingleOutput, type SingleExportRoads } from "./export-single";
import { combinedPreviewKey, type SingleOutputView } from "./single-output";
import { errorText } from "../messages";
import { copyPlain, resultsCeiling } from "../export/export-run";
import { prepareAudioComparison, renderJoinedSection } from "./preview";

export interface JoinControllerDeps {
  engine: () => Promise<JoinEngine>;
  objectUrl(blob: Blob): string;
  revoke?: RevokeUrl;
  /** Whether the web engine encodes H.264 (the originals' sections are GIF without it). */
  canEncodeAvc(): Promise<boolean>;
}

export function createJoinController(
  state: WorkspaceState,
  core: Pick<WorkspaceCore, "destination" | "applySettingsPatch">,
  deps: JoinControllerDeps,
) {
  let comparisonAbort: AbortController | undefined;
  /** The single-output key last followed; none while the batch leaves as one file per item. */
  let followedKey: string | undefined;
  /** Stops a running preparation and forgets the prepared comparison. */
  const clear = () => {
    comparisonAbort?.abort();
    comparisonAbort = undefined;
    const prepared = state.join.comparison;
    if (prepared) {
      deps.revoke?.(prepared.urls.original);
      deps.revoke?.(prepared.urls.output);
    }
    delete state.join.comparison;
    delete state.join.comparisonProgress;
    delete state.join.comparisonError;
  };
  const roads: SingleExportRoads = {
    prepareSaver: (record: MediaItem) => core.destination.prepareSave([record], state.naming),
    objectUrl: deps.objectUrl,
    revoke: deps.revoke,
    logActivity: (place, detail) => logActivity(state.activity, place, detail),
  };
  return {
    chooseMode(join: boolean, view: SingleOutputView | undefined, common: string) {
      if (state.adding || state.exporting) return;
      chooseBatchExportMode(state, join, view?.formats ?? [], common);
    },
    setResize(view: SingleOutputView, resize: JoinResize | undefined) {
      setJoinedResize(state, view, resize, (patch) => core.applySettingsPatch(patch));
    },
    setBackground(view: SingleOutputView, background: OutputBackground) {
      setJoinedBackground(state, view, background);
    },
    editTrim(edit: { start?: number; end?: number }, total: number) {
      editJoinedTrim(state, edit, total);
    },
    setGif(patch: Partial<ItemSettings>) {
      Object.assign(state.join.gif, patch);
    },
    setDefaultImageSeconds(seconds: number) {
      setDefaultImageSeconds(state, seconds, deps.revoke);
    },
    exportSingle(view: SingleOutputView) {
      return exportSingle(state, view, {
        engine: deps.engine,
        roads: {
          ...roads,
          cancelComparison: () => (state.join.comparisonProgress !== undefined ? clear() : undefined),
        },
        preparedOutput: (key) => (state.join.comparison?.key === key ? state.join.comparison.result : undefined),
      });
    },
    /** Prepares the sound comparison of the whole output. */
    async prepareComparison(view: SingleOutputView) {
      if (state.adding || state.exporting || view.overLimit) return;
      clear();
      const controller = new AbortController();
      comparisonAbort = controller;
      state.join.comparisonProgress = 0;
      const held =
        state.queue.reduce((sum, item) => sum + (item.result?.bytes ?? 0), 0) +
        (state.singleOutput?.result?.bytes ?? 0);
      try {
        const engine = await deps.engine();
        const made = await prepareAudioComparison(view, state.join, engine, held, controller.signal, (fraction) => {
          if (comparisonAbort === controller) state.join.comparisonProgress = fraction;
        });
        if (comparisonAbort !== controller) return;
        state.join.comparison = {
          key: made.key,
          result: made.result,
          urls: { original: deps.objectUrl(made.original), output: deps.objectUrl(made.result.blob) },
        };
      } catch (error) {
        if (!controller.signal.aborted) state.join.comparisonError = errorText(error);
      } finally {
        if (comparisonAbort === controller) {
          comparisonAbort = undefined;
          delete state.join.comparisonProgress;
        }
      }
    },
    clearComparison: clear,
    /**
     * Follows the single output on every change: a new key or none releases the prepared
     * comparison (a preparation in flight is aborted), and a combined preview that no longer
     * matches what the slideshow would make is dropped, so neither outlives what it was made for.
     */
    follow(view: SingleOutputView | undefined) {
      const key = view?.key;
      if (key !== followedKey) {
        followedKey = key;
        clear();
      }
      const preview = state.join.combinedPreview;
      if (preview && !(view?.slideshow && preview.key === combinedPreviewKey(view))) delete state.join.combinedPreview;
    },
    /** Encodes the combined slideshow for its exact size; the result is kept only within the memory ceiling. */
    async runCombinedPreview(view: SingleOutputView, key: string, signal: AbortSignal) {
      if (!view.slideOptions) return;
      const items = view.items.map((item) => ({
        ...item,
        status: "Ready" as const,
        settings: copyPlain(item.settings),
      }));
      try {
        const engine = await deps.engine();
        const made = await engine.combineImages(items, view.slideOptions, () => undefined, signal);
        if (signal.aborted) return;
        const held =
          state.queue.reduce((sum, item) => sum + (item.result?.bytes ?? 0), 0) +
          (state.singleOutput?.result?.bytes ?? 0);
        if (held + made.bytes > resultsCeiling) return;
        state.join.combinedPreview = { key, blob: made.blob, bytes: made.bytes };
      } catch {
        // A preview that fails shows no size; the export itself reports its own failure.
      }
    },
    renderSection: async (view: SingleOutputView | undefined, position: number, signal: AbortSignal) =>
      renderJoinedSection(view, state.join, await deps.engine(), position, signal, await deps.canEncodeAvc()),
    saveSingle() {
      return saveSingleOutput(state, roads);
    },
    engine: deps.engine,
  };
}

export type JoinController = ReturnType<typeof createJoinController>;
