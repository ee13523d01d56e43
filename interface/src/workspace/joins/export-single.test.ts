import { describe, expect, it } from "vitest";
import type { MediaItem } from "../../model/media-item";
import { initialWorkspaceState } from "../state";
import { exportSingleOutput, type SingleExportRoads } from "./export-single";
import { initialJoinState } from "./join-state";

const record = { id: "joined-output", name: "Joined video", status: "Ready" } as MediaItem;

function setup(saver?: (items: MediaItem[]) => Promise<string>) {
  const state = { ...initialWorkspaceState(), join: initialJoinState() };
  const revoked: string[] = [];
  let urls = 0;
  const roads: SingleExportRoads = {
    prepareSaver: () => saver,
    objectUrl: () => `blob:${++urls}`,
    revoke: (url) => revoked.push(url),
  };
  return { state, roads, revoked };
}

const produce = (bytes: number) => async () => ({ blob: new Blob([new Uint8Array(4)]), bytes });

describe("exporting a single output", () => {
  it("replaces and releases the previous output, and keeps the exact size under its key", async () => {
    const { state, roads, revoked } = setup(async () => "Saved Joined video-vantrel.mp4.");
    await exportSingleOutput(state, roads, record, "k1", produce(4));
    await exportSingleOutput(state, roads, record, "k2", produce(4));
    expect(revoked).toEqual(["blob:1"]);
    expect(state.singleOutput).toMatchObject({ status: "Complete", progress: 1, result: { url: "blob:2" } });
    expect(state.join.lastExport).toEqual({ key: "k2", bytes: 4 });
    expect(state.message).toBe("Combined export complete. Saved Joined video-vantrel.mp4.");
    expect([state.exporting, state.saving, state.currentAbort]).toEqual([false, false, null]);
  });

  it.each<[string, () => ReturnType<typeof setup>, (signal: AbortSignal) => Promise<never> | undefined, string]>([
    [
      "no saver",
      () => setup(undefined),
      () => undefined,
      "Combined export: Error: Save destination unavailable. Your output is retained; use Save again.",
    ],
    [
      "a failed join",
      () => setup(async () => "x"),
      () => Promise.reject(new Error("Choose a valid joined trim.")),
      "Combined export: Error: Choose a valid joined trim.",
    ],
  ])("reports %s", async (_, make, fails, message) => {
    const { state, roads } = make();
    await exportSingleOutput(state, roads, record, "k", (signal) => fails(signal) ?? produce(4)());
    expect(state.message).toBe(message);
  });

  it.each<[string, (signal: AbortSignal) => Promise<never>]>([
    [
      "that heeds its signal",
      (signal) => new Promise((_, reject) => signal.addEventListener("abort", () => reject(signal.reason))),
    ],
    ["that ignores its signal", () => new Promise(() => {})],
  ])("says it was cancelled when the user cancelled a join %s, and saves nothing", async (_, producer) => {
    let saved = false;
    const { state, roads } = setup(async () => ((saved = true), "x"));
    const running = exportSingleOutput(state, roads, record, "k", producer);
    state.cancelRequested = true;
    state.currentAbort?.();
    await running;
    expect([state.message, saved, state.singleOutput]).toEqual(["Combined export cancelled.", false, null]);
    expect([state.exporting, state.currentAbort]).toEqual([false, null]);
  });

  it("refuses an output that would pass the memory ceiling with what the queue holds", async () => {
    const { state, roads } = setup(async () => "x");
    state.queue.push({ result: { bytes: 157_286_000, blob: new Blob(), url: "u" } } as MediaItem);
    await exportSingleOutput(state, roads, record, "k", produce(1_000));
    expect(state.message).toBe("Combined export: Error: Exports exceed the 150 MB memory limit.");
  });
});
