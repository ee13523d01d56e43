import { describe, expect, it } from "vitest";
import { initialWorkspaceState, type WorkspaceState } from "../state";
import { heldItem } from "../test-support";
import { moveInQueue, removeFromQueue } from "./queue-edits";

function workspace(fields: Partial<WorkspaceState> = {}): WorkspaceState {
  const state = { ...initialWorkspaceState(), queue: ["a", "b", "c"].map((id) => heldItem(id)), ...fields };
  state.naming = { template: "{name}-mine", overrides: { a: "own" } };
  return state;
}

const ids = (state: WorkspaceState) => state.queue.map((item) => item.id);

describe("removeFromQueue", () => {
  it.each([
    ["a selected item in the batch", { selection: ["a", "b"], batchView: true }, "b", ["a", "c"], ["a"], null, true],
    ["the edited item", { selection: ["a", "b"], editing: "b" }, "b", ["a", "c"], ["a"], null, true],
    ["an item while another is edited", { selection: ["a"], editing: "a" }, "c", ["a", "b"], ["a"], "a", false],
  ] as const)("%s", (_, fields, id, queue, selection, editing, batchView) => {
    const state = workspace(fields as unknown as Partial<WorkspaceState>);
    expect(removeFromQueue(state, { id })?.id).toBe(id);
    expect(ids(state)).toEqual(queue);
    expect(state.selection).toEqual(selection);
    expect(state.editing).toBe(editing);
    expect(state.batchView).toBe(batchView);
    expect(state.naming.template).toBe("{name}-mine");
  });

  it("leaves the batch view and starts naming afresh once the last item is gone", () => {
    const state = workspace({ selection: ["a"], batchView: true });
    state.queue.splice(1);
    removeFromQueue(state, { id: "a" });
    expect(state.queue).toEqual([]);
    expect(state.batchView).toBe(false);
    expect(state.naming).toEqual({ template: "{name}-vantrel", overrides: {} });
  });

  it.each([
    ["while files are added", { adding: true }, "a"],
    ["while an export runs", { exporting: true }, "a"],
    ["an item not queued", {}, "x"],
  ] as const)("removes nothing %s", (_, fields, id) => {
    const state = workspace({ selection: ["a"], ...fields });
    expect(removeFromQueue(state, { id })).toBeUndefined();
    expect(ids(state)).toEqual(["a", "b", "c"]);
    expect(state.selection).toEqual(["a"]);
  });
});

describe("moveInQueue", () => {
  it.each([
    ["one place down", "a", 1, {}, true, ["b", "a", "c"]],
    ["one place up", "c", -1, {}, true, ["a", "c", "b"]],
    ["two places up", "c", -2, {}, true, ["c", "a", "b"]],
    ["past the top", "a", -1, {}, false, ["a", "b", "c"]],
    ["past the bottom", "c", 1, {}, false, ["a", "b", "c"]],
    ["an item not queued", "x", 1, {}, false, ["a", "b", "c"]],
    ["while an export runs", "a", 1, { exporting: true }, false, ["a", "b", "c"]],
  ] as const)("%s", (_, id, delta, fields, moved, queue) => {
    const state = workspace(fields);
    expect(moveInQueue(state, { id }, delta)).toBe(moved);
    expect(ids(state)).toEqual(queue);
  });
});
