// The sample workflows in a real web engine, with the sample media that the build made
// (tools/make-sample-media.sh, served by the dev server under "/fixtures/"): files loaded and
// queued through the workspace's own adding road, photos cut from the traffic clip, and the
// two drawn sample images.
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

// Runs in the page: loads one workflow into a new workspace and reports its items.
const loadWorkflow = `async (id) => {
  const { scenarios } = await import("/src/workspace/samples/catalogue.ts");
  const { scenarioHooks } = await import("/src/workspace/samples/scenario-hooks.ts");
  const { loadScenario } = await import("/src/workspace/add/add-samples.ts");
  const { windowAddRoads } = await import("/src/workspace/add/window-roads.ts");
  const { initialWorkspaceState } = await import("/src/workspace/state.ts");
  const state = initialWorkspaceState();
  const sequences = [];
  const prompts = [];
  const hooks = scenarioHooks({ applySequence: (s) => sequences.push(s), setPrompt: (p, ids) => prompts.push([p, ids.length]) });
  const roads = windowAddRoads(async () => null);
  await loadScenario(state, roads, hooks, scenarios.find((s) => s.id === id));
  const items = state.queue.map((item) => ({
    name: item.name,
    kind: item.kind,
    type: item.file.type,
    size: [item.width, item.height],
    duration: Math.round(item.duration * 10) / 10,
    audio: item.audio,
    settings: (({ layers, ...rest }) => ({ ...rest, layers: (layers ?? []).map((l) => l.kind + ":" + l.name) }))(item.settings),
    cursor: item.cursor,
  }));
  return { items, message: state.message, sequences, prompts, selected: state.selection.length };
}`;

const load = (id: string) => page.evaluate(`(${loadWorkflow})(${JSON.stringify(id)})`) as Promise<any>;

describe("sample workflows with the built sample media", () => {
  it("“ai-sunset” loads only the landscape photo and hands its prompt to that item", async () => {
    const result = await load("ai-sunset");
    expect(result.items).toEqual([
      expect.objectContaining({ name: "City landscape.jpg", kind: "image", size: [1200, 800] }),
    ]);
    expect(result.prompts).toEqual([["Replace the sky with a sunset.", 1]]);
    expect(result.message).toMatch(/^Loaded 1\/1 files: Give one outdoor photo a sunset sky\. /);
  });

  it("“images-gif” loads three photos at their sizes, 320 × 320 GIF settings and the sequence", async () => {
    const result = await load("images-gif");
    expect(result.items.map((i: any) => [i.name, i.size])).toEqual([
      ["City landscape.jpg", [1200, 800]],
      ["City portrait.jpg", [600, 900]],
      ["City transparent badge.png", [720, 720]],
    ]);
    for (const item of result.items)
      expect(item.settings).toMatchObject({
        format: "gif",
        resizeMode: "both",
        width: 320,
        height: 320,
        fit: "contain",
      });
    expect(result.sequences).toEqual([{ seconds: 0.75, background: "#ffffff", transparent: false, fps: 24 }]);
    expect(result.selected).toBe(3);
  });

  it("“gif” on the traffic clip trims 0.5–3.5 s at 400 px, 10 fps and 128 colours with the headline", async () => {
    const result = await load("gif");
    const [clip] = result.items;
    expect(clip).toMatchObject({
      name: "City traffic camera footage.mp4",
      kind: "video",
      size: [1920, 1080],
      audio: true,
    });
    expect(clip.duration).toBeGreaterThanOrEqual(5);
    expect(clip.settings).toMatchObject({
      format: "gif",
      start: 0.5,
      end: 3.5,
      width: 400,
      gifFps: 10,
      gifColors: 128,
    });
    expect(clip.settings.layers).toEqual(["text:Example headline"]);
    expect(clip.cursor).toBe(0.5);
  });

  it("“batch-video” queues the three shipped clips", async () => {
    const result = await load("batch-video");
    expect(result.items.map((i: any) => [i.name, i.size, i.audio])).toEqual([
      ["City traffic camera footage.mp4", [1920, 1080], true],
      ["City buses camera footage.mp4", [1920, 1080], true],
      ["City traffic stream camera footage.mp4", [1920, 1080], true],
    ]);
    expect(result.items.map((i: any) => i.duration)).toEqual([5.7, 10, 15.5]);
  });

  it("“mixed” cuts two photos from the clip and adds the clip and the generated melody", async () => {
    const result = await load("mixed");
    expect(result.items.map((i: any) => [i.name, i.type, i.size])).toEqual([
      ["City landscape.jpg", "image/jpeg", [1200, 800]],
      ["City portrait.jpg", "image/jpeg", [600, 900]],
      ["City traffic camera footage.mp4", "video/mp4", [1920, 1080]],
      ["Generated stereo melody.wav", "audio/wav", [0, 0]],
    ]);
    expect(result.items[3].duration).toBe(6);
    expect(result.message).toMatch(/^Loaded 4\/4 files: Export photos, video, and audio together\. /);
  });

  it("draws the two sample images at their sizes, the PNG with transparency", async () => {
    const result = await page.evaluate(`(async () => {
      const { syntheticSamples } = await import("/src/workspace/samples/synthetic-samples.ts");
      const files = await syntheticSamples();
      const out = [];
      for (const file of files) {
        const bitmap = await createImageBitmap(file);
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const context = canvas.getContext("2d");
        context.drawImage(bitmap, 0, 0);
        const corner = context.getImageData(5, 5, 1, 1).data[3];
        const circle = [...context.getImageData(480, 300, 1, 1).data];
        out.push([file.name, file.type, bitmap.width, bitmap.height, corner, circle]);
      }
      return out;
    })()`);
    expect(result).toEqual([
      ["Synthetic transparent graphic.png", "image/png", 640, 400, 0, [0xf3, 0xb8, 0x4c, 255]],
      ["Synthetic color gradient.jpg", "image/jpeg", 720, 480, 255, expect.any(Array)],
    ]);
  });
});
