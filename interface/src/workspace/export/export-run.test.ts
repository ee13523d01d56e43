import { describe, expect, it, vi } from "vitest";
import type { ExportResult } from "../../model/records";
import {
  cancelExport,
  exportButtonLabel,
  exportItems,
  jobPreparer,
  resultsCeiling,
  saveCompletedExports,
  type ExportItemRoad,
  type ExportRoads,
} from "./export-run";
import type { Layer } from "../../model/layer";
import type { MediaItem } from "../../model/media-item";
import { initialWorkspaceState, type WorkspaceState } from "../state";
import { heldItem, MiB } from "../test-support";

const cancelled = " Export cancelled; no automatic save started. Completed files remain available to save.";

function output(bytes: number): ExportResult {
  return { blob: new Blob([new Uint8Array(Math.min(bytes, 16))]), bytes };
}

function workspace(count: number): WorkspaceState {
  const state = initialWorkspaceState();
  for (let i = 1; i <= count; i++) state.queue.push(heldItem(`item${i}`));
  state.selection = state.queue.map((item) => item.id);
  state.batchView = true;
  return state;
}

function roadsWith(
  exportItem: ExportItemRoad,
  saver = vi.fn(async (items: MediaItem[]) => `Saved ${items.length} files.`),
) {
  const revoked: string[] = [];
  let urls = 0;
  const roads: ExportRoads = {
    exportItem,
    prepareSaver: () => saver,
    objectUrl: () => `blob:out-${++urls}`,
    revoke: (url) => revoked.push(url),
    logActivity: vi.fn(),
  };
  return { roads, saver, revoked };
}

