import { describe, expect, it } from "vitest";
import { audioBitrateFor, outputDimensions, videoBitrateFor } from "./output-size.ts";
import { ENGINE_MESSAGES as SIZE_MSG } from "../messages.ts";

const hd = { kind: "video", width: 1920, height: 1080 };

describe("outputDimensions", () => {
  const cases: Array<[string, object, object, object | string]> = [
    [
      "odd source in original mode to mp4",
      { width: 1921 },
      { format: "mp4", resizeMode: "original" },
      SIZE_MSG.evenVideo,
    ],
    [
      "width 1920 of 1921 × 1080",
      { width: 1921 },
      { format: "mp4", resizeMode: "width", width: 1920 },
      { width: 1920, height: 1080, fit: "contain" },
    ],
    [
      "width 1000 to webm rounds to even",
      {},
      { format: "webm", width: 1000 },
      { width: 1000, height: 562, fit: "contain" },
    ],
    [
      "width 1000 to png rounds to nearest",
      {},
      { format: "png", width: 1000 },
      { width: 1000, height: 563, fit: "contain" },
    ],
    [
      "prevent upscale",
      { width: 1280, height: 720 },
      { format: "mp4", width: 4000, preventUpscale: true },
      { width: 1280, height: 720, fit: "contain" },
    ],
    [
      "cover only in mode both",
      {},
      { format: "mp4", width: 640, fit: "cover" },
      { width: 640, height: 360, fit: "contain" },
    ],
    [
      "both keeps fit",
      {},
      { format: "mp4", resizeMode: "both", width: 640, height: 640, fit: "cover" },
      { width: 640, height: 640, fit: "cover" },
    ],
    [
      "height mode",
      {},
      { format: "webm", resizeMode: "height", height: 720 },
      { width: 1280, height: 720, fit: "contain" },
    ],
    [
      "beyond 7680",
      {},
      { format: "mp4", resizeMode: "both", width: 7682, height: 2, fit: "fill" },
      SIZE_MSG.dimensions,
    ],
    ["unknown mode", {}, { format: "mp4", resizeMode: "zoom", width: 640 }, SIZE_MSG.dimensions],
    ["bad fit", {}, { format: "mp4", width: 640, fit: "stretch" }, SIZE_MSG.fit],
  ];
  it.each(cases)("%s", (_name, itemPatch, settings, expected) => {
    const run = () => outputDimensions({ ...hd, ...itemPatch }, settings as never);
    if (typeof expected === "string") expect(run).toThrow(new Error(expected));
    else expect(run()).toEqual(expected);
  });
});

describe("bitrates", () => {
  it("keeps a usable source audio bitrate, else 128 kb/s", () => {
    expect(audioBitrateFor({ ...hd, audioBitrate: 96_000 }, { format: "mp4" })).toBe(96_000);
    expect(audioBitrateFor({ ...hd, audioBitrate: 400_000 }, { format: "mp4" })).toBe(128_000);
    expect(audioBitrateFor({ ...hd, audioBitrate: 96_000 }, { format: "mp4", audioBitrate: 64_000 })).toBe(64_000);
  });
  it("takes custom, source or quality-based video bitrates", () => {
    const s720 = { format: "mp4", width: 1280 };
    expect(videoBitrateFor({ ...hd, videoBitrate: 25_000_000 }, { ...s720, quality: 75 })).toBe(3_836_160);
    expect(videoBitrateFor({ ...hd, videoBitrate: 5_000_000 }, s720)).toBe(5_000_000);
    expect(
      videoBitrateFor({ ...hd, videoBitrate: 5_000_000 }, { ...s720, videoBitrateMode: "quality", quality: 1 }),
    ).toBe(415_328);
    expect(videoBitrateFor(hd, { ...s720, videoBitrateMode: "quality", quality: 100 })).toBe(6_497_280);
    expect(videoBitrateFor(hd, { ...s720, videoBitrateMode: "custom", videoBitrate: 2_500_000 })).toBe(2_500_000);
    expect(() => videoBitrateFor(hd, { ...s720, videoBitrateMode: "custom", videoBitrate: 39_999 })).toThrow(
      SIZE_MSG.videoBitrate,
    );
  });
});
