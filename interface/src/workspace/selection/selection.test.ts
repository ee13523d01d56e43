import { describe, expect, it } from "vitest";
import { initialWorkspaceState, type WorkspaceState } from "../state";
import { heldItem } from "../test-support";
import { finishFilesDialog, openFilesDialog, selectAllLabel, selectAllOrNone, toggleSelection } from "./selection";

function workspace(fields: Partial<WorkspaceState> = {}): WorkspaceState {
  return { ...initialWorkspaceState(), queue: ["a", "b", "c"].map((id) => heldItem(id)), ...fields };
}

const view = (state: WorkspaceState) => ({
  selection: state.selection,
  batchView: state.batchView,
  editing: state.editing,
});

describe("selection", () => {
  it.each<[string, Partial<WorkspaceState>, (state: WorkspaceState) => void, ReturnType<typeof view>]>([
    [
      "selecting a first file leaves the batch view off",
      {},
      (s) => toggleSelection(s, "a"),
      { selection: ["a"], batchView: false, editing: null },
    ],
    [
      "a second file turns it on",
      { selection: ["a"] },
      (s) => toggleSelection(s, "b"),
      { selection: ["a", "b"], batchView: true, editing: null },
    ],
    [
      "back to one file turns it off",
      { selection: ["a", "b"], batchView: true },
      (s) => toggleSelection(s, "b"),
      { selection: ["a"], batchView: false, editing: null },
    ],
    [
      "forced, one file keeps the batch",
      { selection: ["a", "b"], batchView: true, editing: "a" },
      (s) => toggleSelection(s, "b", true),
      { selection: ["a"], batchView: true, editing: null },
    ],
    [
      "select all",
      { selection: ["b"], editing: "b" },
      selectAllOrNone,
      { selection: ["a", "b", "c"], batchView: true, editing: null },
    ],
    [
      "select none",
      { selection: ["c", "a", "b"], batchView: true },
      selectAllOrNone,
      { selection: [], batchView: true, editing: null },
    ],
    [
      "done with one file opens it alone",
      { selection: ["a"], filesDialog: { open: true, managing: false } },
      finishFilesDialog,
      { selection: ["a"], batchView: false, editing: null },
    ],
    [
      "done with several opens the batch",
      { selection: ["a", "b"], filesDialog: { open: true, managing: false } },
      finishFilesDialog,
      { selection: ["a", "b"], batchView: true, editing: null },
    ],
    [
      "done while managing keeps the batch",
      { selection: [], filesDialog: { open: true, managing: true } },
      finishFilesDialog,
      { selection: [], batchView: true, editing: null },
    ],
  ])("%s", (_name, fields, act, expected) => {
    const state = workspace(fields);
    act(state);
    expect(view(state)).toEqual(expected);
  });

  it.each([
    [[], "Select all"],
    [["a", "b"], "Select all"],
    [["a", "b", "c"], "Select none"],
  ])("labels the button for %j", (selection, label) => {
    expect(selectAllLabel(workspace({ selection }))).toBe(label);
  });

  it.each<[string, Partial<WorkspaceState>, WorkspaceState["filesDialog"]]>([
    ["from the batch editor it manages", { selection: ["a", "b"], batchView: true }, { open: true, managing: true }],
    ["with nothing selected it chooses", {}, { open: true, managing: false }],
    ["while busy it stays shut", { exporting: true }, { open: false, managing: false }],
  ])("opening the dialog %s", (_name, fields, dialog) => {
    const state = workspace(fields);
    openFilesDialog(state);
    expect(state.filesDialog).toEqual(dialog);
  });
});
