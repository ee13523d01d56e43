import { describe, expect, it } from "vitest";
import { PlaybackClock } from "./clock.ts";

describe("the wall-clock time of a frame player", () => {
  it("runs from a seek, stops at the clip's end and plays again from the start", () => {
    let now = 1_000;
    const clock = new PlaybackClock(2, () => now);
    clock.seek(0.5);
    now += 700;
    expect(clock.time).toBe(0.5); // paused: the clock holds
    clock.start();
    now += 1_000;
    expect(clock.time).toBeCloseTo(1.5, 9);
    clock.seek(0.25); // a seek while running keeps running from there
    now += 250;
    expect(clock.time).toBeCloseTo(0.5, 9);
    now += 5_000;
    expect(clock.time).toBe(2);
    expect(clock.ended).toBe(true);
    clock.stop();
    clock.start();
    expect(clock.time).toBe(0);
  });

  it("keeps seeks inside the clip", () => {
    const clock = new PlaybackClock(3, () => 0);
    clock.seek(-1);
    expect(clock.time).toBe(0);
    clock.seek(9);
    expect(clock.time).toBe(3);
  });
});
