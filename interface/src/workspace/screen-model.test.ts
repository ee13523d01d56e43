import { describe, expect, it } from "vitest";
import {
  compactDetail,
  plannedFilenames,
  queueHeading,
  screenState,
  settingsTargets,
  statusLine,
} from "./screen-model";
import { initialWorkspaceState, type WorkspaceState } from "./state";
import type { MediaItem } from "../model/media-item";
import { heldItem } from "./test-support";

const item = (id: string, kind: MediaItem["kind"] = "video") => ({ id, kind }) as MediaItem;

function state(fields: Partial<WorkspaceState>): WorkspaceState {
  return { ...initialWorkspaceState(), ...fields };
}

describe("screenState", () => {
  it.each([
    ["empty queue", {}, "welcome"],
    ["empty queue in the batch view", { batchView: true }, "grid"],
    ["items, none selected", { queue: [item("a")] }, "none-selected"],
    ["items, one selected", { queue: [item("a")], selection: ["a"] }, "grid"],
    ["items, none selected but one edited", { queue: [item("a")], editing: "a" }, "grid"],
    ["items, none selected, batch view", { queue: [item("a")], batchView: true }, "grid"],
  ] as const)("%s", (_, fields, expected) => {
    expect(screenState(state(fields as Partial<WorkspaceState>))).toBe(expected);
  });
});

describe("queueHeading", () => {
  it.each([
    [[item("a", "audio")], "1 Audio File"],
    [[item("a"), item("b"), item("c")], "3 Video Files"],
    [[item("a", "image")], "1 Image File"],
    [[item("a"), item("b", "image")], "2 Files"],
    [[], "0 Files"],
  ])("%#", (items, expected) => {
    expect(queueHeading(items)).toBe(expected);
  });
});

describe("statusLine", () => {
  it.each([
    ["ready", { status: "Ready", progress: 0 }, true, null],
    ["not selected", { status: "Complete", progress: 1 }, false, { text: "Not selected", error: false }],
    ["exporting", { status: "Exporting", progress: 0.426 }, true, { text: "Exporting 43%", error: false }],
    ["complete", { status: "Complete", progress: 1 }, true, { text: "Complete", error: false }],
    ["an error", { status: "Failed", progress: 0, error: "Error: Boom." }, true, { text: "Error: Boom.", error: true }],
    [
      "an error on a ready item",
      { status: "Ready", progress: 0, error: "Error: Old." },
      true,
      { text: "Error: Old.", error: true },
    ],
  ] as const)("%s", (_, fields, selected, expected) => {
    expect(statusLine(fields as Pick<MediaItem, "status" | "progress" | "error">, selected)).toEqual(expected);
  });
});

describe("compactDetail", () => {
  it.each([
    [{ inputFormat: "MP4", kind: "video", duration: 75.3 }, true, "MP4 · 1:15.3"],
    [{ inputFormat: "PNG", kind: "image", duration: 0 }, true, "PNG"],
    [{ inputFormat: "", kind: "audio", duration: 5 }, false, "audio · 0:05.0 · Disabled"],
  ] as const)("%#", (fields, selected, expected) => {
    expect(compactDetail(fields as Pick<MediaItem, "inputFormat" | "kind" | "duration">, selected)).toBe(expected);
  });
});

describe("settingsTargets", () => {
  const [a, b, c] = [item("a"), item("b"), item("c")];
  it.each([
    ["the edited item alone", { queue: [a, b, c], selection: ["a", "c"], editing: "b" }, ["b"]],
    ["the selected items in queue order", { queue: [a, b, c], selection: ["c", "a"], batchView: true }, ["a", "c"]],
    ["the one selected item outside the batch", { queue: [a, b], selection: ["b"] }, ["b"]],
  ] as const)("%s", (_, fields, ids) => {
    expect(settingsTargets(state(fields as unknown as Partial<WorkspaceState>)).map((entry) => entry.id)).toEqual(ids);
  });
});

// Three items of one source name, so the counters show which list each name was planned in.
function namingWorkspace(fields: Partial<WorkspaceState>): WorkspaceState {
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
    const names = plannedFilenames(namingWorkspace(fields as unknown as Partial<WorkspaceState>));
    expect(Object.fromEntries(names)).toEqual(expected);
  });
});
