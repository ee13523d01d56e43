import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { MediaItem } from "../../model/media-item";
import { initialWorkspaceState, type WorkspaceState } from "../state";
import { heldItem } from "../test-support";
import { deleteItem, finishAllDeletions, toastEntry, undoDeletion } from "./deletion";

function batch(ids: string[], fields: Partial<WorkspaceState> = {}) {
  const state: WorkspaceState = { ...initialWorkspaceState(), batchView: true, ...fields };
  state.queue = ids.map((id) => Object.assign(heldItem(id), { sourceToken: `t-${id}` }));
  if (!fields.selection) state.selection = [...ids];
  const released: string[] = [];
  const seams = { release: (item: MediaItem) => void released.push(item.sourceToken!), now: () => 1_000 };
  return { state, released, seams };
}

const ids = (state: WorkspaceState) => state.queue.map((item) => item.id);

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("batch deletion and undo", () => {
  it.each<[string, string[], string[], string[], string[]]>([
    ["the second of three", ["a", "b", "c"], ["b"], ["a", "c"], ["a", "b", "c"]],
    ["neighbours A then B, undone twice", ["x", "a", "b", "y"], ["a", "b"], ["x", "y"], ["x", "a", "b", "y"]],
    ["the first item", ["a", "b", "c"], ["a"], ["b", "c"], ["a", "b", "c"]],
    ["the last item", ["a", "b", "c"], ["c"], ["a", "b"], ["a", "b", "c"]],
  ])("puts back %s in place", (_name, queue, deleted, between, restored) => {
    const { state, seams } = batch(queue);
    for (const id of deleted) expect(deleteItem(state, id, seams)).toBe("staged");
    expect(ids(state)).toEqual(between);
    for (const _ of deleted) undoDeletion(state);
    expect(ids(state)).toEqual(restored);
    expect(state.selection.sort()).toEqual([...queue].sort());
    expect(state.deletions).toEqual([]);
  });

  it.each<[string, string[], string, string[], string[]]>([
    ["at its old index", ["a", "b", "c", "d", "e"], "b", ["a", "c"], ["d", "b", "e"]],
    ["at the end when the queue is now shorter", ["a", "b", "c", "d"], "c", ["b", "d"], ["a", "c"]],
  ])("puts back an item whose neighbours are gone %s", (_name, queue, deleted, gone, expected) => {
    const { state, seams } = batch(queue);
    deleteItem(state, deleted, seams);
    // The neighbours leave for good through the file editor.
    for (const id of gone) {
      state.editing = id;
      expect(deleteItem(state, id, seams)).toBe("deleted");
    }
    undoDeletion(state);
    expect(ids(state)).toEqual(expected);
  });

  it("brings back the selection only of an item that was selected", () => {
    const { state, seams } = batch(["a", "b", "c"], { selection: ["a", "c"] });
    deleteItem(state, "b", seams);
    undoDeletion(state);
    expect(state.selection).toEqual(["a", "c"]);
  });

  it("releases the token when the ten seconds end, after which undo does nothing", () => {
    const { state, released, seams } = batch(["a", "b", "c"]);
    state.naming.overrides.b = "own";
    deleteItem(state, "b", seams);
    expect(state.deletions[0]).toMatchObject({
      index: 1,
      previousId: "a",
      nextId: "c",
      enabled: true,
      deadline: 11_000,
    });
    vi.advanceTimersByTime(9_999);
    expect(released).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(released).toEqual(["t-b"]);
    expect(state.deletions).toEqual([]);
    expect(state.naming.overrides).toEqual({});
    expect(undoDeletion(state)).toBeUndefined();
    expect(ids(state)).toEqual(["a", "c"]);
  });

  it("leaves an emptied batch as it was until the last staged deletion ends, then starts afresh", () => {
    const single = vi.fn();
    const { state, seams } = batch(["a", "b"], { message: "2 of 2 exports complete.", editorTab: "resize" });
    state.activity = {
      entries: [{ id: 1, time: "", place: "On device", detail: "x" }],
      active: "On device",
      open: true,
    };
    state.naming = { template: "{name}-mine", overrides: { a: "own" } };
    state.assistantPrompts.batch = { text: "png", ids: ["a", "b"] };
    deleteItem(state, "a", { ...seams, releaseSingleOutput: single });
    vi.advanceTimersByTime(5_000);
    deleteItem(state, "b", { ...seams, releaseSingleOutput: single });
    // The first window ends while the second can still be undone: nothing is cleared yet.
    vi.advanceTimersByTime(5_000);
    expect(state).toMatchObject({ message: "2 of 2 exports complete.", activity: { open: true } });
    expect(state.naming.template).toBe("{name}-mine");
    expect(single).not.toHaveBeenCalled();
    vi.advanceTimersByTime(5_000);
    expect(state).toMatchObject({
      queue: [],
      deletions: [],
      activity: { entries: [], open: false },
      message: "",
      batchView: false,
      editorTab: "trim",
      assistantPrompts: { batch: { text: "", ids: [] } },
    });
    expect(state.naming).toEqual({ template: "{name}-vantrel", overrides: {} });
    expect(single).toHaveBeenCalledOnce();
  });

  it("keeps an undone item's token and ends every pending deletion when asked", () => {
    const { state, released, seams } = batch(["a", "b", "c"]);
    deleteItem(state, "a", seams);
    undoDeletion(state);
    deleteItem(state, "b", seams);
    deleteItem(state, "c", seams);
    finishAllDeletions(state, seams);
    vi.runAllTimers();
    expect(released).toEqual(["t-b", "t-c"]);
  });

  it("shows the newest deletion in the toast until it is dismissed; the keyboard still undoes it", () => {
    const { state, seams } = batch(["a", "b", "c"]);
    deleteItem(state, "a", seams);
    deleteItem(state, "b", seams);
    expect(toastEntry(state)?.item.id).toBe("b");
    state.dismissed = state.deletions.at(-1)!;
    expect(toastEntry(state)).toBeUndefined();
    expect(undoDeletion(state)?.id).toBe("b");
    expect(state.dismissed).toBeNull();
    expect(toastEntry(state)?.item.id).toBe("a");
  });

  it.each([
    ["while files are added", { adding: true }],
    ["while an export runs", { exporting: true }],
  ])("neither deletes nor undoes %s", (_name, busy) => {
    const { state, seams } = batch(["a", "b"]);
    deleteItem(state, "a", seams);
    Object.assign(state, busy);
    expect(deleteItem(state, "b", seams)).toBeUndefined();
    expect(undoDeletion(state)).toBeUndefined();
    expect(ids(state)).toEqual(["b"]);
  });
});

