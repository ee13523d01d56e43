import { describe, expect, it, vi } from "vitest";
import type { ItemSettings, MediaItem } from "../../model/media-item.ts";
import { createPreviewRenderer, type PreviewDeps } from "./road.ts";
import { audioSection, gifSection, videoSection } from "./sections.ts";
import { PREVIEW_MESSAGES as MSG, PREVIEW_METHODS as METHOD } from "./messages.ts";

describe("preview sections", () => {
  const long = { start: 0, end: 30 };
  const cases: Array<[string, () => unknown, unknown]> = [
    ["a 3 s video selection is encoded whole", () => videoSection({ start: 1, end: 4 }, 2), { start: 1, end: 4 }],
    ["a 30 s video gets 2 s at the position", () => videoSection(long, 10), { start: 10, end: 12 }],
    ["a video position at the end stays inside", () => videoSection(long, 30), { start: 28, end: 30 }],
    [
      "a position before the selection starts at its start",
      () => videoSection({ start: 5, end: 30 }, 1),
      { start: 5, end: 7 },
    ],
    ["audio 1 s before the end gives the last 2 s", () => audioSection(long, 29), { start: 28, end: 30 }],
    ["audio 4 s before the end gives the last 4 s", () => audioSection(long, 26), { start: 26, end: 30 }],
    ["audio at the start gives the first 5 s", () => audioSection(long, 0), { start: 0, end: 5 }],
    ["a 5 s audio selection is whole", () => audioSection({ start: 2, end: 7 }, 6), { start: 2, end: 7 }],
    ["a 4 s GIF is whole", () => gifSection({ start: 0, end: 4 }, 1, 10), { start: 0, end: 4 }],
    ["a 10 s GIF gets 1 s at the position", () => gifSection({ start: 0, end: 10 }, 9.5, 10), { start: 9, end: 10 }],
    ["15 s is still a GIF", () => gifSection({ start: 0, end: 15 }, 0, 20).end, 1],
  ];
  it.each(cases)("%s", (_name, run, expected) => expect(run()).toEqual(expected));

  it.each([
    ["longer than 15 s", { start: 0, end: 16 }, 10],
    ["more than 300 frames", { start: 0, end: 10.1 }, 30],
  ])("a GIF selection %s fails with the limit sentence", (_name, selection, fps) => {
    expect(() => gifSection(selection, 0, fps)).toThrow(MSG.gifLimits);
  });

  it("a tiny whole video selection fails", () => {
    expect(() => videoSection({ start: 1, end: 1.005 }, 1)).toThrow(MSG.positionPastEnd);
  });
});

// Pictures are strings naming what was drawn; every encoded byte count is 1,000 per second.
function fakes(patch: Partial<PreviewDeps<string>> = {}) {
  const exportItem = vi.fn(async (_item: MediaItem, s: ItemSettings) => {
    const bytes = Math.round((s.end - s.start) * 1_000) || 500;
    return { blob: new Blob([new Uint8Array(bytes)], { type: `x/${s.format}` }), bytes };
  });
  const deps: PreviewDeps<string> = {
    exportItem,
    sourceFrame: async (item, time) =>
      `${item.kind === "video" && "file" in item && item.file.type.startsWith("x/") ? "clip" : "source"}@${time}`,
    outputFrame: async (_item, _s, time) => `output@${time}`,
    encodeImage: async (_frame, s) => new Blob([new Uint8Array(321)], { type: `image/${s.format}` }),
    decodeImage: async (file) => `decoded ${file.type}`,
    pngDataUrl: (picture) => `png(${picture})`,
    dataUrl: async (file) => `data(${file.type})`,
    largestIcon: async () => new Blob([], { type: "largest" }),
    toWav: vi.fn(async () => new Blob([], { type: "audio/wav" })),
    startEstimate: vi.fn(() => async (bytes: number) => ({ low: bytes, high: bytes, method: "sections" })),
    ...patch,
  };
  return { deps, exportItem, render: createPreviewRenderer(deps) };
}

const video = (patch: Partial<MediaItem> = {}) =>
  ({
    id: "v",
    kind: "video",
    inputFormat: "MP4",
    width: 320,
    height: 180,
    duration: 30,
    cursor: 10,
    audio: true,
    ...patch,
  }) as MediaItem;
const still = {
  id: "s",
  kind: "image",
  inputFormat: "PNG",
  width: 64,
  height: 48,
  duration: 0,
  preview: "data:still",
} as MediaItem;
const audio = {
  id: "a",
  kind: "audio",
  inputFormat: "WAVE",
  width: 0,
  height: 0,
  duration: 30,
  audio: true,
} as MediaItem;
const settings = (patch: Partial<ItemSettings>) => ({ format: "mp4", start: 0, end: 30, ...patch }) as ItemSettings;

