import { describe, expect, it, vi } from "vitest";
import {
  animatedGifSettings,
  audioSettings,
  defaultSettings,
  formatClock,
  gifOutputWidth,
  newItem,
  releaseItem,
  stillSettings,
  type MediaItem,
} from "./item";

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
      format: "webm", start: 0, end: 10, width: 1080, resizeMode: "original", fit: "contain",
      quality: 75, gifFps: 10, gifColors: 256, gifLoop: "forever", gifRepeat: 1, gifDither: true,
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

describe("formatClock", () => {
  it.each([
    [0, "0:00.0"],
    [5, "0:05.0"],
    [75.3, "1:15.3"],
    [59.96, "1:00.0"],
    [59.94, "0:59.9"],
    [600, "10:00.0"],
    [Number.NaN, "0:00.0"],
  ])("%s s reads %s", (seconds, text) => {
    expect(formatClock(seconds)).toBe(text);
  });
});

describe("releaseItem", () => {
  function item(extra: Partial<MediaItem>): MediaItem {
    return newItem({
      id: "i", name: "a.png", file: new File([], "a.png"), kind: "image", inputFormat: "PNG",
      width: 1, height: 1, duration: 0, audio: false, settings: stillSettings("png", 1), ...extra,
    });
  }

  it("sends no command without a token and revokes only object URLs", async () => {
    const invoke = vi.fn();
    const revoke = vi.fn();
    await releaseItem(item({ preview: "data:image/png;base64,", result: { blob: new Blob(), bytes: 0, url: "blob:r" } }), invoke, revoke);
    expect(invoke).not.toHaveBeenCalled();
    expect(revoke.mock.calls).toEqual([["blob:r"]]);
  });

  it("gives the token back and ignores a failed release", async () => {
    const invoke = vi.fn().mockRejectedValue("Source files unavailable");
    const revoke = vi.fn();
    await expect(releaseItem(item({ sourceToken: "t", preview: "blob:p" }), invoke, revoke)).resolves.toBeUndefined();
    expect(invoke).toHaveBeenCalledWith("release_source_file", { token: "t" });
    expect(revoke).toHaveBeenCalledWith("blob:p");
  });
});
