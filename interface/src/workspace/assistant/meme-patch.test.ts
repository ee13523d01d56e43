import { describe, expect, it } from "vitest";
import type { ItemSettings } from "../../model/media-item.ts";
import { memeCaptionPatch, memeEdit } from "./meme-patch.ts";
import { ASSISTANT_MESSAGES as MSG } from "./messages.ts";
import { layer, videoItem } from "./test-items.ts";

describe("memeCaptionPatch", () => {
  it.each<
    [
      string,
      number,
      number,
      number,
      Partial<ItemSettings>,
      { start: number; end: number; width: number; shortened: boolean },
    ]
  >([
    ["a 20 s clip trimmed to all of it", 640, 360, 20, {}, { start: 0, end: 6, width: 480, shortened: true }],
    ["a 20 s clip from 3 s", 640, 360, 20, { start: 3 }, { start: 3, end: 9, width: 480, shortened: true }],
    ["a 12 s clip", 640, 360, 12, { start: 1, end: 11 }, { start: 1, end: 11, width: 480, shortened: false }],
    ["a portrait 1080 × 1920 clip", 1080, 1920, 5, {}, { start: 0, end: 5, width: 480, shortened: false }],
    ["a small 200 × 100 source", 200, 100, 5, {}, { start: 0, end: 5, width: 200, shortened: false }],
    ["a very tall source", 4, 4000, 5, { start: -1, end: 9 }, { start: 0, end: 5, width: 2, shortened: false }],
  ])("%s", (_, width, height, duration, settings, expected) => {
    const { patch, shortened } = memeCaptionPatch(videoItem(width, height, duration, settings), ["Top"]);
    expect({ start: patch.start, end: patch.end, width: patch.width, shortened }).toEqual(expected);
    expect(patch).toMatchObject({ format: "gif", resizeMode: "width", mute: true, gifFps: 10, gifLoop: "forever" });
  });

  it("makes a top caption and one bottom caption of the other lines, after the item's own layers", () => {
    const own = layer({ name: "logo" });
    const old = layer({ memeCaption: true, text: "old" });
    const { patch } = memeCaptionPatch(videoItem(640, 360, 8, { layers: [old, own] }), ["Top", "Two", "Three"]);
    expect(patch.layers?.[0]).toBe(own);
    expect(patch.layers?.slice(1)).toEqual([
      expect.objectContaining({
        name: "Meme top caption",
        anchor: "top-center",
        text: "Top",
        start: 0,
        end: 8,
        kind: "text",
        memeCaption: true,
      }),
      expect.objectContaining({
        name: "Meme bottom caption",
        anchor: "bottom-center",
        text: "Two\nThree",
        padding: 5,
        size: 9,
        color: "#ffffff",
        shadow: true,
        outline: true,
        enabled: true,
        opacity: 1,
      }),
    ]);
    expect(memeCaptionPatch(videoItem(640, 360, 8), ["Alone"]).patch.layers).toHaveLength(1);
  });

  const others = (n: number) => Array.from({ length: n }, () => layer());
  it.each<[string, ReturnType<typeof videoItem>, string]>([
    ["an image", { ...videoItem(640, 360, 5), kind: "image" }, MSG.memeSource],
    ["an audio file", { ...videoItem(0, 0, 5), kind: "audio" }, MSG.memeSource],
    ["a clip without a duration", videoItem(640, 360, 0), MSG.memeSource],
    ["an enabled audio layer", videoItem(640, 360, 5, { layers: [layer({ kind: "audio" })] }), MSG.memeAudio],
    ["a trim past the end", videoItem(640, 360, 5, { start: 7, end: 9 }), MSG.memeTrim],
    ["11 other layers and two lines", videoItem(640, 360, 5, { layers: others(11) }), MSG.memeLayers],
  ])("refuses %s", (_, item, message) => {
    expect(() => memeCaptionPatch(item, ["Top", "Bottom"])).toThrow(new Error(message));
  });

  it("accepts 10 other layers, a disabled audio layer and replaces old captions", () => {
    const layers = [
      ...others(9),
      layer({ kind: "audio", enabled: false }),
      layer({ memeCaption: true }),
      layer({ memeCaption: true }),
    ];
    expect(memeCaptionPatch(videoItem(640, 360, 5, { layers }), ["Top", "Bottom"]).patch.layers).toHaveLength(12);
  });
});

describe("memeEdit", () => {
  it("changes only the captions of a GIF meme that already has them", () => {
    const item = videoItem(640, 360, 20, {
      format: "gif",
      start: 2,
      end: 19,
      width: 320,
      gifFps: 12,
      layers: [layer({ memeCaption: true })],
    });
    const edit = memeEdit(item, ["New"]);
    expect(Object.keys(edit.patch)).toEqual(["layers"]);
    expect(edit).toMatchObject({ shortened: false, newMeme: false, summary: "Animated GIF · 1 caption added" });
  });

  it("makes a new meme of anything else", () => {
    const edit = memeEdit(videoItem(640, 360, 20, { format: "gif" }), ["a", "b", "c"]);
    expect(edit).toMatchObject({
      shortened: true,
      newMeme: true,
      summary: "Animated GIF · 3 captions added",
      patch: { format: "gif", end: 6 },
    });
  });
});
