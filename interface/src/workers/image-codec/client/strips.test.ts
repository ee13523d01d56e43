import { describe, expect, it } from "vitest";
import { isOpaque, stripPixels, stripPlan } from "./strips";

describe("stripPlan", () => {
  it.each([
    // width, height, cores, plan
    [4000, 3000, 8, { stripHeight: 768, strips: 4 }],
    [4000, 4000, 8, { stripHeight: 1024, strips: 4 }],
    [4000, 3000, 2, { stripHeight: 1536, strips: 2 }],
    [1600, 1300, 8, { stripHeight: 704, strips: 2 }],
    [16000, 126, 8, { stripHeight: 64, strips: 2 }],
    [4000, 3000, 1, null], // one processor
    [1400, 1400, 8, null], // under two strips' worth of pixels
    [4001, 3000, 8, null], // odd width: 4:2:0 grid cells need even sides
    [4000, 2999, 8, null], // odd height
    [4002, 4000, 8, null], // above the encode limit: one encoder refuses it
  ])("%i × %i on %i cores: %o", (width, height, cores, plan) => {
    expect(stripPlan(width, height, cores)).toEqual(plan);
  });
});

describe("stripPixels", () => {
  it("copies each strip and repeats the picture's last row below it", () => {
    const [width, height] = [2, 5];
    const pixels = Uint8Array.from({ length: width * height * 4 }, (_, i) => i);
    const strips = stripPixels(pixels, width, { stripHeight: 3, strips: 2 }).map((b) => [...new Uint8Array(b)]);
    const row = (y: number) => [...pixels.subarray(y * 8, y * 8 + 8)];
    expect(strips).toEqual([
      [...row(0), ...row(1), ...row(2)],
      [...row(3), ...row(4), ...row(4)],
    ]);
  });
});

describe("isOpaque", () => {
  it.each([
    [[9, 9, 9, 255, 0, 0, 0, 255], true],
    [[9, 9, 9, 255, 0, 0, 0, 254], false],
    [[255, 255, 255, 0], false],
  ])("%o: %s", (pixels, opaque) => {
    expect(isOpaque(Uint8Array.from(pixels))).toBe(opaque);
  });
});
