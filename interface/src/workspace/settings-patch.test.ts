import { describe, expect, it } from "vitest";
import { defaultSettings, newItem, stillSettings } from "../model/defaults";
import type { ItemSettings, MediaItem } from "../model/media-item";
import { applySettingsPatch, patchSettings, patchedCursor, type SettingsPatch } from "./settings-patch";
import { sizedFile } from "./test-support";

function video(width: number, height: number, settings: Partial<ItemSettings> = {}): MediaItem {
  return newItem({
    id: `v${width}x${height}`,
    name: "clip.mp4",
    file: sizedFile("clip.mp4", 4),
    kind: "video",
    inputFormat: "MP4",
    width,
    height,
    duration: 10,
    audio: true,
    frameRate: 25,
    settings: { ...defaultSettings(10, width), format: "mp4", ...settings },
  });
}

function still(width: number, height: number, format: "png" | "mp4" = "png"): MediaItem {
  return newItem({
    id: "s",
    name: "still.png",
    file: sizedFile("still.png", 4),
    kind: "image",
    inputFormat: "PNG",
    width,
    height,
    duration: 0,
    audio: false,
    settings: { ...stillSettings("png", width), format },
  });
}

describe("patchSettings", () => {
  const locked = { resizeMode: "both", aspectLocked: true } as const;
  it.each<[string, MediaItem, SettingsPatch, Partial<ItemSettings>]>([
    ["a locked width of 1,000 on a 16:9 MP4", video(1920, 1080, locked), { width: 1000 }, { width: 1000, height: 562 }],
    [
      "a locked width of 1,000 on a 16:9 PNG",
      video(1920, 1080, { ...locked, format: "png" }),
      { width: 1000 },
      { width: 1000, height: 563 },
    ],
    [
      "a locked height gives the width",
      video(1920, 1080, { ...locked, aspectRatio: 2 }),
      { height: 301 },
      { width: 602, height: 301 },
    ],
    [
      "both sizes given leave the lock alone",
      video(1920, 1080, locked),
      { width: 100, height: 100 },
      { width: 100, height: 100 },
    ],
    ["GIF for a 1,920 px video", video(1920, 1080), { format: "gif" }, { width: 640, resizeMode: "width", mute: true }],
    ["GIF keeps a narrower width", video(320, 240, { width: 320 }), { format: "gif" }, { width: 320 }],
    [
      "GIF for a portrait 1080 × 1920 video stays within 960 high",
      video(1080, 1920),
      { format: "gif" },
      { width: 540 },
    ],
    [
      "MP4 for a 1,001 × 500 still in original mode",
      still(1001, 500),
      { format: "mp4" },
      { resizeMode: "width", width: 1000 },
    ],
    ["MP4 for an even still keeps original mode", still(1000, 500), { format: "mp4" }, { resizeMode: "original" }],
    [
      "MP4 for a 1512 × 2016 phone photo: scaled into the video canvas as a join would be",
      still(1512, 2016),
      { format: "mp4" },
      { resizeMode: "width", width: 1254 },
    ],
    [
      "WebM for a 4000 × 3000 photo stays within 2 megapixels",
      still(4000, 3000),
      { format: "webm" },
      { resizeMode: "width", width: 1672 },
    ],
    [
      "MP4 for a 4K video keeps original mode",
      video(3840, 2160, { resizeMode: "original" }),
      { format: "mp4" },
      { resizeMode: "original" },
    ],
    ["ICO is always one still", video(640, 480, { imageMode: "sequence" }), { format: "ico" }, { imageMode: "single" }],
  ])("%s", (_name, item, patch, expected) => {
    expect(patchSettings(item, patch)).toMatchObject(expected);
  });

  it.each<[string, MediaItem, SettingsPatch, { width: number; height: number } | undefined, number]>([
    [
      "locking stores the current output's ratio",
      video(1920, 1080, { resizeMode: "both", width: 800, height: 400 }),
      { aspectLocked: true },
      undefined,
      2,
    ],
    [
      "locking takes the patch's sizes over the frame",
      video(1920, 1080, { resizeMode: "both" }),
      { aspectLocked: true, width: 300, height: 100 },
      undefined,
      3,
    ],
    [
      "a given frame wins over the item's own size",
      video(1920, 1080, { aspectLocked: true }),
      { resizeMode: "both" },
      { width: 400, height: 100 },
      4,
    ],
  ])("%s", (_name, item, patch, frame, ratio) => {
    expect(patchSettings(item, patch, frame).aspectRatio).toBeCloseTo(ratio, 6);
  });
});

describe("applySettingsPatch", () => {
  it("drops results, errors and estimates of every target and makes them Ready", () => {
    const revoked: string[] = [];
    const items = [video(640, 360), video(640, 360)];
    for (const item of items) {
      Object.assign(item, { status: "Complete", error: "Error: x", estimate: { bytes: 1, method: "m" } });
      item.result = { blob: new Blob([]), bytes: 0, url: `blob:${item.id}${revoked.length}` };
    }
    items[1]!.id = "other";
    applySettingsPatch({ quality: 40 }, items, { revoke: (url) => revoked.push(url) });
    for (const item of items) {
      expect(item).toMatchObject({ status: "Ready", settings: { quality: 40 } });
      expect(item.result ?? item.error ?? item.estimate).toBeUndefined();
    }
    expect(revoked).toHaveLength(2);
  });

  it("puts a replacement in whole and keeps the cursor inside its range", () => {
    const item = video(640, 360);
    item.cursor = 9;
    const replacement = { ...item.settings, start: 2, end: 4, quality: 10 };
    applySettingsPatch({ quality: 99 }, [item], { replacement });
    expect(item.settings).toEqual(replacement);
    expect(item.settings).not.toBe(replacement);
    expect(item.cursor).toBe(4);
  });
});

describe("patchedCursor", () => {
  const item = { cursor: 3, frameRate: 25, duration: 10 };
  const settings = (extra: Partial<ItemSettings> = {}) => ({ ...defaultSettings(10, 640), ...extra });
  it.each<[string, Partial<ItemSettings>, SettingsPatch, number]>([
    ["an unrelated patch leaves it", {}, { quality: 3 }, 3],
    ["frame time with the time position", { framePosition: "time" }, { frameTime: 7 }, 7],
    ["frame time with the preview position does nothing", { framePosition: "preview" }, { frameTime: 7 }, 3],
    ["frame number over the frame rate", { framePosition: "number" }, { frameNumber: 50 }, 2],
    ["a new start", { start: 1 }, { start: 1 }, 1],
    ["a new end, just before it", { start: 1, end: 6 }, { end: 6 }, 5.95],
    ["an end close to the start stops at the start", { start: 5.98, end: 6 }, { end: 6 }, 5.98],
    ["the later rule wins", { start: 1, end: 6, framePosition: "time" }, { frameTime: 4, start: 1, end: 6 }, 5.95],
  ])("%s", (_name, extra, patch, cursor) => {
    expect(patchedCursor(item, settings(extra), patch, false)).toBeCloseTo(cursor, 9);
  });
});
