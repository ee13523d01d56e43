import { describe, expect, it } from "vitest";
import type { AudioLayer, Layer, SubtitleLayer, TextLayer } from "../../model/layer";
import { retimeLayers } from "./retime";

const text = (start: number, end: number): TextLayer => ({
  id: `t${start}-${end}`,
  enabled: true,
  name: "Text",
  start,
  end,
  x: 50,
  y: 90,
  opacity: 1,
  kind: "text",
  text: "Hi",
  size: 6,
  color: "#ffffff",
  shadow: true,
  outline: false,
  memeCaption: false,
});
const audio = (start: number, end: number, offset = 0): AudioLayer => ({
  id: "a",
  enabled: true,
  name: "music.wav",
  start,
  end,
  kind: "audio",
  file: new File([], "music.wav"),
  gain: 0.5,
  mode: "mix",
  offset,
});
const span = (layer: Layer) => [layer.start, layer.end];

describe("retimeLayers", () => {
  // window [10, 15) of the first timeline placed at 2 on the second: shift −8
  it.each([
    ["inside the window", text(11, 12), false, [3, 4]],
    ["over the window's front", text(8, 12), false, [2, 4]],
    ["over the window's end", text(14, 20), false, [6, 7]],
    ["over the whole window", text(0, 30), false, [2, 7]],
    ["inside, whole", text(11, 12), true, [2, 7]],
    ["outside, whole", text(20, 30), true, [2, 7]],
  ] as const)("a layer %s keeps its part, shifted", (_, layer, whole, expected) => {
    const [out] = retimeLayers([layer], 10, 2, 5, whole);
    expect(span(out!)).toEqual(expected);
    expect(out).toMatchObject({ id: layer.id, text: "Hi", size: 6 });
  });

  it.each([
    ["ending before the window", text(2, 9)],
    ["ending at the window's start", text(2, 10)],
    ["starting at the window's end", text(15, 18)],
  ])("drops a layer %s", (_, layer) => {
    expect(retimeLayers([layer], 10, 2, 5, false)).toEqual([]);
  });

  it("cuts an audio layer at the window's start and plays on from the cut", () => {
    const [out] = retimeLayers([audio(8, 20, 1)], 10, 0, 5, false) as AudioLayer[];
    expect(out).toMatchObject({ start: 0, end: 5, offset: 3 });
  });

  it("keeps an audio layer's offset in whole mode and when nothing is cut", () => {
    expect(retimeLayers([audio(8, 20, 1)], 10, 0, 5, true)[0]).toMatchObject({ start: 0, end: 5, offset: 1 });
    expect(retimeLayers([audio(11, 12, 1)], 10, 0, 5, false)[0]).toMatchObject({ start: 1, end: 2, offset: 1 });
  });

  it("moves every subtitle cue by the shift without cutting them", () => {
    const layer: SubtitleLayer = {
      ...text(0, 30),
      kind: "subtitles",
      cues: [
        { start: 1, end: 2, text: "before" },
        { start: 11, end: 13, text: "inside" },
      ],
    } as SubtitleLayer;
    const [out] = retimeLayers([layer], 10, 0, 5, false) as SubtitleLayer[];
    expect(out!.cues).toEqual([
      { start: -9, end: -8, text: "before" },
      { start: 1, end: 3, text: "inside" },
    ]);
    expect(layer.cues[1]!.start).toBe(11);
  });
});
