import { describe, expect, it, vi } from "vitest";
import { createExportItem, type DispatchRoads } from "./dispatch.ts";
import { ENGINE_MESSAGES as MSG } from "./messages.ts";
import type { Layer } from "../model/layer.ts";
import type { ItemSettings, MediaItem } from "../model/media-item.ts";

type RoadName = Exclude<keyof DispatchRoads, "validateLayers" | "needsNativePhotoExport">;
const ROAD_NAMES: RoadName[] = [
  "encodeVisualClip",
  "nativePhotoExport",
  "exportMp3",
  "exportIcon",
  "exportImage",
  "exportGif",
  "exportLayered",
  "exportNativeClip",
  "exportConversion",
];

function fakeRoads(overrides: Partial<DispatchRoads> = {}) {
  const taken: string[] = [];
  const roads = { validateLayers: () => {}, needsNativePhotoExport: () => false } as unknown as DispatchRoads;
  for (const name of ROAD_NAMES) {
    roads[name] = async () => {
      taken.push(name);
      return { blob: new Blob([name]), bytes: name.length };
    };
  }
  return { roads: { ...roads, ...overrides }, taken };
}

const video: MediaItem = {
  id: "v",
  name: "clip.mp4",
  file: new File([], "clip.mp4"),
  kind: "video",
  inputFormat: "MP4",
  width: 640,
  height: 360,
  duration: 10,
  audio: true,
  cursor: 0,
  settings: { format: "mp4", start: 0, end: 10 },
  status: "Ready",
  progress: 0,
};
const still: MediaItem = { ...video, kind: "image", inputFormat: "PNG", duration: 0, audio: false };
const gif: MediaItem = { ...video, inputFormat: "GIF", audio: false };
const sound: MediaItem = { ...video, kind: "audio", inputFormat: "WAVE", width: 0, height: 0 };
const native: MediaItem = { ...video, sourceId: "n1" };

// The dispatcher reads only whether a layer is enabled and its kind.
const audioLayer = { id: "a", enabled: true, kind: "audio" } as Layer;
const textLayer = { id: "t", enabled: true, kind: "text" } as Layer;
const disabledAudioLayer = { ...audioLayer, enabled: false };
const disabledLayer = { id: "d", enabled: false, kind: "text" } as Layer;
const colorEdit = { mode: "replace", source: "#ffffff", replacement: "#000000", tolerance: 8, feather: 0 } as const;

type Case = [string, MediaItem, Partial<ItemSettings>, RoadName | { error: string }];
const cases: Case[] = [
  ["still image to mp4 makes a still clip", still, { format: "mp4" }, "encodeVisualClip"],
  ["GIF to webm makes a visual clip", gif, { format: "webm" }, "encodeVisualClip"],
  ["GIF to wav is refused", gif, { format: "wav" }, { error: MSG.gifSourceFormats }],
  ["GIF to mp3 is refused before the MP3 road", gif, { format: "mp3" }, { error: MSG.gifSourceFormats }],
  ["GIF to png gives one frame", gif, { format: "png" }, "exportImage"],
  ["GIF to gif", gif, { format: "gif" }, "exportGif"],
  ["mp3 of a video", video, { format: "mp3" }, "exportMp3"],
  ["mp3 with an audio layer still goes to the MP3 road", video, { format: "mp3", layers: [audioLayer] }, "exportMp3"],
  ["ico with an audio layer", video, { format: "ico", layers: [audioLayer] }, { error: MSG.audioLayersNeedMedia }],
  ["gif with an audio layer", video, { format: "gif", layers: [audioLayer] }, { error: MSG.audioLayersNeedMedia }],
  ["png with a disabled audio layer", video, { format: "png", layers: [disabledAudioLayer] }, "exportImage"],
  ["native source to webp", native, { format: "webp" }, { error: MSG.nativeWebFormats }],
  ["native source to ico", native, { format: "ico" }, { error: MSG.nativeWebFormats }],
  ["ico", video, { format: "ico" }, "exportIcon"],
  ["jpg still frame", video, { format: "jpg" }, "exportImage"],
  ["png sequence", video, { format: "png", imageMode: "sequence" }, "exportImage"],
  ["png with a colour edit applies it", video, { format: "png", colorEdit }, "exportImage"],
  ["video gif", video, { format: "gif" }, "exportGif"],
  ["webm with a colour edit", video, { format: "webm", colorEdit }, { error: MSG.colorEditVideo }],
  [
    "colour edit none converts",
    video,
    { format: "webm", colorEdit: { ...colorEdit, mode: "none" } },
    "exportConversion",
  ],
  ["enabled text layer", video, { format: "mp4", layers: [textLayer] }, "exportLayered"],
  ["only disabled layers convert", video, { format: "mp4", layers: [disabledLayer] }, "exportConversion"],
  ["audio item with a layer", sound, { format: "wav", layers: [textLayer] }, "exportLayered"],
  ["still image to wav", still, { format: "wav" }, { error: MSG.stillNeedsImageFormat }],
  ["native source to m4a", native, { format: "m4a" }, "exportNativeClip"],
  ["native source to webm", native, { format: "webm" }, { error: MSG.nativeClipFormats }],
  ["video to webm", video, { format: "webm" }, "exportConversion"],
  ["audio to ogg", sound, { format: "ogg" }, "exportConversion"],
];

