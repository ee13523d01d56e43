// The workspace's in-memory state as plain data, with the values derived from it that the
// adding and export routines need. The screen keeps one such record reactive (state.svelte.ts);
// the routines in this folder only read and write its fields.

import type { Layer } from "../model/layer";
import type { MediaItem } from "../model/media-item";
import { newAssistantPrompts, type AssistantPrompts } from "./assistant/workspace-binding";
import { newActivityLog, type ActivityLog } from "./log/activity-log";
import { initialDestinationChoice, type DestinationChoice } from "./save/destination";
import { newNaming, type Naming } from "./save/naming";
import { initialJoinState, type JoinState } from "./joins/join-state";

export type EditorTab = "trim" | "resize" | "audio" | "background";

/** A batch deletion that can still be undone. */
export interface DeletedEntry {
  /** The removed item, not yet released. */
  item: MediaItem;
  /** Its queue position when removed. */
  index: number;
  previousId?: string;
  nextId?: string;
  /** It was selected. */
  enabled: boolean;
  /** Monotonic milliseconds when the undo window ends. */
  deadline: number;
  timeout?: unknown;
}

export interface WorkspaceState {
  /** Queue order; exports and joins follow it. */
  queue: MediaItem[];
  /** Ids of the items that take part, new items appended. */
  selection: string[];
  /** The item open in the file editor. */
  editing: string | null;
  batchView: boolean;
  /** Batch deletions that can still be undone, oldest first. */
  deletions: DeletedEntry[];
  /** The entry whose toast the user closed; it stays undoable by keyboard. */
  dismissed: DeletedEntry | null;
  /** The "Your files" dialog; `managing` when it was opened from the batch editor. */
  filesDialog: { open: boolean; managing: boolean };
  /** The file editor's open tab. */
  editorTab: EditorTab;
  /** The message line under the workspace; line breaks are shown. */
  message: string;
  /** Busy flag: files are being added. */
  adding: boolean;
  /** An export run is under way (the automatic save included). */
  exporting: boolean;
  /** The automatic save of a run is under way. */
  saving: boolean;
  /** The user asked to cancel the current run. */
  cancelRequested: boolean;
  /** Aborts the job that runs now; present only while one runs. */
  currentAbort: (() => void) | null;
  addDialogOpen: boolean;
  /** The exported joined or combined output (its result counts towards the results ceiling). */
  singleOutput: MediaItem | null;
  /** The output naming: the batch pattern and the per-item names; starts afresh with an empty queue. */
  naming: Naming;
  /** The assistant's unsent request texts, per file and for the batch. */
  assistantPrompts: AssistantPrompts;
  /** Counted up to drop the batch's remembered assistant panel, and with it its history. */
  batchPanel: number;
  /** Where finished exports are saved. */
  exportDestination: DestinationChoice;
  /** The processing log. */
  activity: ActivityLog;
  /** The batch's shared layers, timed on the output; they live as long as the workspace. */
  sharedLayers: Layer[];
  /** The joined or combined output's choices. */
  join: JoinState;
}

export function initialWorkspaceState(): WorkspaceState {
  return {
    queue: [],
    selection: [],
    editing: null,
    batchView: false,
    deletions: [],
    dismissed: null,
    filesDialog: { open: false, managing: false },
    editorTab: "trim",
    message: "",
    adding: false,
    exporting: false,
    saving: false,
    cancelRequested: false,
    currentAbort: null,
    addDialogOpen: false,
    singleOutput: null,
    naming: newNaming(),
    assistantPrompts: newAssistantPrompts(),
    batchPanel: 0,
    exportDestination: initialDestinationChoice(),
    activity: newActivityLog(),
    sharedLayers: [],
    join: initialJoinState(),
  };
}

/** The busy rule: while files are added or an export runs, nothing else may start. */
export function isBusy(state: Pick<WorkspaceState, "adding" | "exporting">): boolean {
  return state.adding || state.exporting;
}

/** Queue items whose id is selected, in queue order. */
export function selectedItems(state: WorkspaceState): MediaItem[] {
  const chosen = new Set(state.selection);
  return state.queue.filter((item) => chosen.has(item.id));
}

/** Batch view on and no item being edited. */
export function isBatchMode(state: WorkspaceState): boolean {
  return state.batchView && state.editing === null;
}

/** The item in the file editor; with the batch view off, the one selected item; else none. */
export function editedItem(state: WorkspaceState): MediaItem | undefined {
  if (state.editing !== null) return state.queue.find((item) => item.id === state.editing);
  if (!state.batchView) {
    const selected = selectedItems(state);
    if (selected.length === 1) return selected[0];
  }
  return undefined;
}
