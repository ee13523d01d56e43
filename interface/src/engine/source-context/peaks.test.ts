import { describe, expect, it } from "vitest";
import { addBlockPeaks, blockPeak, isSampledSpan, sampledPeakTimes, thumbnailTimes } from "./peaks";

describe("waveform peaks", () => {
  it("keeps the largest absolute value of each bucket over every channel", () => {
    // 128 buckets over 1.28 s: 10 ms each; a block of 4 frames at 100 Hz from 0.005 s.
    const peaks = new Array(128).fill(0);
    const left = new Float32Array([0.1, -0.5, 0.2, 0.3]);
    const right = new Float32Array([-0.4, 0.1, 0.9, 0]);
    addBlockPeaks(peaks, { timestamp: 0.005, sampleRate: 100, channels: [left, right] }, 0, 1.28);
    expect(peaks.slice(0, 5).map((peak) => Number(peak.toFixed(2)))).toEqual([0.4, 0.5, 0.9, 0.3, 0]);
  });

  it("skips frames outside the span", () => {
    const peaks = new Array(128).fill(0);
    for (const timestamp of [7, 20]) {
      addBlockPeaks(peaks, { timestamp, sampleRate: 1, channels: [new Float32Array([1, 1, 1])] }, 10, 20);
    }
    expect(peaks.every((peak) => peak === 0)).toBe(true);
  });

  it.each([
    [0, 60, false],
    [0, 60.01, true],
    [30, 75, false],
  ])("a span %s–%s s is sampled: %s", (from, to, sampled) => expect(isSampledSpan(from, to)).toBe(sampled));

  it("samples one block per bucket centre and measures it", () => {
    const times = sampledPeakTimes(0, 128);
    expect(times).toHaveLength(128);
    expect([times[0], times[127]]).toEqual([0.5, 127.5]);
    expect(blockPeak({ timestamp: 0, sampleRate: 1, channels: [new Float32Array([0.2, -0.7])] })).toBeCloseTo(0.7);
  });
});

describe("thumbnail times", () => {
  it("takes eight cell centres of the span, never the last 20 ms", () => {
    expect(thumbnailTimes(0, 16, 20)).toEqual([1, 3, 5, 7, 9, 11, 13, 15]);
    expect(thumbnailTimes(0, 1.6, 1.5).at(-1)).toBeCloseTo(1.48);
  });
});
