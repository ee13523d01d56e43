import { describe, expect, it } from "vitest";
import { formatSeconds, isImageSequence, sequenceEntryName, sequenceFrameTimes } from "./frames.ts";
import { SEQUENCE_MESSAGES as MSG } from "./messages.ts";

const item = { kind: "video", duration: 10, cursor: 4, frameRate: 25 };

describe("sequenceFrameTimes", () => {
  it("spaces the times by the rate from the start", () => {
    expect(sequenceFrameTimes(item, { start: 1, end: 3.5 })).toEqual([1, 2, 3]);
    expect(sequenceFrameTimes(item, { start: 0, end: 1, sequenceFps: 4 })).toEqual([0, 0.25, 0.5, 0.75]);
  });
  it("allows 60 frames and refuses 61", () => {
    expect(sequenceFrameTimes(item, { start: 0, end: 2, sequenceFps: 30 })).toHaveLength(60);
    expect(() => sequenceFrameTimes(item, { start: 0, end: 2.01, sequenceFps: 30 })).toThrow(MSG.sequenceTooManyFrames);
  });
  const refused: Array<[string, object, string]> = [
    ["rate below 0.1", { start: 0, end: 1, sequenceFps: 0.09 }, MSG.sequenceRate],
    ["rate above 30", { start: 0, end: 1, sequenceFps: 31 }, MSG.sequenceRate],
    ["NaN rate", { start: 0, end: 1, sequenceFps: Number.NaN }, MSG.sequenceRate],
    ["end not after start", { start: 2, end: 2 }, MSG.sequenceTrim],
    ["end past the duration", { start: 0, end: 10.06 }, MSG.sequenceTrim],
    ["negative start", { start: -1, end: 2 }, MSG.sequenceTrim],
  ];
  it.each(refused)("refuses %s", (_name, settings, message) => {
    expect(() => sequenceFrameTimes(item, settings as never)).toThrow(new Error(message));
  });
  it("accepts an end up to 0.05 s past the duration", () => {
    expect(sequenceFrameTimes(item, { start: 9, end: 10.05 })).toEqual([9, 10]);
  });
});

describe("texts and names", () => {
  it("formats seconds with two decimals", () => {
    expect(formatSeconds(3.5)).toBe("3.50 s");
    expect(formatSeconds(0)).toBe("0.00 s");
  });
  it("names sequence entries by number and time", () => {
    expect(sequenceEntryName(1, 2.5, "png")).toBe("frame-0002-2-500s.png");
    expect(sequenceEntryName(0, 0, "jpg")).toBe("frame-0001-0-000s.jpg");
    expect(sequenceEntryName(59, 12.3456, "webp")).toBe("frame-0060-12-346s.webp");
  });
  it("asks for a sequence only for videos to non-icon image formats", () => {
    expect(isImageSequence({ kind: "video" }, { format: "png", imageMode: "sequence" })).toBe(true);
    expect(isImageSequence({ kind: "video" }, { format: "ico", imageMode: "sequence" })).toBe(false);
    expect(isImageSequence({ kind: "video" }, { format: "gif", imageMode: "sequence" })).toBe(false);
    expect(isImageSequence({ kind: "image" }, { format: "png", imageMode: "sequence" })).toBe(false);
    expect(isImageSequence({ kind: "video" }, { format: "png" })).toBe(false);
  });
});
