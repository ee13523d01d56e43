import { describe, expect, it } from "vitest";
import { backToBatch, openFileEditor } from "./screen-actions";
import { initialWorkspaceState, type WorkspaceState } from "./state";
import { heldItem } from "./test-support";

function workspace(ids: string[], fields: Partial<WorkspaceState> = {}): WorkspaceState {
  return { ...initialWorkspaceState(), queue: ids.map((id) => heldItem(id)), ...fields };
}

const view = (state: WorkspaceState) => ({
  editing: state.editing,
  batchView: state.batchView,
  selection: state.selection,
});

describe("screen actions", () => {
  it.each([
    [
      "back from the editor to the batch",
      backToBatch,
      ["a", "b"],
      { editing: "a" },
      { editing: null, batchView: true, selection: [] },
    ],
    [
      "back with no files queued",
      backToBatch,
      [],
      { batchView: true },
      { editing: null, batchView: false, selection: [] },
    ],
    [
      "no way back while an export runs",
      backToBatch,
      ["a"],
      { editing: "a", exporting: true },
      { editing: "a", batchView: false, selection: [] },
    ],
  ] as const)("%s", (_, action, ids, fields, expected) => {
    const state = workspace([...ids], fields as Partial<WorkspaceState>);
    action(state);
    expect(view(state)).toEqual(expected);
  });

  it.each([
    ["opens the editor", {}, "b"],
    ["opens the editor while files are added", { adding: true }, "b"],
    ["keeps the editor shut while an export runs", { exporting: true }, null],
  ] as const)("%s", (_, fields, editing) => {
    const state = workspace(["a", "b"], fields);
    openFileEditor(state, { id: "b" });
    expect(state.editing).toBe(editing);
  });
});
