import { describe, expect, it } from "vitest";
import { automaticCanvas, editJoinDimension, evenJoinSide, recommendedSide, validateJoinFrame } from "./canvas";

const VIDEO_MESSAGE = "Choose even video dimensions up to 1920px and 2 megapixels.";
const GIF_MESSAGE = "Choose GIF dimensions up to 640 × 960 pixels.";

describe("automatic canvas", () => {
  it.each([
    [3840, 2160, false, 1920, 1080],
    [3840, 2160, true, 640, 360],
    [1920, 1200, false, 1830, 1144],
    [1080, 1920, false, 1080, 1920],
    [101, 75, false, 100, 74],
    [101, 75, true, 101, 75],
    [1, 1, false, 2, 2],
  ])("%i × %i (GIF %s) → %i × %i", (w, h, gif, width, height) => {
    expect(automaticCanvas({ width: w, height: h }, gif)).toEqual({ width, height, fit: "contain" });
  });
});

describe("canvas bounds", () => {
  it.each([
    [1920, 1080, false, undefined],
    [1921, 1080, false, VIDEO_MESSAGE],
    [1920, 1092, false, undefined],
    [1920, 1094, false, VIDEO_MESSAGE],
    [2000, 1000, false, VIDEO_MESSAGE],
    [0, 2, false, VIDEO_MESSAGE],
    [641, 100, true, GIF_MESSAGE],
    [640, 960, true, undefined],
    [101, 75, true, undefined],
    [1, 75, true, GIF_MESSAGE],
  ])("%i × %i (GIF %s)", (width, height, gif, message) => {
    const check = () => validateJoinFrame({ width, height }, gif);
    if (message) expect(check).toThrow(message);
    else expect(check).not.toThrow();
  });

  it("names the maximum side it was given", () => {
    expect(() => validateJoinFrame({ width: 1000, height: 500 }, false, 960)).toThrow(
      "Choose even video dimensions up to 960px and 2 megapixels.",
    );
  });
});

describe("editing one side", () => {
  const shown = { width: 1920, height: 1080 };
  it.each([
    ["locked width, video", undefined, "width", 1000, true, false, { mode: "fit", width: 1000, height: 562 }],
    ["locked width, GIF", undefined, "width", 1000, true, true, { mode: "fit", width: 1000, height: 563 }],
    [
      "unlocked height",
      { mode: "fill", width: 1920, height: 1080 },
      "height",
      800,
      false,
      false,
      { mode: "fill", width: 1920, height: 800 },
    ],
    [
      "height of a width choice",
      { mode: "width", width: 1920, height: 1080 },
      "height",
      720,
      true,
      false,
      { mode: "height", width: 1920, height: 720 },
    ],
    [
      "locked height with a kept ratio",
      { mode: "stretch", width: 400, height: 400, aspectRatio: 2 },
      "height",
      300,
      true,
      false,
      { mode: "stretch", width: 600, height: 300, aspectRatio: 2 },
    ],
  ] as const)("%s", (_, current, side, value, locked, gif, expected) => {
    expect(editJoinDimension(shown, current, side, value, locked, gif)).toMatchObject(expected);
  });

  it("rounds preset sides to even for video only", () => {
    expect([evenJoinSide(1921, false), evenJoinSide(1921, true), evenJoinSide(1, false)]).toEqual([1920, 1921, 2]);
  });

  it("recommends a side that keeps the other side and the pixel bound", () => {
    const base = {
      fallback: { width: 1920, height: 1080 },
      shown: { width: 1920, height: 1080 },
      gif: false,
      maxSide: 1920,
    };
    expect(recommendedSide({ ...base, side: "width", locked: true })).toBe(1920);
    // Locked at 9:16, the height's limit of 1920 binds the width to 1080.
    const portrait = { ...base, shown: { width: 900, height: 1600 }, side: "width" as const, locked: true };
    expect(recommendedSide(portrait)).toBe(1080);
    // Unlocked, a 1,600-pixel height leaves 2,097,152 / 1,600 = 1,310 for the width.
    expect(recommendedSide({ ...base, shown: { width: 1920, height: 1600 }, side: "width", locked: false })).toBe(1310);
  });
});
