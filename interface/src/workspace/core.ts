/**
 * Workspace core: the logic the workspace screen builds on, bound to one workspace state.
 *
 *   const state = createWorkspaceState();              // state.svelte.ts (reactive); plain:
 *                                                      // initialWorkspaceState() from state.ts
 *   const core = createWorkspaceCore(state, {
 *     add: windowAddRoads(invokeCommand),              // roads.ts; tests pass fakes (AddRoads)
 *     exports: { exportItem, prepareSaver, objectUrl, prepareJob?, commitPreviewPosition?, logActivity? },
 *                                                      // prepareJob: jobPreparer({...}) of export-run.ts
 *     estimates: { estimateOutputSize, renderPreview, holdOf },   // optional
 *   });
 *
 * Actions (each tests the busy rule itself where the workspace says so, none throws except
 * `keepEditedVersions`): `pickFiles()`, `dropSources(sources)`, `addFiles(files, token?)`,
 * `keepEditedVersions(files, selectAll)`, `loadScenario(scenario, hooks)`, `addSampleFile`,
 * `addGeneratedSample`, `addSampleImages`, `exportItems(items?)`, `cancelExport()`,
 * `saveCompletedExports(targets, save)`, `release(item)`, `releaseQueue()`.
 * `subscribeDrops(listenEvent)` joins the shell's drop event to `dropSources` and answers the
 * unsubscribe function (call it when the workspace unmounts).
 * `estimates.update(estimateWatchOf(state, leavesAsOne))` on every change of the selected items,
 * their settings, positions or holds; the pass runs after 700 ms of quiet. In the screen,
 * `trackEstimates(state, core.estimates, () => ({ leavesAsOne }))` (state.svelte.ts) does that
 * with an effect.
 *
 * Everything writes into `state` (queue, selection, editing, batchView, message, the adding,
 * exporting and saving flags); derived values (`isBusy`, `selectedItems`, `editedItem`,
 * `isBatchMode`) are in state.ts, labels (`exportButtonLabel`, `saveAgainLabel`,
 * `showsCancelButton`, `exportAllowed`) in export-run.ts, texts in messages.ts, records and
 * default settings in item.ts.
 */

import {
  addFiles,
  dropSources,
  keepEditedVersions,
  pickFiles,
  subscribeSourceDrops,
  type AddRoads,
  type GifSource,
  type ListenEvent,
  type ShellBridge,
  type Source,
} from "./add-files";
import {
  addGeneratedSample,
  addSampleFile,
  addSampleImages,
  loadScenario,
  type ScenarioHooks,
  type ScenarioLike,
} from "./add-samples";
import { createEstimateScheduler, type EstimateRoads, type EstimateScheduler } from "./estimates";
import { cancelExport, exportItems, saveCompletedExports, type ExportRoads, type Saver } from "./export-run";
import type { MediaItem } from "../model/media-item";
import { releaseItem } from "./item";
import type { WorkspaceState } from "./state";

export interface WorkspaceRoads<G extends GifSource = GifSource> {
  add: AddRoads<G> & ShellBridge;
  exports: ExportRoads;
  estimates?: EstimateRoads;
}

export function createWorkspaceCore<G extends GifSource>(state: WorkspaceState, roads: WorkspaceRoads<G>) {
  const { add, exports } = roads;
  const idle: EstimateScheduler = { update() {}, stop() {} };
  const estimates = roads.estimates ? createEstimateScheduler(roads.estimates) : idle;
  return {
    state,
    estimates,
    addFiles: (files: readonly File[], token?: string) => addFiles(state, add, files, token),
    pickFiles: () => pickFiles(state, add),
    dropSources: (sources: readonly Source[]) => dropSources(state, add, sources),
    subscribeDrops: (listenEvent: ListenEvent) =>
      subscribeSourceDrops(listenEvent, (sources) => void dropSources(state, add, sources)),
    keepEditedVersions: (files: readonly File[], selectAll: boolean) =>
      keepEditedVersions(state, add, files, selectAll),
    loadScenario: <S extends ScenarioLike>(scenario: S, hooks: ScenarioHooks<S>) =>
      loadScenario(state, add, hooks, scenario),
    addSampleFile: (loadSample: (room: number) => Promise<File>) => addSampleFile(state, add, loadSample),
    addGeneratedSample: (make: () => Promise<File>) => addGeneratedSample(state, add, make),
    addSampleImages: (make: () => Promise<File[]>) => addSampleImages(state, add, make),
    exportItems: (items?: readonly MediaItem[]) => exportItems(state, exports, items),
    cancelExport: () => cancelExport(state),
    saveCompletedExports: (targets: readonly MediaItem[], save: Saver) =>
      saveCompletedExports(state, exports, targets, save),
    /** Frees one item that leaves the workspace for good. */
    release: (item: MediaItem) => releaseItem(item, add.invokeCommand, exports.revoke),
    /** The workspace closes: every queued item is released and the queue emptied. */
    releaseQueue: async () => {
      estimates.stop();
      const items = state.queue.splice(0);
      state.selection = [];
      state.editing = null;
      await Promise.all(items.map((item) => releaseItem(item, add.invokeCommand, exports.revoke)));
    },
  };
}

export type WorkspaceCore = ReturnType<typeof createWorkspaceCore>;