describe("export run", () => {
  it("goes on after a failure, summarises and saves the finished files", async () => {
    const state = workspace(3);
    const statuses: string[][] = [];
    const { roads, saver } = roadsWith(async (item, _settings, progress) => {
      statuses.push(state.queue.map((queued) => queued.status));
      progress(0.5);
      expect(item.progress).toBe(0.5);
      if (item.id === "item2") throw new Error("Output width does not match requested width.");
      return output(100);
    });
    await exportItems(state, roads);
    expect(statuses).toEqual([
      ["Exporting", "Queued", "Queued"],
      ["Complete", "Exporting", "Queued"],
      ["Complete", "Failed", "Exporting"],
    ]);
    expect(state.queue.map((item) => [item.status, item.progress])).toEqual([
      ["Complete", 1],
      ["Failed", 0.5],
      ["Complete", 1],
    ]);
    expect(state.queue[1]!.error).toBe("Error: Output width does not match requested width.");
    expect(state.queue[0]!.result).toMatchObject({ bytes: 100, url: "blob:out-1" });
    expect(saver).toHaveBeenCalledWith([state.queue[0], state.queue[2]]);
    expect(state.message).toBe("2 of 3 exports complete. Saved 2 files.");
    expect(state.exporting || state.saving).toBe(false);
  });

  it("a cancel during the first item cancels the rest and starts no save", async () => {
    const state = workspace(3);
    const started: string[] = [];
    const { roads, saver } = roadsWith((item, _settings, _progress, signal) => {
      started.push(item.id);
      return new Promise((_, reject) => {
        signal.addEventListener("abort", () => reject(new DOMException("Cancelled", "AbortError")));
        cancelExport(state);
      });
    });
    await exportItems(state, roads);
    expect(started).toEqual(["item1"]);
    expect(state.queue.map((item) => item.status)).toEqual(["Cancelled", "Cancelled", "Cancelled"]);
    expect(state.queue[0]!.error).toBe("AbortError: Cancelled");
    expect(saver).not.toHaveBeenCalled();
    expect(state.message).toBe(`0 of 3 exports complete.${cancelled}`);
  });

  it("a cancel releases the workspace from a job that ignores its signal, and the next run works", async () => {
    const state = workspace(2);
    let finishLate: (result: ExportResult) => void = () => {};
    const { roads, saver } = roadsWith(
      (_item, _settings, progress) =>
        new Promise((resolve) => {
          finishLate = (result) => {
            progress(0.9);
            resolve(result);
          };
          cancelExport(state);
        }),
    );
    await exportItems(state, roads);
    expect(state.queue.map((item) => [item.status, item.error])).toEqual([
      ["Cancelled", "AbortError: Cancelled"],
      ["Cancelled", undefined],
    ]);
    expect([state.exporting, state.saving, state.currentAbort]).toEqual([false, false, null]);
    expect(state.message).toBe(`0 of 2 exports complete.${cancelled}`);
    // What the abandoned job delivers afterwards changes nothing.
    finishLate(output(100));
    await Promise.resolve();
    expect([state.queue[0]!.status, state.queue[0]!.progress, state.queue[0]!.result]).toEqual([
      "Cancelled",
      0,
      undefined,
    ]);

    roads.exportItem = async () => output(100);
    await exportItems(state, roads);
    expect(state.queue.map((item) => item.status)).toEqual(["Complete", "Complete"]);
    expect(saver).toHaveBeenCalledTimes(1);
  });

  it("takes the status from the cancel flag, not from the error's text", async () => {
    const state = workspace(1);
    const { roads } = roadsWith(async () => {
      throw new DOMException("Cancelled", "AbortError");
    });
    await exportItems(state, roads);
    expect(state.queue[0]!.status).toBe("Failed");
    expect(state.message).toBe("0 of 1 exports complete.");
  });

  it("refuses an output that passes the 150 MiB results ceiling; held results stay", async () => {
    const state = workspace(2);
    state.queue[0]!.result = { blob: new Blob(), bytes: 140 * MiB, url: "blob:held" };
    const { roads, revoked } = roadsWith(async () => output(20 * MiB));
    await exportItems(state, roads, [state.queue[1]!]);
    expect(state.queue[1]).toMatchObject({
      status: "Failed",
      error: "Error: Exports exceed this prototype’s 150 MB memory limit.",
    });
    expect(state.queue[0]!.result?.bytes).toBe(140 * MiB);
    expect(revoked).toEqual([]);
    expect(state.message).toBe("0 of 1 exports complete.");
    // Exactly at the ceiling is still allowed.
    const { roads: fits } = roadsWith(async () => output(resultsCeiling - 140 * MiB));
    await exportItems(state, fits, [state.queue[1]!]);
    expect(state.queue[1]!.status).toBe("Complete");
  });

  it.each([
    [
      "the save fails",
      async () => {
        throw new Error("A save is already running.");
      },
      "1 of 1 exports complete. Could not save automatically: Error: A save is already running.. Converted files are retained; use the save/download button to retry.",
    ],
    [
      "no saver was prepared",
      undefined,
      "1 of 1 exports complete. Could not save automatically: Error: Save destination is unavailable.. Converted files are retained; use the save/download button to retry.",
    ],
    ["the download started", async () => "Download started: a.webm", "1 of 1 exports complete."],
  ])("reports when %s", async (_, save, message) => {
    const state = workspace(1);
    const { roads } = roadsWith(async () => output(10));
    roads.prepareSaver = () => save;
    await exportItems(state, roads);
    expect(state.message).toBe(message);
    expect(state.queue[0]!.status).toBe("Complete");
    expect(state.exporting || state.saving).toBe(false);
  });

  it("writes a started download to the processing log", async () => {
    const state = workspace(1);
    const { roads } = roadsWith(async () => output(10));
    await saveCompletedExports(state, roads, state.queue, async () => "Download started: x.zip");
    expect(roads.logActivity).toHaveBeenCalledWith("On device", "Download started: x.zip");
    expect(state.message).toBe("");
  });

  it("drops the old result before the item runs again; does nothing while busy or with nothing to run", async () => {
    const state = workspace(1);
    state.queue[0]!.result = { blob: new Blob(), bytes: 1, url: "blob:old" };
    state.queue[0]!.error = "Error: old";
    const { roads, revoked } = roadsWith(async (item) => {
      expect(item.result).toBeUndefined();
      expect(item.error).toBeUndefined();
      return output(2);
    });
    await exportItems(state, roads);
    expect(revoked).toEqual(["blob:old"]);
    const exportItem = vi.fn();
    state.adding = true;
    await exportItems(state, { ...roads, exportItem });
    state.adding = false;
    state.selection = [];
    await exportItems(state, { ...roads, exportItem });
    expect(exportItem).not.toHaveBeenCalled();
  });

  it("prepares the saver before the first file, for one given item with its naming group", async () => {
    const state = workspace(3);
    const { roads } = roadsWith(async () => output(1));
    const prepared: [string[], boolean, string[]][] = [];
    roads.prepareSaver = (run, single) => {
      prepared.push([run.map((item) => item.id), single, run.map((item) => item.status)]);
      return async () => "Saved.";
    };
    await exportItems(state, roads, [state.queue[1]!]);
    await exportItems(state, roads);
    expect(prepared).toEqual([
      [["item2"], true, ["Ready"]],
      [["item1", "item2", "item3"], false, ["Ready", "Complete", "Ready"]],
    ]);
  });

  it("runs the edited item alone and commits the preview position for a still frame", async () => {
    const state = workspace(2);
    state.queue[1] = { ...state.queue[1]!, kind: "video", settings: { ...state.queue[1]!.settings, format: "jpg" } };
    state.editing = "item2";
    const commit = vi.fn();
    const ran: string[] = [];
    const { roads } = roadsWith(async (item) => {
      ran.push(item.id);
      return output(1);
    });
    await exportItems(state, { ...roads, commitPreviewPosition: commit });
    expect(ran).toEqual(["item2"]);
    expect(commit).toHaveBeenCalledOnce();
  });
});

