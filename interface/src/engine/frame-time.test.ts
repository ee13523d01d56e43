import { describe, expect, it } from "vitest";
import { stillFrameTime } from "./frame-time.ts";
import { ENGINE_MESSAGES as MSG } from "./messages.ts";

const item = { kind: "video", duration: 10, cursor: 4, frameRate: 25 };

describe("stillFrameTime", () => {
  const cases: Array<[string, object, object, number | string]> = [
    ["preview position uses the cursor", {}, { start: 1 }, 4],
    ["time position uses frameTime", {}, { start: 1, framePosition: "time", frameTime: 2.5 }, 2.5],
    ["time position without frameTime uses the cursor", {}, { start: 1, framePosition: "time" }, 4],
    ["without a cursor the start", { cursor: undefined }, { start: 1 }, 1],
    ["frame number over the frame rate", {}, { start: 0, framePosition: "number", frameNumber: 50 }, 2],
    ["frame number 0 by default", {}, { start: 0, framePosition: "number" }, 0],
    [
      "unknown frame rate",
      { frameRate: undefined },
      { start: 0, framePosition: "number", frameNumber: 1 },
      MSG.frameNumberInvalid,
    ],
    ["fractional frame number", {}, { start: 0, framePosition: "number", frameNumber: 1.5 }, MSG.frameNumberInvalid],
    ["negative frame number", {}, { start: 0, framePosition: "number", frameNumber: -1 }, MSG.frameNumberInvalid],
    ["frame time equal to the duration", {}, { start: 0, framePosition: "time", frameTime: 10 }, MSG.frameTimeInvalid],
    ["frame number past the end", {}, { start: 0, framePosition: "number", frameNumber: 250 }, MSG.frameTimeInvalid],
    ["negative frame time", {}, { start: 0, framePosition: "time", frameTime: -0.1 }, MSG.frameTimeInvalid],
  ];
  it.each(cases)("%s", (_name, itemPatch, settings, expected) => {
    const run = () => stillFrameTime({ ...item, ...itemPatch }, settings as never);
    if (typeof expected === "number") expect(run()).toBe(expected);
    else expect(run).toThrow(new Error(expected));
  });
});
