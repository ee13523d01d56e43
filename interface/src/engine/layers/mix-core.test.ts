import { describe, expect, it } from "vitest";
import type { AudioLayer } from "../../model/layer";
import { addBlock, clampMix, createMix, sourceWindow, type MixSource } from "./mix-core";

const layer = (extra: Partial<AudioLayer> = {}): AudioLayer => ({
  id: "a",
  enabled: true,
  start: 0,
  end: 10,
  name: "music.wav",
  kind: "audio",
  file: new File([], "music.wav"),
  gain: 1,
  mode: "mix",
  offset: 0,
  ...extra,
});
const item = (replacing: AudioLayer[] = []): MixSource => ({ kind: "item", replacing });
/** A block of `frames` frames whose sample i is `value(i)` on every channel given. */
const block = (timestamp: number, sampleRate: number, frames: number, ...values: ((i: number) => number)[]) => ({
  timestamp,
  sampleRate,
  planes: values.map((value) => Float32Array.from({ length: frames }, (_, i) => value(i))),
});
const ones = () => 1;

describe("mixing blocks", () => {
  it("the mix covers ceil(length × rate) frames", () => {
    expect(createMix(1.00001, 10, 2, 0).planes.map((plane) => plane.length)).toEqual([11, 11]);
  });

  it.each([
    ["the item's own sound is the selection", item(), 2, 5, { from: 2, to: 5 }],
    [
      "a layer with offset 3 at start 10 plays its file from 3 s",
      { kind: "layer", layer: layer({ start: 10, end: 20, offset: 3 }) },
      0,
      15,
      { from: 3, to: 8 },
    ],
    [
      "a selection starting inside the layer skips into its file",
      { kind: "layer", layer: layer({ start: 10, end: 20, offset: 3 }) },
      12,
      30,
      { from: 5, to: 13 },
    ],
    ["a layer after the selection adds nothing", { kind: "layer", layer: layer({ start: 10, end: 20 }) }, 0, 8, null],
  ] as const)("%s", (_, source, start, end, expected) => {
    expect(sourceWindow(source as MixSource, start, end)).toEqual(expected);
  });

  it("a layer with offset 3 at start 10 lands its file's third second on timeline 10 s", () => {
    const mix = createMix(4, 10, 1, 8); // timeline 8 s to 12 s at 10 Hz
    addBlock(
      mix,
      { kind: "layer", layer: layer({ start: 10, end: 20, offset: 3 }) },
      block(3, 10, 20, (i) => (i + 1) / 100),
    );
    expect(Array.from(mix.planes[0].slice(18, 24), (v) => +v.toFixed(2))).toEqual([0, 0, 0.01, 0.02, 0.03, 0.04]);
  });

  it("a replace window silences the item's own sound exactly there while the layer plays at its gain", () => {
    const replace = layer({ start: 2, end: 4, mode: "replace", gain: 0.5 });
    const mix = createMix(6, 1, 1, 0);
    addBlock(
      mix,
      item([replace]),
      block(0, 1, 6, () => 0.2),
    );
    addBlock(
      mix,
      { kind: "layer", layer: replace },
      block(0, 1, 2, () => 0.8),
    );
    expect(Array.from(mix.planes[0], (v) => +v.toFixed(2))).toEqual([0.2, 0.2, 0.4, 0.4, 0.2, 0.2]);
  });

  it.each([
    ["a mono output from a stereo source takes the average", 1, [() => 0.2, () => 0.6], [[0.4]]],
    ["a stereo output from a mono source gets it on both channels", 2, [() => 0.3], [[0.3], [0.3]]],
    ["stereo to stereo keeps the channels", 2, [() => 0.1, () => -0.1], [[0.1], [-0.1]]],
  ])("%s", (_, channels, values, expected) => {
    const mix = createMix(1, 1, channels, 0);
    addBlock(mix, item(), block(0, 1, 1, ...values));
    expect(mix.planes.map((plane) => Array.from(plane, (v) => +v.toFixed(2)))).toEqual(expected);
  });

  it("a source of another rate is held sample by sample, no interpolation", () => {
    const mix = createMix(1, 8, 1, 0);
    addBlock(
      mix,
      item(),
      block(0, 4, 4, (i) => i / 10),
    );
    expect(Array.from(mix.planes[0], (v) => +v.toFixed(2))).toEqual([0, 0, 0.1, 0.1, 0.2, 0.2, 0.3, 0.3]);
  });

  it("blocks meeting on inexact times fill every frame once", () => {
    // 0.1 s blocks of a 44.1 kHz source at timestamps that sum with rounding errors, into 48 kHz.
    const mix = createMix(1, 48_000, 1, 0.3);
    let timestamp = 0.3;
    for (let n = 0; n < 10; n++, timestamp += 0.1) addBlock(mix, item(), block(timestamp, 44_100, 4_410, ones));
    expect(mix.planes[0].every((v) => v === 1)).toBe(true);
  });

  it("a block whose timestamp lands a rounding error after a frame still fills that frame", () => {
    // 0.1 + 0.2 + 1/30 is a hair above 1/3 s, the time of frame 1 at 3 Hz.
    for (const timestamp of [1 / 3, 0.1 + 0.2 + 1 / 30]) {
      const mix = createMix(1, 3, 1, 0);
      addBlock(mix, item(), block(timestamp, 3, 2, ones));
      expect(Array.from(mix.planes[0])).toEqual([0, 1, 1]);
    }
  });

  it("two loud sources are clamped to ±1, not scaled", () => {
    const mix = createMix(2, 1, 1, 0);
    addBlock(
      mix,
      item(),
      block(0, 1, 2, (i) => (i ? -0.8 : 0.8)),
    );
    addBlock(
      mix,
      { kind: "layer", layer: layer({ gain: 2 }) },
      block(0, 1, 2, (i) => (i ? -0.5 : 0.1)),
    );
    clampMix(mix);
    expect(Array.from(mix.planes[0], (v) => +v.toFixed(2))).toEqual([1, -1]);
  });
});
