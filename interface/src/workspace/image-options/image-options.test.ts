import { describe, expect, it } from "vitest";
import { heldItem } from "../test-support";
import { initialWorkspaceState } from "../state";
import type { MediaItem } from "../../model/media-item";
import { durationButtonName, durationButtonText, resetImageDuration, saveImageDuration } from "./durations";
import {
  colorEditPatch,
  colorEditSummary,
  framePositionPatch,
  frameNumberOffered,
  frameTimeText,
  iconBoxes,
  iconSizesPatch,
  offersWebsitePreset,
  sequenceNote,
} from "./options";
import { isValidImageDuration } from "../../model/image-duration";
import { backgroundShown, transparencyAllowed } from "./background";

type Video = Pick<MediaItem, "kind" | "duration" | "cursor" | "frameRate" | "settings">;
/** A 10 s video at 30 images/s; `null` for a source without a frame rate. */
const video = (
  cursor: number,
  settings: Partial<MediaItem["settings"]> = {},
  frameRate: number | null = 30,
): Video => ({
  kind: "video",
  duration: 10,
  cursor,
  frameRate: frameRate ?? undefined,
  settings: { format: "png", start: 0, end: 10, ...settings },
});

describe("the image options", () => {
  it.each([
    ["images only", ["image", "image"], false, true],
    ["an image and a video", ["image", "video"], false, false],
    ["images with native media", ["image"], true, false],
    ["nothing selected", [], false, false],
  ] as const)("the website preset with %s: %s", (_, kinds, native, offered) => {
    expect(
      offersWebsitePreset(
        kinds.map((kind) => ({ kind })),
        native,
      ),
    ).toBe(offered);
  });

  it("keeps the last icon size: its box is disabled and unchecking it changes nothing", () => {
    const only48 = { iconSizes: [48] };
    expect(
      iconBoxes(only48)
        .filter((box) => box.disabled)
        .map((box) => box.size),
    ).toEqual([48]);
    expect(iconSizesPatch(only48, 48, false)).toEqual({ iconSizes: [48] });
    expect(
      iconBoxes({})
        .filter((box) => box.checked)
        .map((box) => box.size),
    ).toEqual([16, 32, 48, 256]);
    expect(iconBoxes({}).some((box) => box.disabled)).toBe(false);
    expect(iconSizesPatch({}, 24, true)).toEqual({ iconSizes: [16, 32, 48, 256, 24] });
    expect(iconSizesPatch({}, 32, false)).toEqual({ iconSizes: [16, 48, 256] });
  });

  it("sends the whole colour edit with the change laid over the shown one", () => {
    expect(colorEditPatch({}, { mode: "replace" })).toEqual({
      colorEdit: { mode: "replace", source: "#ffffff", replacement: "#000000", tolerance: 8, feather: 0 },
    });
    const stored = {
      colorEdit: { mode: "transparent" as const, source: "#00ff00", replacement: "#000000", tolerance: 20, feather: 5 },
    };
    expect(colorEditPatch(stored, { tolerance: 140 }).colorEdit).toEqual({ ...stored.colorEdit, tolerance: 100 });
    expect([colorEditSummary("none"), colorEditSummary("transparent"), colorEditSummary("replace")]).toEqual([
      "Color edit",
      "Color edit · make transparent",
      "Color edit · replace color",
    ]);
  });
});

describe("the video-to-image options", () => {
  it.each([
    ["one video at its preview position", [video(1.5)], "1.50 s"],
    ["two videos at 1 s and 2 s", [video(1), video(2)], "varies by file"],
    [
      "two videos with the same stored time",
      [video(1, { framePosition: "time", frameTime: 4 }), video(7, { framePosition: "time", frameTime: 4 })],
      "4.00 s",
    ],
    ["a frame number at 30 images/s", [video(0, { framePosition: "number", frameNumber: 45 })], "1.50 s"],
    [
      "a stored frame number without a frame rate",
      [video(0, { framePosition: "number", frameNumber: 3 }, null)],
      "Choose a valid position",
    ],
    ["a time past the end", [video(12)], "Choose a valid position"],
  ])("the export timestamp for %s", (_, items, text) => {
    expect(frameTimeText(items)).toBe(text);
  });

  it("offers frame numbers only when every source has a frame rate", () => {
    expect(frameNumberOffered([video(0), video(0)])).toBe(true);
    expect(frameNumberOffered([video(0), video(0, {}, null)])).toBe(false);
  });

  it.each([
    ["with a frame rate", video(2.5), { framePosition: "number", frameTime: 2.5, frameNumber: 75 }],
    ["without one", video(2.5, {}, null), { framePosition: "number", frameTime: 2.5, frameNumber: 3 }],
  ])("choosing a position %s fixes the time and the number", (_, item, patch) => {
    expect(framePositionPatch(item, "number")).toEqual(patch);
  });

  it.each([
    ["1 image/s over 10 s", [video(0, { sequenceFps: 1 })], "png", "10 frames from the selected trim"],
    ["30 images/s over 3 s", [video(0, { sequenceFps: 30, end: 3 })], "jpg", "Invalid frames from the selected trim"],
    [
      "two files",
      [video(0, { sequenceFps: 2, end: 3 }), video(0)],
      "webp",
      "6 frames for the first selected file; each file uses its own trim",
    ],
  ])("the sequence note for %s", (_, items, format, start) => {
    const note = sequenceNote(items, format);
    expect(note.startsWith(`${start} · up to 60 frames / 100 MB.`)).toBe(true);
    expect(note).toContain(`timestamped ${format.toUpperCase()} files.`);
  });
});

