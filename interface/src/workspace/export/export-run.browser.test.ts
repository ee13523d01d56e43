// An export run over the engine's real `exportItem` in the web engine: a video, a sound and a
// still become finished outputs; a cancel during the first file cancels the rest.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { openPage } from "../../../test/browser";

let page: Page;

beforeAll(async () => {
  page = await openPage();
});

afterAll(async () => {
  await page?.close();
});

const run = (cancelFirst: boolean) => `(async () => {
  const { windowAddRoads } = await import("/src/workspace/add/window-roads.ts");
  const { addFiles } = await import("/src/workspace/add/add-files.ts");
  const { exportItems, cancelExport } = await import("/src/workspace/export/export-run.ts");
  const { initialWorkspaceState } = await import("/src/workspace/state.ts");
  const { exportItem } = await import("/src/engine/export-item.ts");
  const { probeMedia } = await import("/src/engine/probe.ts");
  const fixture = async (name) => new File([await (await fetch("/test/fixtures/workspace/" + name)).blob()], name);
  const state = initialWorkspaceState();
  const roads = windowAddRoads(async () => null);
  await addFiles(state, roads, [await fixture("clip.mp4"), await fixture("tone.wav"), await fixture("still.png")]);
  const saved = [];
  await exportItems(state, {
    exportItem: (item, settings, progress, signal) => {
      const job = exportItem(item, settings, progress, signal);
      if (${cancelFirst} && item === state.queue[0]) queueMicrotask(() => cancelExport(state));
      return job;
    },
    prepareSaver: () => async (items) => { saved.push(...items.map((item) => item.name)); return "Saved " + items.length + " files."; },
    objectUrl: (blob) => URL.createObjectURL(blob),
  });
  const outputs = [];
  for (const item of state.queue) {
    const out = { status: item.status, error: item.error ?? null, type: item.result?.blob.type ?? null, bytes: item.result?.bytes ?? 0 };
    if (item.result && item.kind !== "image") {
      const probe = await probeMedia(item.result.blob);
      out.probe = [probe.inputFormat, probe.tracks.map((track) => track.codec)];
    }
    outputs.push(out);
  }
  return { outputs, saved, message: state.message, flags: [state.exporting, state.saving, state.currentAbort] };
})()`;

describe("export run in the web engine", () => {
  it("exports a video, a sound and a still and saves them", async () => {
    const { outputs, saved, message, flags } = (await page.evaluate(run(false))) as any;
    expect(outputs.map((out: any) => [out.status, out.error])).toEqual([
      ["Complete", null],
      ["Complete", null],
      ["Complete", null],
    ]);
    expect(outputs[0].probe[0]).toMatch(/^(MP4|WebM)$/);
    expect(outputs[1]).toMatchObject({ type: "audio/wav", probe: ["WAVE", ["pcm-s16"]] });
    expect(outputs[2].type).toBe("image/png");
    expect(outputs.every((out: any) => out.bytes > 0)).toBe(true);
    expect(saved).toEqual(["clip.mp4", "tone.wav", "still.png"]);
    expect(message).toBe("3 of 3 exports complete. Saved 3 files.");
    expect(flags).toEqual([false, false, null]);
  });

  it("a cancel during the first file cancels the run, whatever the engine's error says", async () => {
    const { outputs, saved, message } = (await page.evaluate(run(true))) as any;
    expect(outputs.map((out: any) => out.status)).toEqual(["Cancelled", "Cancelled", "Cancelled"]);
    expect(outputs[0].error).toMatch(/^\w+: /);
    expect(saved).toEqual([]);
    expect(message).toBe(
      "0 of 3 exports complete. Export cancelled; no automatic save started. Completed files remain available to save.",
    );
  });
});
