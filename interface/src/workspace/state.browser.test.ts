// The reactive workspace state in the web engine: the export run writes into the workspace's own
// records, so the screen sees every status, even when the caller handed over copies of the items.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { openPage } from "../../test/browser";

let page: Page;

beforeAll(async () => {
  page = await openPage();
});

afterAll(async () => {
  await page?.close();
});

const exportWatched = `(async () => {
  const { createWorkspaceState } = await import("/src/workspace/state.svelte.ts");
  const { watch } = await import("/src/workspace/watch.svelte.ts");
  const { exportItems } = await import("/src/workspace/export/export-run.ts");
  const { newItem, stillSettings } = await import("/src/model/defaults.ts");
  const state = createWorkspaceState();
  state.queue.push(newItem({ id: "a", name: "a.png", file: new File([], "a.png"), kind: "image", inputFormat: "PNG",
    width: 4, height: 4, duration: 0, audio: false, settings: stillSettings("png", 4) }));
  state.selection.push("a");
  const watched = watch(() => state.queue[0].status + " " + state.queue[0].progress + " " + state.exporting);
  let finish;
  const run = exportItems(state, {
    exportItem: (_item, _settings, progress) => new Promise((resolve) => {
      progress(0.5);
      finish = () => resolve({ blob: new Blob(["x"]), bytes: 1 });
    }),
    prepareSaver: () => async () => "Saved.",
    objectUrl: () => "blob:x",
  }, [{ ...state.queue[0] }]);
  await new Promise((resolve) => setTimeout(resolve, 0));
  watched.flush();
  finish();
  await run;
  watched.flush();
  watched.stop();
  return { seen: watched.seen, message: state.message };
})()`;

describe("reactive workspace state", () => {
  it("shows every step of an export run", async () => {
    const { seen, message } = (await page.evaluate(exportWatched)) as { seen: string[]; message: string };
    expect(seen[0]).toBe("Ready 0 false");
    expect(seen).toContain("Exporting 0.5 true");
    expect(seen.at(-1)).toBe("Complete 1 false");
    expect(message).toBe("1 of 1 exports complete. Saved.");
  });
});

const estimateTwice = `(async () => {
  const { createWorkspaceState, trackEstimates } = await import("/src/workspace/state.svelte.ts");
  const { createEstimateScheduler } = await import("/src/workspace/export/estimates.ts");
  const { newItem, stillSettings } = await import("/src/model/defaults.ts");
  const state = createWorkspaceState();
  for (const id of ["a", "b"]) {
    state.queue.push(newItem({ id, name: id + ".png", file: new File([], id), kind: "image", inputFormat: "PNG",
      width: 4, height: 4, duration: 0, audio: false, settings: stillSettings("png", 4) }));
    state.selection.push(id);
  }
  state.batchView = true;
  const passes = [];
  const scheduler = createEstimateScheduler({
    estimateOutputSize: (item, settings) => { passes.push(item.id + " q" + settings.quality); return { low: 1, high: 1, method: "Encoded image · exact" }; },
    renderPreview: async () => ({ original: "" }),
    holdOf: () => undefined,
    quietMs: 60,
  });
  const stop = trackEstimates(state, scheduler);
  const tick = () => new Promise((resolve) => setTimeout(resolve, 5));
  state.queue[0].settings.quality = 50;
  await tick();
  state.queue[0].settings.quality = 40;
  await tick();
  await new Promise((resolve) => setTimeout(resolve, 150));
  const first = [...passes];
  state.adding = true;
  await tick();
  state.queue[1].settings.quality = 10;
  await new Promise((resolve) => setTimeout(resolve, 150));
  stop();
  return { first, all: passes, estimate: state.queue[0].estimate };
})()`;

describe("estimates of the reactive workspace", () => {
  it("two quick changes start one pass; nothing runs while busy", async () => {
    const { first, all, estimate } = (await page.evaluate(estimateTwice)) as any;
    expect(first).toEqual(["a q40", "b q75"]);
    expect(all).toEqual(first);
    expect(estimate).toEqual({ low: 1, high: 1, method: "Encoded image · exact" });
  });
});