describe("export button label", () => {
  it.each([
    [{ saving: true, exporting: true }, {}, "Saving…"],
    [{ exporting: true }, {}, "Exporting…"],
    [{}, { singleOutput: { kind: "joined", format: "mp4" } }, "Export joined MP4 file"],
    [{}, { singleOutput: { kind: "combined", format: "gif" } }, "Export GIF file"],
    [{ batchView: true }, { count: 1 }, "Export 1 file"],
    [{ batchView: true }, { count: 3 }, "Export 3 files"],
    [{ batchView: true, editing: "a" }, { count: 3 }, "Export file"],
    [{}, { count: 1 }, "Export file"],
  ] as const)("%j %j reads %s", (flags, view, label) => {
    const state = { ...initialWorkspaceState(), ...flags };
    expect(exportButtonLabel(state, { count: 0, ...view })).toBe(label);
  });
});

describe("job of one item", () => {
  // Only the ids matter here.
  const layer = (id: string) => ({ id }) as Layer;
  const shared = [layer("shared")];
  const context = (layers: Layer[], many: boolean) => ({
    defaultImageSeconds: () => 2.5,
    sharedLayers: () => layers,
    manySelected: () => many,
    effectiveLayers: (item: MediaItem, list: readonly Layer[], whole: boolean) => [
      ...(item.settings.layers ?? []),
      ...list.map((one) => layer(`${one.id}@${item.sequenceSeconds ?? "-"}:${whole}`)),
    ],
  });

  it.each([
    ["a still to MP4 lasts the default hold", "mp4", undefined, [], false, 2.5, undefined],
    ["a still to WebM keeps its own hold", "webm", 4, [], false, 4, undefined],
    ["a still to PNG is no video", "png", undefined, [], false, undefined, undefined],
    [
      "shared layers join the item's own, whole when several are selected",
      "mp4",
      4,
      shared,
      true,
      4,
      ["own", "shared@4:true"],
    ],
    ["shared layers for one selected item", "png", undefined, shared, false, undefined, ["own", "shared@-:false"]],
  ] as const)("%s", (_, format, hold, layers, many, seconds, expected) => {
    const item = heldItem("s");
    item.settings = { ...item.settings, format, layers: [layer("own")] };
    if (hold !== undefined) item.sequenceSeconds = hold;
    const job = jobPreparer(context([...layers], many))(item, item.settings);
    expect(job.item.sequenceSeconds).toBe(seconds);
    expect(job.settings).not.toBe(item.settings);
    expect(job.settings.layers?.map((layer) => layer.id)).toEqual(expected ?? ["own"]);
    expect(item.settings.layers).toEqual([{ id: "own" }]);
  });
});
