import { describe, expect, it } from "vitest";
import type { ImageLayer, Layer, SubtitleLayer, TextLayer } from "../../model/layer";
import {
  anchorPosition,
  imageRect,
  inWindow,
  LAYER_MESSAGES as M,
  layerText,
  prepareLayers,
  validateLayers,
} from "./index";

const text = (extra: Partial<TextLayer> = {}): TextLayer => ({
  id: "t",
  enabled: true,
  start: 0,
  end: 5,
  name: "Text",
  kind: "text",
  x: 50,
  y: 90,
  opacity: 1,
  text: "Hi",
  size: 6,
  color: "#ffffff",
  shadow: true,
  outline: false,
  memeCaption: false,
  ...extra,
});
const image = (extra: Partial<ImageLayer> = {}): ImageLayer => ({
  id: "i",
  enabled: true,
  start: 0,
  end: 5,
  name: "logo.png",
  kind: "image",
  x: 50,
  y: 50,
  opacity: 1,
  file: new File([], "logo.png"),
  width: 25,
  ...extra,
});
const audio = (extra: object = {}): Layer => ({
  id: "a",
  enabled: true,
  start: 0,
  end: 5,
  name: "music.wav",
  kind: "audio",
  file: new File([], "music.wav"),
  gain: 0.5,
  mode: "mix",
  offset: 0,
  ...extra,
});

describe("layer list check", () => {
  const twelve = Array.from({ length: 12 }, () => text({ enabled: false }));
  it.each<[string, Layer[], string | undefined]>([
    ["12 layers pass", twelve, undefined],
    ["13 layers fail even when all are disabled", [...twelve, text({ enabled: false })], M.tooMany],
    ["end equal to start", [text({ start: 2, end: 2 })], M.window],
    ["negative start", [text({ start: -1 })], M.window],
    ["endless window", [text({ end: Infinity })], M.window],
    ["audio gain above 2", [audio({ gain: 2.5 })], M.audio],
    ["negative audio offset", [audio({ offset: -0.1 })], M.audio],
    ["audio gain 2 and a late offset pass", [audio({ gain: 2, offset: 100 })], undefined],
    ["an unknown anchor", [text({ anchor: "center" as never })], M.anchor],
    ["padding of 26", [text({ anchor: "top-left", padding: 26 })], M.padding],
    ["anchored x 150 passes", [text({ anchor: "top-left", x: 150 })], undefined],
    ["x 150 without an anchor", [text({ x: 150 })], M.position],
    ["opacity above 1 even when anchored", [text({ anchor: "top-left", opacity: 1.5 })], M.position],
    ["image width 0.5", [image({ width: 0.5 })], M.imageWidth],
    ["text size 31", [text({ size: 31 })], M.textSize],
    ["a disabled bad layer is still checked", [text({ enabled: false, size: 0 })], M.textSize],
    ["the first failure wins", [text({ size: 0 }), text({ start: 3, end: 1 })], M.textSize],
  ])("%s", (_, layers, message) => {
    if (message) expect(() => validateLayers(layers)).toThrow(new Error(message));
    else expect(() => validateLayers(layers)).not.toThrow();
  });
});

describe("placement", () => {
  it.each([
    ["top-left", { x: 100, y: 50 }],
    ["top-right", { x: 2000 - 100 - 200, y: 50 }],
    ["middle-center", { x: 900, y: 450 }],
    ["bottom-center", { x: 900, y: 1000 - 50 - 100 }],
    ["bottom-left", { x: 100, y: 850 }],
  ] as const)("a 200×100 box at %s with padding 5 in a 2000×1000 frame", (anchor, corner) => {
    expect(anchorPosition(anchor, 5, 2000, 1000, 200, 100)).toEqual(corner);
  });

  it.each([
    [
      "a wide anchored image takes 90 % of the width",
      { anchor: "top-left" as const },
      400,
      100,
      { x: 100, y: 50, width: 1800, height: 450 },
    ],
    [
      "a tall anchored image shrinks to 90 % of the height",
      { anchor: "top-left" as const },
      100,
      100,
      { x: 100, y: 50, width: 900, height: 900 },
    ],
    [
      "without an anchor it spans the frame and runs past the edges",
      { x: 50, y: 50 },
      100,
      100,
      { x: 0, y: -500, width: 2000, height: 2000 },
    ],
  ])("%s", (_, place, w, h, rect) => {
    expect(imageRect(image({ width: 100, ...place }), 2000, 1000, w, h)).toEqual(rect);
  });

  it("a window holds its start and not its end", () => {
    const layer = text({ start: 2, end: 5 });
    expect([1.99, 2, 4.99, 5].map((t) => inWindow(layer, t))).toEqual([false, true, true, false]);
  });

  it("a subtitle layer shows its active cues in file order, one per line", () => {
    const subtitles: SubtitleLayer = {
      ...text(),
      kind: "subtitles",
      cues: [
        { start: 1, end: 4, text: "first" },
        { start: 0, end: 2, text: "second" },
      ],
    };
    expect([0.5, 1.5, 3, 4].map((t) => layerText(subtitles, t))).toEqual(["second", "first\nsecond", "first", ""]);
  });
});

describe("the look of a layer list at a time", () => {
  const cues: SubtitleLayer = {
    ...text({ id: "s", start: 0, end: 10 }),
    kind: "subtitles",
    cues: [
      { start: 1, end: 3, text: "one" },
      { start: 5, end: 7, text: "two" },
    ],
  };
  const layers = [image({ start: 2, end: 6 }), cues, text({ enabled: false }), audio()];
  const decode = async () => ({ width: 10, height: 10, close() {} }) as unknown as ImageBitmap;

  it.each([
    ["nothing shows between cues and before the image", 0.5, 4, false, true],
    ["the same cue and the same image", 2.1, 2.9, true, false],
    ["another cue", 2.1, 5.5, false, false],
    ["the image goes while the cue stays", 5.5, 6.5, false, false],
    ["the first cue alone before the image", 1, 1.9, true, false],
  ])("%s", async (_, a, b, same, empty) => {
    const prepared = await prepareLayers(layers, decode);
    try {
      expect(prepared.look(a) === prepared.look(b)).toBe(same);
      expect(prepared.look(a) === "").toBe(empty);
    } finally {
      prepared.close();
    }
  });
});
