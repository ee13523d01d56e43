import { describe, expect, it } from "vitest";
import { animatedGifSettings, audioSettings, defaultSettings, gifOutputWidth, stillSettings } from "./defaults";

describe("defaultSettings", () => {
  it.each([
    [1920, 1080],
    [999, 998],
    [0, 640],
    [undefined, 640],
    [1, 2],
    [641, 640],
  ])("source width %s gives width %s", (source, width) => {
    const settings = defaultSettings(10, source);
    expect(settings.width).toBe(width);
    expect(settings.end).toBe(10);
  });

  it("writes exactly the fields of a new item", () => {
    expect(defaultSettings(10, 1920)).toEqual({
      format: "webm",
      start: 0,
      end: 10,
      width: 1080,
      resizeMode: "original",
      fit: "contain",
      quality: 75,
      gifFps: 10,
      gifColors: 256,
      gifLoop: "forever",
      gifRepeat: 1,
      gifDither: true,
      mute: false,
    });
  });

  it("native items start as mp4 and at least 16 px wide", () => {
    const settings = defaultSettings(3, 1, true);
    expect(settings.format).toBe("mp4");
    expect(settings.width).toBe(16);
  });
});

describe("creation table", () => {
  it.each([
    [1000, 2000, 480],
    [300, 200, 300],
    [1280, 720, 640],
    [1, 1, 2],
  ])("a %s×%s GIF exports %s px wide", (width, height, expected) => {
    expect(gifOutputWidth(width, height)).toBe(expected);
    const settings = animatedGifSettings(2.5, width, height);
    expect(settings).toMatchObject({ format: "gif", resizeMode: "width", mute: true, width: expected, end: 2.5 });
  });

  it.each([
    ["jpg", "png"],
    ["png", "png"],
    ["heic", "png"],
    ["gif", "png"],
    ["webp", "webp"],
    ["avif", "avif"],
  ] as const)("a %s still exports as %s", (format, expected) => {
    const settings = stillSettings(format, 800);
    expect(settings.format).toBe(expected);
    expect(settings.end).toBe(0);
    expect(settings.width).toBe(800);
  });

  it("audio exports as wav at the default width", () => {
    expect(audioSettings(4)).toMatchObject({ format: "wav", width: 640, end: 4 });
  });
});
