import { describe, expect, it, vi } from "vitest";
import { newItem, stillSettings } from "../model/defaults";
import type { MediaItem } from "../model/media-item";
import { formatClock, releaseItem } from "./item";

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
      id: "i",
      name: "a.png",
      file: new File([], "a.png"),
      kind: "image",
      inputFormat: "PNG",
      width: 1,
      height: 1,
      duration: 0,
      audio: false,
      settings: stillSettings("png", 1),
      ...extra,
    });
  }

  it("sends no command without a token and revokes only object URLs", async () => {
    const invoke = vi.fn();
    const revoke = vi.fn();
    await releaseItem(
      item({ preview: "data:image/png;base64,", result: { blob: new Blob(), bytes: 0, url: "blob:r" } }),
      invoke,
      revoke,
    );
    expect(invoke).not.toHaveBeenCalled();
    expect(revoke.mock.calls).toEqual([["blob:r"]]);
  });

  it.each([
    ["a GIF", "GIF", 1],
    ["a PNG", "PNG", 0],
  ])("ends the GIF players of %s's file only when it is a GIF", async (_, inputFormat, calls) => {
    const releaseGif = vi.fn().mockResolvedValue(undefined);
    const gif = item({ inputFormat, kind: "video" });
    await releaseItem(gif, vi.fn(), vi.fn(), releaseGif);
    expect(releaseGif.mock.calls).toEqual(calls ? [[gif.file]] : []);
  });

  it("gives the token back and ignores a failed release", async () => {
    const invoke = vi.fn().mockRejectedValue("Source files unavailable");
    const revoke = vi.fn();
    await expect(releaseItem(item({ sourceToken: "t", preview: "blob:p" }), invoke, revoke)).resolves.toBeUndefined();
    expect(invoke).toHaveBeenCalledWith("release_source_file", { token: "t" });
    expect(revoke).toHaveBeenCalledWith("blob:p");
  });
});
