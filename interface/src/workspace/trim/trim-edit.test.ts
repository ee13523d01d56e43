import { describe, expect, it } from "vitest";
import { clampTrimEdit, clampZoom, rulerMarks, scrollLeftFor, trimKeyEdit, viewStartFor } from "./trim-edit";
import { contextNote, TRIM_TEXTS } from "./messages";

describe("clampTrimEdit", () => {
  it.each([
    ["typed 3.14159 for the end", "end", 3.14159, 0, 10, 20, 3.14],
    ["start dragged past the end", "start", 12, 2, 8, 20, 7.99],
    ["end dragged before the start", "end", 1, 2, 8, 20, 2.01],
    ["end past the duration", "end", 25, 2, 8, 20, 20],
    ["start below zero", "start", -3, 2, 8, 20, 0],
    ["start not a number keeps the start", "start", Number.NaN, 2, 8, 20, 2],
    ["end not finite keeps the end", "end", Number.POSITIVE_INFINITY, 2, 8, 20, 8],
    ["a source shorter than 0.01 s uses its duration as the gap", "start", 0.004, 0, 0.005, 0.005, 0],
    ["the end of that source stays at its duration", "end", 0.001, 0, 0.005, 0.005, 0.005],
  ] as const)("%s", (_, edge, value, start, end, duration, expected) => {
    expect(clampTrimEdit(edge, value, start, end, duration)).toBeCloseTo(expected, 10);
  });
});

describe("the handle keys", () => {
  const at = { start: 2, end: 8, duration: 20, zoom: 2 };
  it.each([
    ["start", "ArrowLeft", false, 1.99],
    ["start", "ArrowDown", true, 1.9],
    ["end", "ArrowRight", false, 8.01],
    ["end", "ArrowUp", true, 8.1],
    ["start", "PageUp", false, 3],
    ["end", "PageDown", false, 7],
    ["start", "Home", false, 0],
    ["end", "Home", false, 2.01],
    ["start", "End", false, 7.99],
    ["end", "End", false, 20],
    ["end", "Enter", false, undefined],
  ] as const)("%s handle, %s (Shift %s)", (edge, key, shift, expected) => {
    const value = trimKeyEdit(key, shift, { ...at, edge });
    if (expected === undefined) expect(value).toBeUndefined();
    else expect(value).toBeCloseTo(expected, 10);
  });
  it("never moves the start past the end", () => {
    expect(trimKeyEdit("ArrowRight", true, { edge: "start", start: 7.95, end: 8, duration: 20, zoom: 1 })).toBe(7.99);
  });
});

describe("zoom and scrolling", () => {
  it.each([
    [32, 16],
    [0.5, 1],
    [4, 4],
    [Number.NaN, 1],
  ])("zoom %s is held to %s", (zoom, expected) => expect(clampZoom(zoom)).toBe(expected));

  it("puts a time at a viewport x and reads it back", () => {
    // 400 px viewport: 376 px of strip per zoom step; 10 s of 20 s at zoom 4 is 752 px in.
    const left = scrollLeftFor(10, 200, 20, 400, 4);
    expect(left).toBe(752 - 188);
    expect(viewStartFor(left, 20, 400, 4)).toBeCloseTo(10 - (188 / 1504) * 20, 10);
  });

  it("marks the ruler at eighths with two decimals", () => {
    const marks = rulerMarks(20);
    expect(marks).toHaveLength(9);
    expect(marks[1]).toEqual({ time: 2.5, label: "2.50 s" });
    expect(marks[8]!.label).toBe("20.00 s");
  });
});

describe("the note under the strip", () => {
  it.each([
    [true, true, null, null, TRIM_TEXTS.joined],
    [false, true, null, null, TRIM_TEXTS.loading],
    [false, false, "Error: nope", null, TRIM_TEXTS.failed],
    [false, false, null, { kind: "thumbnails" as const }, TRIM_TEXTS.thumbnails],
    [false, false, null, { kind: "waveform" as const, sampled: true }, TRIM_TEXTS.sampledWaveform],
    [false, false, null, { kind: "waveform" as const, sampled: false }, TRIM_TEXTS.waveform],
    [false, false, null, null, TRIM_TEXTS.plain],
  ])("joined %s, loading %s, error %s, context %j", (joined, loading, error, context, note) => {
    expect(contextNote(joined, loading, error, context)).toBe(note);
  });
});