describe("image durations", () => {
  it.each([
    [0.09, false],
    [0.1, true],
    [10, true],
    [10.01, false],
    [undefined, false],
    [Number.NaN, false],
  ])("isValidImageDuration(%s) is %s", (seconds, valid) => expect(isValidImageDuration(seconds)).toBe(valid));

  it.each([
    [1, "1.00 s", "Change image duration for a.png: 1 second"],
    [1.5, "1.50 s", "Change image duration for a.png: 1.5 seconds"],
  ])("the duration button for %s s", (seconds, text, name) => {
    expect(durationButtonText(seconds)).toBe(text);
    expect(durationButtonName("a.png", seconds)).toBe(name);
  });

  const still = (name: string, format: "mp4" | "png", own?: number): MediaItem => {
    const item = heldItem(name);
    item.settings.format = format;
    if (own !== undefined) item.sequenceSeconds = own;
    item.status = "Complete";
    item.estimate = { low: 1, high: 1, method: "m" };
    return item;
  };
  /** A workspace holding `queue` with the batch default of 1 s. */
  const host = (queue: MediaItem[]) => ({ ...initialWorkspaceState(), queue });

  it("saving the batch default as the own duration removes it", () => {
    const item = still("a", "mp4", 3);
    saveImageDuration(host([item]), item, 1, false);
    expect(item.sequenceSeconds).toBeUndefined();
    expect(item.status).toBe("Ready");
  });

  it("saving 2 as the batch default resets every default-following image video, the item follows the default", () => {
    const edited = still("edited", "mp4", 3);
    const following = still("following", "mp4");
    const own = still("own", "mp4", 4);
    const picture = still("picture", "png");
    const workspace = host([edited, following, own, picture]);
    saveImageDuration(workspace, edited, 2, true);
    expect(workspace.join.sequence.seconds).toBe(2);
    expect([edited, following, own, picture].map((item) => [item.sequenceSeconds, item.status])).toEqual([
      [undefined, "Ready"],
      [undefined, "Ready"],
      [4, "Complete"],
      [undefined, "Complete"],
    ]);
    expect(following.estimate).toBeUndefined();
  });

  it("keeps an own duration, refuses invalid values and does nothing while busy", () => {
    const item = still("a", "mp4");
    const workspace = host([item]);
    saveImageDuration(workspace, item, 2.5, false);
    expect(item.sequenceSeconds).toBe(2.5);
    saveImageDuration(workspace, item, 10.01, false);
    expect(item.sequenceSeconds).toBe(2.5);
    const busy = { ...workspace, exporting: true };
    saveImageDuration(busy, item, 4, false);
    saveImageDuration(busy, item, 3, true);
    expect(busy.join.sequence.seconds).toBe(1);
    expect(item.sequenceSeconds).toBe(2.5);
    resetImageDuration(workspace, item);
    expect(item.sequenceSeconds).toBeUndefined();
  });
});

describe("the background fields' values", () => {
  it.each([
    ["png", true],
    ["webp", true],
    ["ico", true],
    ["gif", true],
    ["jpg", false],
    ["mp4", false],
    ["wav", false],
  ] as const)("transparency for %s: %s", (format, allowed) => expect(transparencyAllowed(format)).toBe(allowed));

  it.each([
    ["an image to PNG", "image", "png", { color: "#ffffff", transparent: true }],
    ["an image to MP4", "image", "mp4", { color: "#ffffff", transparent: false }],
    ["a video to WebM", "video", "webm", { color: "#000000", transparent: false }],
  ] as const)("shows %s with its default", (_, kind, format, value) => {
    expect(backgroundShown({ kind, settings: { format, start: 0, end: 1 } })).toEqual(value);
  });
});