describe("renderPreview", () => {
  it("a long video selection: a 2 s section around the position, its frame and the measured estimate", async () => {
    const { render, exportItem } = fakes();
    const result = await render(video(), settings({}), 10.5);
    expect(exportItem.mock.calls.map(([, s]) => [s.start, s.end])).toEqual([[10.5, 12.5]]);
    expect(result).toMatchObject({ original: "png(source@10.5)", output: "png(clip@0)", start: 10.5, end: 12.5 });
    expect(result.clip?.size).toBe(2_000);
    expect(result.estimate).toEqual({ low: 2_000, high: 2_000, method: "sections" });
  });

  it("a still image: its own preview address as the original and the encoded file as the output", async () => {
    const { render } = fakes();
    expect(await render(still, settings({ format: "png", end: 0 }), 0)).toEqual({
      original: "data:still",
      output: "data(image/png)",
      estimate: { low: 321, high: 321, method: METHOD.stillImage },
    });
  });

  it("WebP and AVIF outputs are decoded again and shown as PNG", async () => {
    const { render } = fakes();
    const result = await render(still, settings({ format: "avif", end: 0 }), 0);
    expect(result.output).toBe("png(decoded image/avif)");
  });

  it("a video to JPEG takes the still-frame time and estimates that frame", async () => {
    const { render } = fakes();
    const result = await render(video(), settings({ format: "jpg", framePosition: "time", frameTime: 3 }), 10);
    expect(result.original).toBe("png(source@3)");
    expect(result.estimate).toEqual({ low: 321, high: 321, method: METHOD.videoFrame });
  });

  it("an image sequence of 12 frames estimates 12 times the one encoded frame", async () => {
    const { render } = fakes();
    const result = await render(video(), settings({ format: "png", imageMode: "sequence", end: 6, sequenceFps: 2 }), 1);
    expect(result.estimate).toEqual({ low: 321 * 12, high: 321 * 12, method: METHOD.sequence });
  });

  it("a still to MP4 encodes the whole clip and shows its first frame exactly", async () => {
    const { render } = fakes();
    const result = await render(still, settings({ end: 3 }), 0);
    expect(result).toEqual({
      original: "data:still",
      output: "png(clip@0)",
      estimate: { low: 3_000, high: 3_000, method: METHOD.stillVideo },
    });
  });

  it("an icon shows its largest image and counts the whole file", async () => {
    const { render } = fakes();
    const result = await render(still, settings({ format: "ico", end: 0 }), 0);
    expect(result).toMatchObject({ output: "data(largest)", estimate: { low: 500, method: METHOD.icon } });
  });

  it("audio: a section of up to 5 s with its note; Ogg plays as WAV while counting the Opus bytes", async () => {
    const { render, deps } = fakes();
    const mp3 = await render(audio, settings({ format: "mp3" }), 27);
    expect(mp3).toMatchObject({ original: "", start: 27, end: 30, note: MSG.audioNote, estimate: { low: 3_000 } });
    expect(mp3.clip?.type).toBe("x/mp3");
    const ogg = await render(audio, settings({ format: "ogg" }), 0);
    expect(deps.toWav).toHaveBeenCalledWith(expect.any(Blob), 5, undefined);
    expect(ogg).toMatchObject({ start: 0, end: 5, note: MSG.opusNote, estimate: { low: 5_000 } });
    expect(ogg.clip?.type).toBe("audio/wav");
  });

  it("GIF: a 1 s section plus a 0.1 s GIF at the position for the frame", async () => {
    const { render, exportItem } = fakes();
    const result = await render(video(), settings({ format: "gif", end: 10, gifFps: 10 }), 9.95);
    expect(exportItem.mock.calls.map(([, s]) => [s.start, s.end])).toEqual([
      [9, 10],
      [9.95, 10],
    ]);
    expect(result).toMatchObject({ output: "png(decoded x/gif)", start: 9, end: 10 });
  });

  it("a 16 s GIF selection answers the limit sentence without encoding", async () => {
    const { render, exportItem } = fakes();
    const result = await render(video(), settings({ format: "gif", end: 16 }), 0);
    expect(result).toEqual({ original: "png(source@0)", error: `Error: ${MSG.gifLimits}` });
    expect(exportItem).not.toHaveBeenCalled();
  });

  it("road failures come back in the error form; an unreadable source frame fails the preview", async () => {
    const failing = fakes({
      exportItem: async () => {
        throw new Error("Video dimensions must be even numbers.");
      },
    });
    expect(await failing.render(video(), settings({}), 1)).toEqual({
      original: "png(source@1)",
      error: "Error: Video dimensions must be even numbers.",
    });
    const noFrame = fakes({
      sourceFrame: async () => {
        throw new Error("No frame.");
      },
    });
    await expect(noFrame.render(video(), settings({}), 1)).rejects.toThrow("No frame.");
  });

  it("takes the source frame again only for another file, position or source", async () => {
    const sourceFrame = vi.fn(async (_item: unknown, time: number) => `source@${time}`);
    const { render } = fakes({
      sourceFrame: async (item, time) => (item.file.type.startsWith("x/") ? `clip@${time}` : sourceFrame(item, time)),
    });
    const file = new File([new Uint8Array(8)], "walk.mp4", { type: "video/mp4" });
    const first = video({ file });
    await render(first, settings({}), 10);
    const cases: Array<[string, MediaItem, number, number]> = [
      ["other settings, same position", first, 10, 1],
      ["another position", first, 12, 2],
      ["the first position again after another", first, 10, 3],
      ["another file", video({ file: new File([new Uint8Array(8)], "walk.mp4") }), 10, 4],
      ["the same file read as another source", video({ file, width: 640, height: 360 }), 10, 5],
    ];
    for (const [name, item, position, taken] of cases) {
      const result = await render(item, settings({ quality: 40 }), position);
      expect(result.original, name).toBe(`png(source@${position})`);
      expect(sourceFrame.mock.calls.length, name).toBe(taken);
    }
  });

  it("a cancel during the section export fails with Cancelled instead of an error form", async () => {
    const controller = new AbortController();
    const { render } = fakes({
      exportItem: async () => {
        controller.abort();
        throw new Error("toolkit stopped");
      },
    });
    await expect(render(video(), settings({}), 1, controller.signal)).rejects.toMatchObject({
      name: "AbortError",
      message: "Cancelled",
    });
    await expect(render(video(), settings({}), 1, controller.signal)).rejects.toThrow("Cancelled");
  });
});