describe("exportItem rule order", () => {
  it.each(cases)("%s", async (_name, item, patch, expected) => {
    const { roads, taken } = fakeRoads();
    const exportItem = createExportItem(roads);
    const run = exportItem(item, { ...item.settings, ...patch });
    if (typeof expected === "string") {
      const result = await run;
      expect(taken).toEqual([expected]);
      expect(await result.blob!.text()).toBe(expected);
    } else {
      await expect(run).rejects.toThrow(new Error(expected.error));
      expect(taken).toEqual([]);
    }
  });

  it("checks cancellation and the layers before any road", async () => {
    const validateLayers = vi.fn(() => {
      throw new Error("Use at most 12 layers.");
    });
    const { roads, taken } = fakeRoads({ validateLayers });
    const exportItem = createExportItem(roads);
    const aborted = AbortSignal.abort();
    await expect(exportItem(still, { ...still.settings, format: "mp4" }, undefined, aborted)).rejects.toMatchObject({
      name: "AbortError",
      message: "Cancelled",
    });
    expect(validateLayers).not.toHaveBeenCalled();
    await expect(exportItem(still, { ...still.settings, format: "mp4" })).rejects.toThrow("Use at most 12 layers.");
    expect(validateLayers).toHaveBeenCalledWith([]);
    expect(taken).toEqual([]);
  });

  it("takes the native photo road when one is needed", async () => {
    const { roads, taken } = fakeRoads({ needsNativePhotoExport: () => true });
    await createExportItem(roads)({ ...still, sourceId: "p" }, { ...still.settings, format: "png" });
    expect(taken).toEqual(["nativePhotoExport"]);
  });

  it.each(["exportIcon", "exportImage", "exportGif", "exportConversion"] as const)(
    "checks cancellation after %s",
    async (road) => {
      const controller = new AbortController();
      const { roads } = fakeRoads({
        [road]: async () => {
          controller.abort();
          return { blob: new Blob(["x"]), bytes: 1 };
        },
      });
      const format = { exportIcon: "ico", exportImage: "png", exportGif: "gif", exportConversion: "webm" }[road];
      const run = createExportItem(roads)(
        video,
        { ...video.settings, format } as ItemSettings,
        undefined,
        controller.signal,
      );
      await expect(run).rejects.toMatchObject({ name: "AbortError", message: "Cancelled" });
    },
  );

  it("hands a no-op progress callback to roads when none is given", async () => {
    const seen: unknown[] = [];
    const { roads } = fakeRoads({
      exportConversion: async (_item, _settings, progress) => {
        seen.push(progress);
        progress(0.5);
        return { blob: new Blob([]), bytes: 0 };
      },
    });
    await createExportItem(roads)(video, { ...video.settings, format: "webm" });
    expect(typeof seen[0]).toBe("function");
  });
});
