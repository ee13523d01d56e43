// Adding the user's files in a real web engine: the shell is a fake `invokeCommand` that serves
// fixture bytes by token (tools/make-workspace-fixtures.sh makes them).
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

// Runs in the page: drops four shell sources on a new workspace and reports what was queued.
const dropFourFiles = `(async () => {
  const { windowAddRoads } = await import("/src/workspace/add/window-roads.ts");
  const { dropSources } = await import("/src/workspace/add/add-files.ts");
  const { initialWorkspaceState } = await import("/src/workspace/state.ts");
  const names = { t1: "clip.mp4", t2: "anim.gif", t3: "still.png", t4: "tone.wav", t5: "png-named.jpg" };
  const calls = [];
  const invokeCommand = async (cmd, args) => {
    calls.push([cmd, args.token]);
    if (cmd === "release_source_file") return null;
    if (cmd !== "read_source_file") throw "unexpected " + cmd;
    const response = await fetch("/test/fixtures/workspace/" + names[args.token]);
    return response.arrayBuffer();
  };
  const roads = windowAddRoads(invokeCommand);
  const state = initialWorkspaceState();
  await dropSources(state, roads, Object.entries(names).map(([token, name]) => ({ token, name })));
  const aac = await roads.canEncode("aac");
  const thumbSize = async (url) => {
    if (!url) return null;
    const image = new Image();
    image.src = url;
    await image.decode();
    return [url.slice(0, url.indexOf(";")), image.naturalWidth, image.naturalHeight];
  };
  const items = [];
  for (const item of state.queue) {
    const { file, thumbnail, preview, ...rest } = item;
    items.push({ ...rest, fileType: file.type, fileSize: file.size, thumb: await thumbSize(thumbnail), preview: preview ? preview.slice(0, 5) : null });
  }
  return { items, message: state.message, selection: state.selection, calls, aac, batchView: state.batchView, adding: state.adding };
})()`;

describe("adding files in the web engine", () => {
  it("turns a video, an animated GIF, a PNG, a WAV and a misnamed PNG into items", async () => {
    const result = await page.evaluate(dropFourFiles);
    const { items, message, calls, aac } = result as any;
    expect(message).toBe("");
    expect(items.map((item: any) => item.name)).toEqual([
      "clip.mp4",
      "anim.gif",
      "still.png",
      "tone.wav",
      "png-named.jpg",
    ]);
    expect(items.map((item: any) => item.sourceToken)).toEqual(["t1", "t2", "t3", "t4", "t5"]);
    expect(result).toMatchObject({ batchView: true, adding: false });
    expect((result as any).selection).toEqual(items.map((item: any) => item.id));
    // No token is given back: every file became an item.
    expect(calls.filter((call: any) => call[0] === "release_source_file")).toEqual([]);

    const [clip, gif, png, wav, misnamed] = items;
    expect(clip).toMatchObject({
      kind: "video",
      inputFormat: "MP4",
      width: 320,
      height: 180,
      audio: true,
      audioRate: 48_000,
      audioChannels: 2,
      status: "Ready",
      progress: 0,
      cursor: 0,
      preview: "blob:",
      thumb: ["data:image/jpeg", 160, 90],
    });
    expect(clip.duration).toBeCloseTo(1, 1);
    expect(clip.frameRate).toBeCloseTo(25, 0);
    expect(clip.videoBitrate).toBeGreaterThan(0);
    expect(clip.audioBitrate).toBeGreaterThan(0);
    // The container follows the encoder probes: Chromium encodes no AAC, so MP4 with sound is not offered.
    if (aac) {
      expect(clip.settings.format).toBe("mp4");
      expect(clip.videoFormatNotice).toBeUndefined();
    } else {
      expect(clip.settings.format).toBe("webm");
      expect(clip.videoFormatNotice).toBe("Original MP4 output is unavailable here; WEBM was selected instead.");
    }
    expect(clip.settings).toMatchObject({ start: 0, width: 320, resizeMode: "original", quality: 75, mute: false });
    expect(clip.settings.end).toBe(clip.duration);

    expect(gif).toMatchObject({
      kind: "video",
      inputFormat: "GIF",
      width: 120,
      height: 80,
      audio: false,
      preview: null,
      thumb: ["data:image/png", 160, 107],
      settings: { format: "gif", resizeMode: "width", mute: true, width: 120 },
    });
    expect(gif.duration).toBeCloseTo(0.6, 9);
    expect(gif.settings.end).toBe(gif.duration);

    expect(png).toMatchObject({
      kind: "image",
      inputFormat: "PNG",
      width: 64,
      height: 48,
      duration: 0,
      audio: false,
      fileType: "image/png",
      preview: "blob:",
      thumb: ["data:image/png", 64, 48],
      settings: { format: "png", width: 64, start: 0, end: 0 },
    });

    expect(wav).toMatchObject({
      kind: "audio",
      inputFormat: "WAVE",
      width: 0,
      height: 0,
      audio: true,
      audioRate: 22_050,
      audioChannels: 2,
      preview: "blob:",
      thumb: null,
      settings: { format: "wav", width: 640 },
    });
    expect(wav.duration).toBeCloseTo(0.5, 2);

    expect(misnamed).toMatchObject({ kind: "image", inputFormat: "PNG", fileType: "image/png" });
  });
});
