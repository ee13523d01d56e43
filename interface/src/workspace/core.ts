/**
 * Workspace core: the logic the workspace screen builds on, bound to one workspace state.
 *
 *   const state = createWorkspaceState();              // state.svelte.ts (reactive); plain:
 *                                                      // initialWorkspaceState() from state.ts
 *   const core = createWorkspaceCore(state, {
 *     add: windowAddRoads(invokeCommand),              // add/window-roads.ts; tests pass fakes (AddRoads)
 *     exports: { exportItem, objectUrl, revoke?, prepareJob?, commitPreviewPosition? },
 *                                                      // prepareJob: jobPreparer({...}) of export/export-run.ts
 *     save: { invoke, download },                      // folder writes and downloads (save/save.ts)
 *     estimates: { estimateOutputSize, renderPreview, holdOf },   // optional
 *   });
 *
 * Actions (each tests the busy rule itself where the workspace says so, none throws except
 * `keepEditedVersions`):
 * - adding: `pickFiles()`, `dropSources(sources)`, `addFiles(files, token?)`,
 *   `keepEditedVersions(files, selectAll)`, `loadScenario(scenario, hooks)`, `addSampleFile`,
 *   `addGeneratedSample`, `addSampleImages`;
 * - the screen: `backToBatch()`, `openFileEditor(item)`;
 * - selection: `toggleSelection(id, force?)`, `selectAllOrNone()`, and the "Your files" dialog:
 *   `openFilesDialog()`, `finishFilesDialog()`, `closeFilesDialog()`;
 * - the queue: `deleteItem(id)` (staged with a 10 s undo in batch mode, at once in the file
 *   editor), `undoDeletion()` (answers the restored item), `moveItem(item, delta)`,
 *   `moveQueueItem(draggedId, targetId)`;
 * - settings and names: `applySettingsPatch(patch, targets?, replacement?)`, the one way any
 *   setting changes (the settings targets unless given; not while an export runs),
 *   `saveFilename(item, mode, text)` (false while busy); the batch's shared layers
 *   `setSharedLayers(layers)` and a layer's preview jump `seekLayerTime(item, time)`;
 * - exporting and saving: `exportItems(items?)`, `cancelExport()`, `saveCompletedAgain()`;
 *   `destination` is the "Destination:" control's state, and every run's saver is prepared from
 *   it with the names planned as they are when the run starts;
 * - the log: `logActivity(place, detail)`;
 * - leaving: `release(item)`, `releaseQueue()`, and `close()` when the workspace unmounts.
 * `subscribeDrops(listenEvent)` joins the shell's drop event to `dropSources` and answers the
 * unsubscribe function (call it when the workspace unmounts).
 * `estimates.update(estimateWatchOf(state, leavesAsOne))` on every change of the selected items,
 * their settings, positions or holds; the pass runs after 700 ms of quiet. In the screen,
 * `trackEstimates(state, core.estimates, () => ({ leavesAsOne }))` (state.svelte.ts) does that
 * with an effect.
 *
 * Everything writes into `state` (queue, selection, editing, batchView, message, naming, the
 * export destination, the processing log, the adding, exporting and saving flags); derived
 * values (`isBusy`, `selectedItems`, `editedItem`, `isBatchMode`) are in state.ts, what the
 * screen shows (`screenState`, `settingsTargets`, the planned names `plannedFilenames`,
 * `namingGroupOf`, …) in screen-model.ts, naming in save/naming.ts, labels (`exportButtonLabel`,
 * `saveAgainButton`, `showsCancelButton`, `exportAllowed`) in export/export-run.ts, texts in
 * messages.ts, records and default settings in item.ts.
 */

import { logActivity, type ActivityPlace } from "./log/activity-log";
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
} from "./add/add-files";
import {
  addGeneratedSample,
  addSampleFile,
  addSampleImages,
  loadScenario,
  type ScenarioHooks,
  type ScenarioLike,
} from "./add/add-samples";
import { createEstimateScheduler, type EstimateRoads, type EstimateScheduler } from "./export/estimates";
import { cancelExport, exportItems, saveCompletedExports, type ExportRoads } from "./export/export-run";
import { resetImageDuration, saveImageDuration } from "./image-options/durations";
import { releaseItem } from "./item";
import { moveInQueue, moveQueueItem } from "./queue/queue-edits";
import { DestinationState } from "./save/destination";
import { saveFilename, type FilenameMode } from "./save/naming";
import type { SaveSeams } from "./save/save";
import { backToBatch, openFileEditor } from "./screen-actions";
import { deleteItem, finishAllDeletions, undoDeletion, type DeletionSeams } from "./selection/deletion";
import {
  closeFilesDialog,
  finishFilesDialog,
  openFilesDialog,
  selectAllOrNone,
  toggleSelection,
} from "./selection/selection";
import { applySettingsPatch, currentOutputSize, type SettingsPatch } from "./settings-patch";
import { combinesImages } from "./joins/single-output";
import { namingGroupOf, settingsTargets } from "./screen-model";
import { isBatchMode, isBusy, selectedItems, type WorkspaceState } from "./state";
import { layerSeek } from "./layers/seek";
import type { Layer } from "../model/layer";
import type { ItemSettings, MediaItem } from "../model/media-item";

export interface WorkspaceRoads<G extends GifSource = GifSource> {
  add: AddRoads<G> & ShellBridge;
  /** The export run's roads; the core prepares each run's saver and writes the log itself. */
  exports: Omit<ExportRoads, "prepareSaver" | "logActivity">;
  /** What saving finished exports calls: the shell's folder writes and the page's downloads. */
  save: SaveSeams;
  estimates?: EstimateRoads;
}

