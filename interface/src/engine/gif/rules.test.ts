import { describe, expect, it } from "vitest";
import { GIF_MESSAGES as M } from "./messages";
import { colorBits, gifPalette } from "./palette";
import { ditherToPalette, reserveTransparentIndex } from "./dither";
import { gifBufferSize, gifFrameDelay, gifFrameRate, gifLoopCount } from "./rules";

describe("frame rate and loop value", () => {
  it.each([
    [undefined, 10],
    [1, 1],
    [30, 30],
    [0, M.frameRate],
    [31, M.frameRate],
    [12.5, M.frameRate],
    [Number.NaN, M.frameRate],
  ])("gifFps %s gives %s", (gifFps, expected) => {
    if (typeof expected === "string") expect(() => gifFrameRate({ gifFps })).toThrow(expected);
    else expect(gifFrameRate({ gifFps })).toBe(expected);
  });

  it.each([
    [{}, 0],
    [{ gifLoop: "forever" }, 0],
    [{ gifLoop: "once" }, undefined],
    [{ gifLoop: "repeat", gifRepeat: 1 }, 1],
    [{ gifLoop: "repeat", gifRepeat: 100 }, 100],
    [{ gifLoop: "repeat", gifRepeat: 0 }, M.repeatCount],
    [{ gifLoop: "repeat", gifRepeat: 101 }, M.repeatCount],
    [{ gifLoop: "repeat", gifRepeat: 2.5 }, M.repeatCount],
    [{ gifLoop: "repeat" }, M.repeatCount],
    [{ gifLoop: "bounce" }, M.repeatCount],
  ])("%j gives loop value %s", (settings, expected) => {
    if (typeof expected === "string") expect(() => gifLoopCount(settings)).toThrow(expected);
    else expect(gifLoopCount(settings)).toBe(expected);
  });
});

describe("frame delays", () => {
  const delays = (count: number, fps: number, length: number) =>
    Array.from({ length: count }, (_, i) => gifFrameDelay(i, fps, length));

  it("are differences of rounded cumulative times", () => {
    expect(delays(10, 10, 1)).toEqual(Array(10).fill(10));
    expect(delays(9, 30, 0.3)).toEqual([3, 4, 3, 3, 4, 3, 3, 4, 3]);
    expect(delays(30, 30, 1).reduce((a, b) => a + b)).toBe(100);
  });

  it("cut the last frame at the end of the range, never below 1 cs", () => {
    expect(delays(11, 10, 1.01)).toEqual([...Array(10).fill(10), 1]);
    expect(delays(11, 10, 1.001).at(-1)).toBe(1);
  });
});

describe("output buffer", () => {
  it.each([
    [480, 270, 100, Math.ceil(480 * 270 * 100 * 1.5) + 100 * 2_048 + 1_024],
    [2, 2, 1, 6 + 2_048 + 1_024],
    [640, 960, 300, 30_000_000],
  ])("%i × %i × %i frames: %i bytes", (w, h, frames, bytes) => {
    expect(gifBufferSize(w, h, frames)).toBe(bytes);
  });
});

const rgb = (value: number) => [value >> 16, (value >> 8) & 0xff, value & 0xff];

describe("palettes", () => {
  it.each([
    [8, [1, 1, 1]],
    [16, [2, 1, 1]],
    [32, [2, 2, 1]],
    [64, [2, 2, 2]],
    [128, [3, 2, 2]],
    [256, [3, 3, 2]],
  ])("%i colours split red, green, blue as %j", (colors, [red, green, blue]) => {
    expect(colorBits(colors)).toEqual({ red, green, blue });
  });

  it.each([
    [2, false, { 0: [0, 0, 0], 1: [255, 255, 255] }],
    [4, false, { 0: [0, 0, 0], 1: [85, 85, 85], 2: [170, 170, 170], 3: [255, 255, 255] }],
    [4, true, { 0: [0, 0, 0], 1: [0, 0, 0], 2: [170, 170, 170], 3: [255, 255, 255] }],
    [8, false, { 0: [0, 0, 0], 1: [0, 0, 255], 4: [255, 0, 0], 7: [255, 255, 255] }],
    [16, false, { 1: [0, 0, 255], 2: [0, 255, 0], 4: [85, 0, 0], 15: [255, 255, 255] }],
    [
      256,
      false,
      {
        0: [0, 0, 0],
        1: [0, 0, 85],
        3: [0, 0, 255],
        4: [0, 36, 0],
        28: [0, 255, 0],
        32: [36, 0, 0],
        224: [255, 0, 0],
        255: [255, 255, 255],
      },
    ],
    [256, true, { 0: [0, 0, 0], 1: [0, 0, 0], 2: [0, 0, 170], 255: [255, 255, 255] }],
  ])("%i colours, transparent %s", (colors, transparent, entries) => {
    const palette = gifPalette(colors, transparent);
    expect(palette).toHaveLength(colors);
    for (const [index, colour] of Object.entries(entries)) expect(rgb(palette[Number(index)]!)).toEqual(colour);
  });

  it.each([
    [3, false, M.colors],
    [512, false, M.colors],
    [0, false, M.colors],
    [2, true, M.transparentColors],
  ])("%i colours, transparent %s, fails", (colors, transparent, message) => {
    expect(() => gifPalette(colors, transparent)).toThrow(message);
  });

  it("defaults to 256 opaque colours", () => {
    expect(gifPalette()).toEqual(gifPalette(256, false));
  });
});

