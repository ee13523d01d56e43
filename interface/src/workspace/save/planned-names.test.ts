import { describe, expect, it } from "vitest";
import { initialWorkspaceState, type WorkspaceState } from "../state";
import { heldItem } from "../test-support";
import type { Naming } from "./naming";
import { plannedFilenames, saveFilename } from "./planned-names";

// Three items of one source name, so the counters show which list each name was planned in.
function workspace(fields: Partial<WorkspaceState>): WorkspaceState {
  const queue = ["a", "b", "c"].map((id) => ({ ...heldItem(id), name: "clip.png" }));
  return { ...initialWorkspaceState(), queue, naming: { template: "{name}-vantrel", overrides: {} }, ...fields };
}

describe("plannedFilenames", () => {
  it.each([
    [
      "batch: the selected items as one list, the others with the selected",
      { selection: ["a", "c"], batchView: true },
      { a: "clip-vantrel.png", b: "clip-vantrel (2).png", c: "clip-vantrel (2).png" },
    ],
    [
      "one selected file outside the batch: every other item alone",
      { selection: ["b"] },
      { a: "clip-vantrel.png", b: "clip-vantrel.png", c: "clip-vantrel.png" },
    ],
    [
      "an item's own name is planned with the rest",
      { selection: ["a", "b", "c"], batchView: true, naming: { template: "{name}-{index}", overrides: { b: "mine" } } },
      { a: "clip-01.png", b: "mine.png", c: "clip-03.png" },
    ],
  ] as const)("%s", (_, fields, expected) => {
    const names = plannedFilenames(workspace(fields as unknown as Partial<WorkspaceState>));
    expect(Object.fromEntries(names)).toEqual(expected);
  });
});

describe("saveFilename", () => {
  it.each([
    ["the batch pattern", "pattern", "a", "{name}-{format}", { template: "{name}-{format}", overrides: { b: "old" } }],
    ["the file's own name", "file", "a", "new", { template: "{name}-vantrel", overrides: { a: "new", b: "old" } }],
    ["an empty own name goes back to the pattern", "file", "b", "", { template: "{name}-vantrel", overrides: {} }],
  ] as const)("%s", (_, mode, id, text, expected) => {
    const naming: Naming = { template: "{name}-vantrel", overrides: { b: "old" } };
    saveFilename(naming, id, mode, text);
    expect(naming).toEqual(expected);
  });
});
