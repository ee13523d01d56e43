import { describe, expect, it } from "vitest";
import { audioSection, sectionEstimate } from "./audio-section";
import { sizeChangeText, sizeComparisonTexts, type SizeItem } from "./size-change";

describe("sizeChangeText", () => {
  it.each([
    [1000, 1000.4, 999.6, undefined],
    [1000, 1000.4, 1000.4, "About the same size"],
    [1000, 999.6, 1000.4, "About the same size"],
    [1000, 500, 500, "50% smaller"],
    [1000, 400, 500, "50–60% smaller"],
    [1000, 900, 1100, "10% smaller to 10% larger"],
    [1000, 1500, 2000, "50–100% larger"],
    [1000, 1234, 1234, "23.4% larger"],
    [1000, 333.3, 333.3, "66.7% smaller"],
    [0, 500, 500, undefined],
    [Number.NaN, 500, 500, undefined],
    [1000, -1, 500, undefined],
    [1000, 600, 500, undefined],
    [1000, 500, Number.POSITIVE_INFINITY, undefined],
  ])("%s against %s–%s", (original, low, high, text) => {
    expect(sizeChangeText(original, low, high)).toBe(text);
  });
});

const bytes = (value: number) => `${value} B`;
const item = (name: string, size: number | undefined, extra: Partial<SizeItem> = {}): SizeItem => ({
  name,
  file: (size === undefined ? undefined : { size }) as File,
  settings: { format: "mp4", start: 0, end: 1 },
  ...extra,
});
const result = (count: number) => ({ bytes: count, blob: new Blob(), url: "blob:x" });
const noEstimate = () => undefined;

describe("the size comparison", () => {
  it.each([
    [
      "one file with an estimate",
      [item("a.mp4", 1000, { estimate: { low: 400, high: 600, method: "m" } })],
      {},
      {
        scope: "This file · a.mp4",
        original: "1000 B",
        outputLabel: "Estimated output",
        output: "≈ 500 B",
        change: "50% smaller · estimated",
      },
    ],
    [
      "a batch with one estimate pending",
      [item("a", 1000, { estimate: { low: 500, high: 500, method: "m" } }), item("b", 1000)],
      { batch: true },
      {
        scope: "Total for 2 selected files",
        original: "2000 B",
        outputLabel: "Estimated output",
        output: "≈ 500 B + pending",
        change: "1 estimate pending. Percentage appears when all are ready.",
      },
    ],
    [
      "every item pending",
      [item("a", 1000), item("b", 1000)],
      { batch: true },
      {
        scope: "Total for 2 selected files",
        original: "2000 B",
        outputLabel: "Estimated output",
        output: "Calculating…",
        change: "2 estimates pending. Percentage appears when all are ready.",
      },
    ],
    [
      "all exported",
      [item("a", 1000, { result: result(250) }), item("b", 1000, { result: result(250) })],
      { batch: true },
      {
        scope: "Total for 2 selected files",
        original: "2000 B",
        outputLabel: "Exported",
        output: "500 B",
        change: "75% smaller",
      },
    ],
    [
      "an unknown source size",
      [item("a", undefined, { estimate: { low: 5, high: 5, method: "m" } })],
      { scope: "Joined output" },
      {
        scope: "Joined output",
        original: "Unavailable",
        outputLabel: "Estimated output",
        output: "≈ 5 B",
        change: "Original size unavailable for 1 file.",
      },
    ],
    [
      "a measured whole output",
      [item("a", 1000, { estimate: { low: 1000, high: 1000, method: "m" } })],
      { exact: true, batch: true },
      {
        scope: "Total for 1 selected file",
        original: "1000 B",
        outputLabel: "Output size",
        output: "1000 B",
        change: "About the same size",
      },
    ],
  ] as const)("%s", (_, items, options, texts) => {
    expect(sizeComparisonTexts(items, options, noEstimate, bytes)).toEqual(texts);
  });

  it("asks the calculated estimate for an item without one, and shows nothing without items", () => {
    const calculated = () => ({ low: 2000, high: 2000, method: "c" });
    expect(sizeComparisonTexts([item("a", 1000)], {}, calculated, bytes)?.change).toBe("100% larger · estimated");
    expect(sizeComparisonTexts([], {}, calculated, bytes)).toBeUndefined();
  });
});

describe("the audio preview's section", () => {
  it.each([
    ["a 4 s selection is encoded whole", 0, 4, 3, { position: 3, start: 0, end: 4, length: 4 }],
    [
      "a 60 s selection takes five seconds from the position",
      0,
      60,
      20,
      { position: 20, start: 20, end: 25, length: 60 },
    ],
    ["near the end the section ends at the end", 0, 60, 58, { position: 58, start: 55, end: 60, length: 60 }],
    ["a position before the start is the start", 10, 70, 2, { position: 10, start: 10, end: 15, length: 60 }],
  ])("%s", (_, start, end, cursor, section) => {
    expect(audioSection(start, end, cursor)).toEqual(section);
  });

  it.each([
    [4, 40_000, { low: 40_000, high: 40_000, method: "Encoded audio · exact" }],
    [60, 40_000, { low: 480_000, high: 480_000, method: "Measured five-second audio section · approximate" }],
  ])("a %s s selection from %s section bytes", (length, count, estimate) => {
    expect(sectionEstimate(count, length)).toEqual(estimate);
  });
});