/** One pixel's index at (x, y) of a 4 × 4 image of that colour. */
function indexAt(colour: number[], x: number, y: number, colors: number, dither: boolean): number {
  const rgba = Array.from({ length: 16 }, () => [...colour, 255]).flat();
  return ditherToPalette(rgba, 4, 4, colors, dither)[y * 4 + x]!;
}

describe("ordered dithering", () => {
  it.each([
    // colour, x, y, colours, dither, index
    [[0, 0, 0], 0, 0, 256, true, 0],
    [[255, 255, 255], 3, 3, 256, true, 255],
    [[128, 128, 128], 0, 0, 256, false, (4 << 5) | (4 << 2) | 2], // 3.51 → 4, 3.51 → 4, 1.51 → 2
    // entry 0 (offset −0.46875): red 3.51 − 0.47 = 3.04 → 3; entry 15 at (0, 3): 3.51 + 0.47 → 4
    [[128, 0, 0], 0, 0, 256, true, 3 << 5],
    [[128, 0, 0], 0, 3, 256, true, 4 << 5],
    // red 19: 0.52 of a step; entry 8 at (1, 0) adds 0.03 → 1, entry 4 at (1, 1) takes 0.22 → 0
    [[19, 0, 0], 1, 0, 256, true, 1 << 5],
    [[19, 0, 0], 1, 1, 256, true, 0],
    [[19, 0, 0], 1, 1, 256, false, 1 << 5],
    // grey ramps by luminance
    [[85, 85, 85], 0, 0, 4, false, 1],
    [[255, 0, 0], 0, 0, 4, false, 1], // L = 54.2 → 0.64 → 1
    [[0, 0, 255], 0, 0, 4, false, 0], // L = 18.4 → 0.22 → 0
    [[0, 0, 255], 0, 3, 4, true, 1], // + 0.47 → 0.69 → 1
    [[200, 200, 200], 0, 0, 2, true, 0], // 0.78 − 0.47
    [[200, 200, 200], 0, 0, 2, false, 1],
    [[100, 100, 100], 0, 0, 2, true, 0],
    [[100, 100, 100], 0, 3, 2, true, 1],
    // 8 colours: one bit a channel
    [[255, 0, 128], 0, 0, 8, false, 0b101],
  ])("%j at (%i, %i), %i colours, dither %s → %i", (colour, x, y, colors, dither, index) => {
    expect(indexAt(colour, x, y, colors, dither)).toBe(index);
  });

  it("takes the matrix by row y mod 4 and column x mod 4", () => {
    const grey = Array.from({ length: 8 * 8 }, () => [128, 128, 128, 255]).flat();
    const levels = ditherToPalette(grey, 8, 8, 2, true); // L = 128 → 0.502 + offset
    const expected = [0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5].map((entry) =>
      0.502 + (entry - 7.5) / 16 >= 0.5 ? 1 : 0,
    );
    for (let y = 0; y < 8; y++)
      for (let x = 0; x < 8; x++) expect(levels[y * 8 + x]).toBe(expected[(y % 4) * 4 + (x % 4)]);
  });

  it("ignores alpha", () => {
    expect(ditherToPalette([255, 255, 255, 0], 1, 1, 256, false)[0]).toBe(255);
  });
});

describe("transparent index", () => {
  it.each([
    [0, 127, 0],
    [5, 0, 0],
    [0, 128, 1],
    [1, 255, 2],
    [2, 255, 2],
    [255, 200, 255],
  ])("index %i with alpha %i becomes %i", (index, alpha, expected) => {
    const indices = new Uint8Array([index]);
    reserveTransparentIndex(indices, [0, 0, 0, alpha]);
    expect(indices[0]).toBe(expected);
  });

  it("turns opaque grey 85 into grey 170 with 4 transparent colours", () => {
    const rgba = [85, 85, 85, 255];
    const indices = ditherToPalette(rgba, 1, 1, 4, false);
    reserveTransparentIndex(indices, rgba);
    expect(rgb(gifPalette(4, true)[indices[0]!]!)).toEqual([170, 170, 170]);
  });
});
