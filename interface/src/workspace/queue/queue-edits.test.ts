import { describe, expect, it } from "vitest";
import { initialWorkspaceState, type WorkspaceState } from "../state";
import { heldItem } from "../test-support";
import { moveInQueue, moveQueueItem } from "./queue-edits";

function workspace(fields: Partial<WorkspaceState> = {}): WorkspaceState {
  return { ...initialWorkspaceState(), queue: ["a", "b", "c"].map((id) => heldItem(id)), ...fields };
}

const ids = (state: WorkspaceState) => state.queue.map((item) => item.id);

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

describe("moveQueueItem", () => {
  it.each([
    ["down to the target's place", "a", "b", {}, true, ["b", "a", "c"]],
    ["from the top to the bottom", "a", "c", {}, true, ["b", "c", "a"]],
    ["from the bottom to the top", "c", "a", {}, true, ["c", "a", "b"]],
    ["onto itself", "b", "b", {}, false, ["a", "b", "c"]],
    ["a dragged item not queued", "x", "a", {}, false, ["a", "b", "c"]],
    ["a target not queued", "a", "x", {}, false, ["a", "b", "c"]],
    ["while files are added", "a", "c", { adding: true }, false, ["a", "b", "c"]],
  ] as const)("%s", (_, dragged, target, fields, moved, queue) => {
    const state = workspace(fields);
    expect(moveQueueItem(state, dragged, target)).toBe(moved);
    expect(ids(state)).toEqual(queue);
  });
});
