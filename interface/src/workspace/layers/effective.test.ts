import { describe, expect, it } from "vitest";
import type { Layer } from "../../model/layer";
import type { ItemKind, MediaItem } from "../../model/media-item";
import type { OutputFormat } from "../../model/formats";
import { effectiveLayers, itemLayerOffer, sharedTimeline } from "./effective";

const layer = (id: string, kind: Layer["kind"], start = 0, end = 10): Layer =>
  ({ id, kind, enabled: true, name: id, start, end, offset: 0 }) as unknown as Layer;

type Item = Pick<MediaItem, "kind" | "duration" | "sequenceSeconds" | "settings">;
const item = (kind: ItemKind, format: OutputFormat, extra: Partial<Item["settings"]> = {}, more = {}): Item =>
  ({ kind, duration: 20, settings: { format, start: 0, end: 20, ...extra }, ...more }) as Item;

const shared = [layer("text", "text"), layer("music", "audio")];
const ids = (layers: Layer[]) => layers.map((l) => l.id);

describe("effectiveLayers", () => {
  it.each([
    ["a video to MP3 keeps audio, drops text", item("video", "mp3"), ["music"]],
    ["a video to GIF drops audio", item("video", "gif"), ["text"]],
    ["a video to MP4 keeps both", item("video", "mp4"), ["text", "music"]],
    ["an audio file to WAV keeps audio", item("audio", "wav"), ["music"]],
    ["an audio file to MP4 takes no text", item("audio", "mp4"), ["music"]],
    ["an image to PNG takes text only", item("image", "png"), ["text"]],
    ["an image to MP4 takes no audio", item("image", "mp4"), ["text"]],
  ] as const)("%s", (_, target, expected) => {
    expect(ids(effectiveLayers(target, shared, false))).toEqual(expected);
  });

  it("puts the item's own layers first, unchanged", () => {
    const own = layer("own", "text", 3, 4);
    const out = effectiveLayers(item("video", "mp4", { layers: [own] }), shared, false);
    expect(out[0]).toBe(own);
    expect(ids(out)).toEqual(["own", "text", "music"]);
  });

  it("moves shared layers from the output onto the item's trim", () => {
    const timed = [layer("early", "text", 0, 2), layer("late", "text", 6, 9)];
    const out = effectiveLayers(item("video", "mp4", { start: 5, end: 12 }), timed, false);
    expect(out.map((l) => [l.id, l.start, l.end])).toEqual([
      ["early", 5, 7],
      ["late", 11, 12],
    ]);
  });

  it("spans each of two selected files' whole selection in whole mode", () => {
    const two = [
      item("video", "mp4", { start: 2, end: 6, layers: [layer("own-a", "text", 2, 3)] }),
      item("video", "webm", { start: 10, end: 18, layers: [layer("own-b", "text", 11, 12)] }),
    ];
    const timed = [layer("title", "text", 1, 2), layer("music", "audio", 0, 1)];
    expect(two.map((target) => effectiveLayers(target, timed, true).map((l) => [l.id, l.start, l.end]))).toEqual([
      [
        ["own-a", 2, 3],
        ["title", 2, 6],
        ["music", 2, 6],
      ],
      [
        ["own-b", 11, 12],
        ["title", 10, 18],
        ["music", 10, 18],
      ],
    ]);
  });

  it("times an image by its hold, one second when unset", () => {
    const out = (more: object) =>
      effectiveLayers(item("image", "mp4", { start: 4 }, more), [layer("t", "text", 0, 30)], false)[0];
    expect(out({ sequenceSeconds: 3 })).toMatchObject({ start: 0, end: 3 });
    expect(out({})).toMatchObject({ start: 0, end: 1 });
  });
});

describe("what the editor offers an item", () => {
  it.each([
    ["video to MP4", "video", "mp4", 20, { visual: true, audio: true, duration: 20 }],
    ["video to MP3", "video", "mp3", 20, { visual: false, audio: true }],
    ["video to GIF", "video", "gif", 20, { visual: true, audio: false }],
    ["audio to WAV", "audio", "wav", 20, { visual: false, audio: true }],
    ["image to PNG", "image", "png", 0, { visual: true, audio: false, duration: 86_400 }],
    ["image to MP4", "image", "mp4", 0, { visual: true, audio: false }],
    ["video of unknown length", "video", "webm", Number.NaN, { duration: 86_400 }],
  ] as const)("%s", (_, kind, format, duration, expected) => {
    expect(itemLayerOffer({ ...item(kind, format), duration })).toMatchObject({ mediaKind: kind, ...expected });
  });

  it("times the batch's shared layers on the longest selection", () => {
    expect(
      sharedTimeline([item("video", "mp4", { start: 2, end: 6 }), item("image", "png", {}, { sequenceSeconds: 5 })]),
    ).toBe(5);
    expect(sharedTimeline([])).toBe(86_400);
  });
});