describe("deletion in the file editor", () => {
  it("is immediate, offers no undo and returns to the batch", () => {
    const { state, released, seams } = batch(["a", "b"], { editing: "a", batchView: false, selection: ["a"] });
    expect(deleteItem(state, "a", seams)).toBe("deleted");
    expect(released).toEqual(["t-a"]);
    expect(state.deletions).toEqual([]);
    expect(state).toMatchObject({ editing: null, batchView: true, selection: [] });
    expect(ids(state)).toEqual(["b"]);
  });

  it("of the last item clears the log, the naming, the single output and the message line", () => {
    const single = vi.fn();
    const { state, seams } = batch(["a"], {
      editing: "a",
      batchView: false,
      message: "1 of 1 exports complete.",
      editorTab: "resize",
    });
    state.activity = {
      entries: [{ id: 1, time: "", place: "On device", detail: "x" }],
      active: "On device",
      open: true,
    };
    state.naming = { template: "{name}-mine", overrides: { a: "own" } };
    deleteItem(state, "a", { ...seams, releaseSingleOutput: single });
    expect(state).toMatchObject({
      queue: [],
      activity: { entries: [], open: false },
      message: "",
      batchView: false,
      editing: null,
      editorTab: "trim",
    });
    expect(state.naming).toEqual({ template: "{name}-vantrel", overrides: {} });
    expect(single).toHaveBeenCalledOnce();
  });

  it("drops the item's unsent assistant request, and the batch's once the queue is empty", () => {
    const { state, seams } = batch(["a", "b"], { editing: "a", batchView: false });
    state.assistantPrompts = { byItem: { a: "crop to square", b: "zoom in" }, batch: { text: "png", ids: ["a", "b"] } };
    deleteItem(state, "a", seams);
    expect(state.assistantPrompts).toEqual({ byItem: { b: "zoom in" }, batch: { text: "png", ids: ["a", "b"] } });
    state.editing = "b";
    state.batchView = false;
    deleteItem(state, "b", seams);
    expect(state.assistantPrompts).toEqual({ byItem: {}, batch: { text: "", ids: [] } });
  });
});