export function createWorkspaceCore<G extends GifSource>(state: WorkspaceState, roads: WorkspaceRoads<G>) {
  const { add } = roads;
  const idle: EstimateScheduler = { update() {}, stop() {} };
  const estimates = roads.estimates ? createEstimateScheduler(roads.estimates) : idle;
  const destination = new DestinationState(roads.save, state.exportDestination);
  const exports: ExportRoads = {
    ...roads.exports,
    prepareSaver: (run, single) =>
      destination.prepareSave(single ? namingGroupOf(state, run[0]!) : settingsTargets(state), state.naming),
    logActivity: (place, detail) => logActivity(state.activity, place, detail),
  };
  const release = (item: MediaItem) => releaseItem(item, add.invokeCommand, exports.revoke);
  const releaseSingleOutput = () => {
    const single = state.singleOutput;
    state.singleOutput = null;
    return single ? release(single) : Promise.resolve();
  };
  const deletion: DeletionSeams = {
    release,
    // The last item gone: the exported single output is forgotten and joining is off again.
    releaseSingleOutput: () => {
      state.join.chosen = false;
      void releaseSingleOutput();
    },
  };
  const releaseQueue = async () => {
    estimates.stop();
    const items = state.queue.splice(0);
    state.selection = [];
    state.editing = null;
    await Promise.all(items.map(release));
  };
  // While the batch is combined into one slideshow, a ratio taken from the frame is the first
  // target's output size for every image, so that all of them share the slideshow's canvas.
  const slideshowFrame = (targets: readonly MediaItem[]) => {
    const selected = selectedItems(state);
    const format = selected[0]?.settings.format ?? "";
    const common = selected.every((item) => item.settings.format === format) ? format : "";
    if (!isBatchMode(state) || !combinesImages(state.join, selected, common) || !targets[0]) return undefined;
    return currentOutputSize(targets[0]);
  };
  return {
    state,
    estimates,
    destination,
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
    backToBatch: () => backToBatch(state),
    openFileEditor: (item: MediaItem) => openFileEditor(state, item),
    toggleSelection: (id: string, force = false) => toggleSelection(state, id, force),
    selectAllOrNone: () => selectAllOrNone(state),
    openFilesDialog: () => openFilesDialog(state),
    finishFilesDialog: () => finishFilesDialog(state),
    closeFilesDialog: () => closeFilesDialog(state),
    deleteItem: (id: string) => deleteItem(state, id, deletion),
    undoDeletion: () => undoDeletion(state),
    moveItem: (item: MediaItem, delta: number) => moveInQueue(state, item, delta),
    moveQueueItem: (draggedId: string, targetId: string) => moveQueueItem(state, draggedId, targetId),
    applySettingsPatch: (patch: SettingsPatch, targets?: readonly MediaItem[], replacement?: ItemSettings) => {
      if (state.exporting) return;
      const list = targets ?? settingsTargets(state);
      applySettingsPatch(patch, list, { replacement, frame: slideshowFrame(list), revoke: exports.revoke });
    },
    /** The image-duration dialog's answers (nothing changes while busy). */
    saveImageDuration: (item: MediaItem, seconds: number, asDefault: boolean) =>
      saveImageDuration(state, item, seconds, asDefault, exports.revoke),
    resetImageDuration: (item: MediaItem) => resetImageDuration(state, item, exports.revoke),
    /** The batch's shared layers replaced (not while busy); the selected items' results go. */
    setSharedLayers: (layers: Layer[]) => {
      if (isBusy(state)) return;
      state.sharedLayers = layers;
      applySettingsPatch({}, selectedItems(state), { revoke: exports.revoke });
    },
    /** The preview of an item jumps to a layer's new start or end. */
    seekLayerTime: (item: MediaItem, time: number) => {
      if (state.exporting) return;
      const { cursor, patch } = layerSeek(item, time);
      if (patch) applySettingsPatch(patch, [item], { revoke: exports.revoke });
      item.cursor = cursor;
    },
    /** The file-name dialog's save; answers false (nothing saved) while busy. */
    saveFilename: (item: MediaItem, mode: FilenameMode, text: string) => {
      if (isBusy(state)) return false;
      saveFilename(state.naming, item.id, mode, text);
      return true;
    },
    exportItems: (items?: readonly MediaItem[]) => exportItems(state, exports, items),
    cancelExport: () => cancelExport(state),
    /** The save-again button: the settings targets' finished outputs, saved to the current destination. */
    saveCompletedAgain: () => {
      const targets = settingsTargets(state);
      return saveCompletedExports(state, exports, targets, destination.prepareSave(targets, state.naming));
    },
    logActivity: (place: ActivityPlace, detail: string) => logActivity(state.activity, place, detail),
    /** Frees one item that leaves the workspace for good. */
    release,
    /** Every queued item is released and the queue emptied. */
    releaseQueue,
    /**
     * The workspace closes: pending deletions end (their items are released with the rest),
     * the single output and every queued item are released.
     */
    close: async () => {
      const pending = state.deletions.map((entry) => entry.item);
      finishAllDeletions(state, { release: () => {} });
      await Promise.all([...pending.map(release), releaseSingleOutput(), releaseQueue()]);
    },
  };
}

export type WorkspaceCore = ReturnType<typeof createWorkspaceCore>;
