import { describe, expect, it } from "vitest";
import { placePicture, proportionalHeight } from "./geometry";

describe("placePicture", () => {
  it.each([
    [
      "contain 16:9 into a square: bars above and below",
      100,
      100,
      1920,
      1080,
      "contain",
      1,
      { x: 0, y: 21.875, width: 100, height: 56.25 },
    ],
    [
      "cover 16:9 into a square: sides cut off",
      100,
      100,
      1920,
      1080,
      "cover",
      1,
      { x: -38.888888888888886, y: 0, width: 177.77777777777777, height: 100 },
    ],
    ["fill stretches to the frame", 100, 50, 10, 10, "fill", 1, { x: 0, y: 0, width: 100, height: 50 }],
    ["zoom 2 of fill is centred", 100, 50, 10, 10, "fill", 2, { x: -50, y: -25, width: 200, height: 100 }],
    ["zoom 1.5 of contain", 100, 100, 50, 100, "contain", 1.5, { x: 12.5, y: -25, width: 75, height: 150 }],
  ] as const)("%s", (_name, W, H, w, h, fit, zoom, expected) => {
    expect(placePicture(W, H, w, h, fit, zoom)).toEqual(expected);
  });
});

describe("proportionalHeight", () => {
  it.each([
    [160, 1920, 1080, 90],
    [101, 2, 1, 51], // 50.5 rounds up
    [10, 0, 0, 1],
  ])("width %s of %s × %s gives %s", (width, itemWidth, itemHeight, height) => {
    expect(proportionalHeight(width, itemWidth, itemHeight)).toBe(height);
  });
});
