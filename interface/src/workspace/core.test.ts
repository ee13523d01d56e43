// The core's own wiring: each run's saver comes from the workspace's destination with the names
// planned when the run starts, the log and the message line are written, and closing frees all.
import { describe, expect, it, vi } from "vitest";
import { createWorkspaceCore } from "./core";
import type { MediaItem } from "../model/media-item";
import { initialWorkspaceState, type WorkspaceState } from "./state";
import { newTextLayer } from "./layers/layer-edits";
import { fakeRoads, heldItem } from "./test-support";

const folder = { kind: "desktop", token: "folder-1", label: "/home/user/Exports" } as const;

function workspace(ids: string[]) {
  const state: WorkspaceState = initialWorkspaceState();
  state.queue = ids.map((id) => ({ ...heldItem(id), name: "clip.png" }));
  state.selection = [...ids];
  state.batchView = true;
  const { roads, calls } = fakeRoads();
  const written: string[] = [];
  const downloads: string[] = [];
  const invoke = vi.fn(async (command: string, args?: Record<string, unknown>) => {
    if (command !== "write_export_file") throw `unexpected command ${command}`;
    written.push(String(args?.name));
    return args?.name;
  });
  const core = createWorkspaceCore(state, {
    add: roads,
    exports: {
      exportItem: async () => ({ blob: new Blob(["out"]), bytes: 3 }),
      objectUrl: () => "blob:out",
      revoke: () => {},
    },
    save: { invoke, download: (_blob, name) => downloads.push(name) },
  });
  return { state, core, calls, written, downloads };
}

describe("workspace core", () => {
  it.each([
    ["the batch", ["a", "b"], undefined, ["clip-vantrel.png", "clip-vantrel (2).png"]],
    ["one unselected item, planned with the selected ones", ["a"], ["b"], ["clip-vantrel (2).png"]],
  ] as const)("saves a run of %s into the chosen folder", async (_, selection, only, names) => {
    const { state, core, written } = workspace(["a", "b"]);
    state.selection = [...selection];
    core.destination.choose(folder, "keep-both");
    expect(state.exportDestination.destination).toEqual(folder);
    const items = only?.map((id) => state.queue.find((item) => item.id === id)!);
    const run = core.exportItems(items);
    state.naming.template = "{name}-changed";
    await run;
    expect(written).toEqual(names);
    expect(state.message).toMatch(/^\d of \d exports? complete\. Saved /);
  });

  it("logs a started download and saves the targets again to the current destination", async () => {
    const { state, core, downloads } = workspace(["a"]);
    await core.exportItems();
    expect(downloads).toEqual(["clip-vantrel.png"]);
    expect(state.message).toBe("1 of 1 exports complete.");
    expect(state.activity.entries.map((entry) => entry.detail)).toEqual(["Download started: clip-vantrel.png"]);
    state.naming.overrides.a = "again";
    await core.saveCompletedAgain();
    expect(downloads).toEqual(["clip-vantrel.png", "again.png"]);
    expect(state.activity.entries).toHaveLength(2);
  });

  it("changes the output type of the targets only while idle", () => {
    const { state, core } = workspace(["a", "b"]);
    state.selection = ["b"];
    core.applySettingsPatch({ format: "jpg" });
    state.exporting = true;
    core.applySettingsPatch({ format: "webp" });
    expect(state.queue.map((item) => item.settings.format)).toEqual(["png", "jpg"]);
  });

  // A 200 × 100 still first, a 100 × 100 one second; locking the ratio takes the frame's.
  it.each([
    ["combined into one GIF: the first image's frame for both", "gif", {}, [2, 2]],
    ["combined into one MP4: the first image's frame for both", "mp4", {}, [2, 2]],
    ["as individual files: each image's own frame", "gif", { individualImages: true }, [2, 1]],
    ["joined explicitly: each image's own frame", "gif", { chosen: true }, [2, 1]],
    ["as PNG files: each image's own frame", "png", {}, [2, 1]],
  ] as const)("locks the aspect ratio %s", (_, format, join, ratios) => {
    const { state, core } = workspace(["a", "b"]);
    Object.assign(state.join, join);
    state.queue.forEach((item, i) => {
      Object.assign(item, { width: i === 0 ? 200 : 100, height: 100 });
      item.settings = { ...item.settings, format, resizeMode: "original" };
    });
    core.applySettingsPatch({ aspectLocked: true, resizeMode: "both" });
    expect(state.queue.map((item) => item.settings.aspectRatio)).toEqual(ratios);
  });

  it("replaces the batch's shared layers only while idle, and the selected items' results go", () => {
    const { state, core } = workspace(["a", "b"]);
    state.selection = ["b"];
    for (const item of state.queue)
      Object.assign(item, { status: "Complete", result: { blob: new Blob(), bytes: 1, url: "blob:x" } });
    const layer = newTextLayer(5);
    core.setSharedLayers([layer]);
    expect(state.sharedLayers).toEqual([layer]);
    expect(state.queue.map((item) => [item.status, item.result === undefined])).toEqual([
      ["Complete", false],
      ["Ready", true],
    ]);
    state.adding = true;
    core.setSharedLayers([]);
    expect(state.sharedLayers).toEqual([layer]);
  });

  it("moves the preview to a layer's new time, and an image output's frame back to the preview", () => {
    const { state, core } = workspace(["a"]);
    const item = state.queue[0]!;
    Object.assign(item, { kind: "video", duration: 10 });
    item.settings = { ...item.settings, start: 2, end: 8, framePosition: "time" };
    core.seekLayerTime(item, 9);
    expect([item.cursor, item.settings.framePosition]).toEqual([7.98, "preview"]);
    core.seekLayerTime(item, 1);
    expect(item.cursor).toBe(2);
  });

  it("frees the queue, the pending deletions and the single output when it closes", async () => {
    vi.useFakeTimers();
    try {
      const { state, core, calls } = workspace(["a", "b"]);
      const withToken = (item: MediaItem, token: string) => Object.assign(item, { sourceToken: token });
      state.queue.forEach((item) => withToken(item, `t-${item.id}`));
      const undo = vi.fn();
      state.deletions.push({
        item: withToken(heldItem("gone"), "t-gone"),
        index: 2,
        enabled: true,
        deadline: 0,
        timeout: setTimeout(undo, 5_000),
      });
      state.singleOutput = withToken(heldItem("joined"), "t-joined");
      await core.close();
      vi.runAllTimers();
      expect(undo).not.toHaveBeenCalled();
      expect(calls.map((call) => call.args?.token).sort()).toEqual(["t-a", "t-b", "t-gone", "t-joined"]);
      expect(state).toMatchObject({ queue: [], deletions: [], selection: [], singleOutput: null });
    } finally {
      vi.useRealTimers();
    }
  });
});
