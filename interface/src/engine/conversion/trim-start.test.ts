import { describe, expect, it } from "vitest";
import { frameAlignedStart } from "./trim-start.ts";

describe("trim start at a frame boundary", () => {
  // A 29.97 fps frame: 3.336667–3.370033 s.
  const frame = { timestamp: 3.336667, duration: 1001 / 30000 };
  const next = frame.timestamp + frame.duration;
  it.each([
    ["33 µs before the next frame: that frame, without the sliver", 3.37, frame, next],
    ["just after the frame's start: the next frame too", 3.34, frame, next],
    ["on the frame's start", frame.timestamp, frame, frame.timestamp],
    ["a hair after the frame's start, from rounding", frame.timestamp + 1e-7, frame, frame.timestamp + 1e-7],
    ["no frame shown there", 3.37, null, 3.37],
    ["a frame of 1 s (a slow source): left alone", 10.3, { timestamp: 10, duration: 1 }, 10.3],
    ["the last 0.1 s of a frame of 1 s", 10.95, { timestamp: 10, duration: 1 }, 11],
  ] as const)("%s", (_, start, shown, expected) => {
    expect(frameAlignedStart(start, shown)).toBeCloseTo(expected, 9);
  });
});
