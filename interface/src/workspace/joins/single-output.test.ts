import { describe, expect, it } from "vitest";
import type { MediaItem } from "../../model/media-item";
import { initialWorkspaceState } from "../state";
import { chooseBatchExportMode, combinedResizePatch, editJoinedTrim, setDefaultImageSeconds } from "./actions";
import { initialJoinState } from "./join-state";
import { overLimit } from "./messages";
import { sizeComparisonTexts } from "../size/size-change";
import { combinedSize } from "./preview";
import {
  combinedPreviewKey,
  joinedShare,
  joinedWindow,
  joinOptionsFor,
  singleOutputView,
  type SingleOutputInput,
} from "./single-output";

let ids = 0;
function item(kind: MediaItem["kind"], extra: Partial<MediaItem> = {}, settings: object = {}): MediaItem {
  const duration = kind === "image" ? 0 : 25;
  return {
    id: `i${++ids}`,
    name: `${kind}${ids}`,
    file: new File([new Uint8Array(10)], "f"),
    kind,
    inputFormat: kind === "image" ? "PNG" : "MP4",
    width: kind === "audio" ? 0 : 1280,
    height: kind === "audio" ? 0 : 720,
    duration,
    audio: kind !== "image",
    cursor: 0,
    settings: { format: "mp4", start: 0, end: duration, resizeMode: "original", ...settings },
    status: "Ready",
    progress: 0,
    ...extra,
  };
}

const input = (items: MediaItem[], extra: Partial<SingleOutputInput> = {}): SingleOutputInput => ({
  join: { ...initialJoinState(), chosen: true },
  items,
  commonFormat: items[0]?.settings.format ?? "",
  encoders: { aac: true, opus: true },
  sharedLayers: [],
  ...extra,
});

describe("when the batch leaves as one file", () => {
  const stills = () => [item("image", {}, { format: "gif" }), item("image", {}, { format: "gif" })];
  it.each<[string, () => SingleOutputInput, string | undefined]>([
    ["videos with join chosen", () => input([item("video"), item("video")]), "joined"],
    [
      "videos without join chosen",
      () => input([item("video"), item("video")], { join: initialJoinState() }),
      undefined,
    ],
    ["one video", () => input([item("video")]), undefined],
    ["stills as GIF (combined)", () => input(stills(), { join: initialJoinState() }), "combined"],
    [
      "stills as PNG",
      () => input([item("image"), item("image")], { join: initialJoinState(), commonFormat: "png" }),
      undefined,
    ],
    ["stills with join chosen explicitly", () => input(stills()), "joined"],
    [
      "stills as individual files",
      () => input(stills(), { join: { ...initialJoinState(), individualImages: true } }),
      undefined,
    ],
  ])("%s → %s", (_, make, kind) => {
    expect(singleOutputView(make())?.kind).toBe(kind);
  });
});

describe("joined formats", () => {
  const muted = () => item("video", {}, { mute: true });
  it.each<[string, () => MediaItem[], { aac: boolean; opus: boolean }, string[]]>([
    ["muted videos", () => [muted(), muted()], { aac: true, opus: true }, ["mp4", "webm", "gif"]],
    [
      "videos with sound",
      () => [item("video"), muted()],
      { aac: true, opus: true },
      ["mp4", "webm", "gif", "wav", "mp3", "m4a", "ogg"],
    ],
    ["sound alone, no AAC", () => [item("audio"), item("audio")], { aac: false, opus: true }, ["wav", "mp3", "ogg"]],
  ])("%s", (_, items, encoders, formats) => {
    expect(singleOutputView(input(items(), { encoders }))?.formats).toEqual(formats);
  });

  it("blocks three 25 s videos as MP4 and lets them out as WAV", () => {
    const items = [item("video"), item("video"), item("video")];
    const mp4 = singleOutputView(input(items))!;
    expect([mp4.format, mp4.limit, mp4.overLimit]).toEqual(["mp4", 60, true]);
    expect(overLimit(mp4.limit)).toBe("Shorten the clips before exporting. Joined output is limited to 60 seconds.");
    const join = { ...initialJoinState(), chosen: true, formatChoice: "wav" };
    expect(singleOutputView(input(items, { join }))).toMatchObject({ format: "wav", overLimit: false });
  });

  it("names the records and sizes the joined video by its canvas", () => {
    const view = singleOutputView(input([item("video", { width: 3840, height: 2160 }), item("audio")]))!;
    expect(view.record).toMatchObject({
      id: "joined-output",
      name: "Joined video",
      width: 1920,
      height: 1080,
      audio: true,
    });
    const gif = singleOutputView(
      input([item("video"), item("video")], { join: { ...initialJoinState(), chosen: true, formatChoice: "gif" } }),
    )!;
    expect(gif.record).toMatchObject({ name: "Joined animation", width: 640, height: 360, audio: false });
  });

  it("changes its key with any item's settings", () => {
    const items = [item("video"), item("video")];
    const before = singleOutputView(input(items))!.key;
    items[1]!.settings.end = 20;
    expect(singleOutputView(input(items))!.key).not.toBe(before);
  });
});

describe("the joined trim", () => {
  it.each([
    [{ start: 0 }, 10, { start: 0, end: 10 }],
    [{ start: 12, end: 20 }, 10, { start: 9.99, end: 10 }],
    [{ start: 0, end: 0 }, 10, { start: 0, end: 0.01 }],
  ])("%j of %i s → %j", (trim, total, window) => {
    const found = joinedWindow(trim, total);
    expect(found.start).toBeCloseTo(window.start, 9);
    expect(found.end).toBeCloseTo(window.end, 9);
  });

  it("lets an end within 5 ms of the total follow the total, and moves the position", () => {
    const state = { ...initialWorkspaceState(), join: initialJoinState() };
    editJoinedTrim(state, { end: 9.996 }, 10);
    expect(state.join.trim.end).toBeUndefined();
    expect(state.join.position).toBe(9);
    editJoinedTrim(state, { end: 6 }, 10);
    expect(state.join.trim.end).toBe(6);
    editJoinedTrim(state, { start: 2 }, 10);
    expect(state.join.position).toBe(2);
  });
});

describe("choices of the single output", () => {
  it("takes the common format as the join format when joining", () => {
    const state = { ...initialWorkspaceState(), join: initialJoinState() };
    chooseBatchExportMode(state, true, ["mp4", "webm", "gif"], "webm");
    expect(state.join).toMatchObject({ chosen: true, individualImages: false, formatChoice: "webm" });
    chooseBatchExportMode(state, false, ["mp4", "webm", "gif"], "webm");
    expect(state.join).toMatchObject({ chosen: false, individualImages: true });
  });

  it.each([
    [undefined, { resizeMode: "original", aspectLocked: false, aspectRatio: undefined }],
    [
      { mode: "fill", width: 640, height: 360 },
      { resizeMode: "both", fit: "cover", width: 640, height: 360 },
    ],
    [
      { mode: "stretch", width: 640, height: 360 },
      { resizeMode: "both", fit: "fill" },
    ],
    [
      { mode: "height", width: 640, height: 360 },
      { resizeMode: "height", fit: "contain", preventUpscale: false },
    ],
  ] as const)("a combined canvas %j patches %j", (resize, patch) => {
    expect(combinedResizePatch(resize)).toMatchObject(patch);
  });

  it("resets stills that become video without their own hold when the default duration changes", () => {
    const own = item("image", { sequenceSeconds: 3, status: "Complete" });
    const follows = item("image", { status: "Complete", estimate: { low: 1, high: 2, method: "x" } as never });
    const state = { ...initialWorkspaceState(), join: initialJoinState(), queue: [own, follows] };
    setDefaultImageSeconds(state, 12);
    expect(state.join.sequence.seconds).toBe(1);
    setDefaultImageSeconds(state, 2);
    expect([state.join.sequence.seconds, own.status, follows.status, follows.estimate]).toEqual([
      2,
      "Complete",
      "Ready",
      undefined,
    ]);
  });

  it("hands a slideshow's frame rate and bitrate to the join", () => {
    const stills = [item("image", {}, { format: "mp4", quality: 50 }), item("image", {}, { format: "mp4" })];
    const view = singleOutputView(input(stills, { join: initialJoinState() }))!;
    const options = joinOptionsFor(view, view.window);
    const rate = 1280 * 720 * 24 * (0.015 + 0.25 * 0.22);
    expect(options).toMatchObject({ fps: 24, bitrate: Math.round(rate), background: "#ffffff", layerOrigin: 0 });
  });
});

describe("a file's part of the joined output", () => {
  const sound = item("audio", { duration: 10 }, { end: 10 });
  const muted = item("video", { duration: 10 }, { end: 10, mute: true });
  const still = item("image", { audio: false });
  const trimmed = { ...initialJoinState(), chosen: true, trim: { start: 5, end: 15 } };
  it.each<[string, string, MediaItem, { seconds: number; sound: string }]>([
    ["sound in a video", "mp4", sound, { seconds: 5, sound: "Stereo audio · Black screen" }],
    ["sound in a GIF", "gif", sound, { seconds: 5, sound: "No audio · Black screen" }],
    ["a muted video", "mp4", muted, { seconds: 5, sound: "No audio" }],
    ["a still after the window", "mp4", still, { seconds: 0, sound: "" }],
  ])("%s in %s", (_, format, one, expected) => {
    const view = singleOutputView(input([sound, muted, still], { join: { ...trimmed, formatChoice: format } }))!;
    expect(joinedShare(view, one)).toEqual({ ...expected, bytes: undefined });
  });

  it("shares the output's size by seconds", () => {
    const view = singleOutputView(input([sound, muted, still], { join: trimmed }))!;
    expect(joinedShare(view, sound, 1_000).bytes).toBe(500);
  });
});

describe("the size comparison of a combined output", () => {
  const stills = [
    item("image", { file: new File([new Uint8Array(3_000)], "a.png") }, { format: "gif" }),
    item("image", { file: new File([new Uint8Array(1_000)], "b.png") }, { format: "gif" }),
  ];
  const texts = (size: ReturnType<typeof combinedSize>) =>
    sizeComparisonTexts(
      size.items,
      { exact: size.exact, scope: size.scope },
      () => undefined,
      (b) => `${b} B`,
    );

  it.each<[string, boolean, Partial<ReturnType<typeof sizeComparisonTexts>> & { note: string }]>([
    [
      "with the preview made for what is shown",
      true,
      { outputLabel: "Output size", output: "2000 B", note: "Encoded combined preview · exact file size" },
    ],
    ["without one", false, { note: "Final size is measured when you export." }],
  ])("%s", (_, matching, expected) => {
    const join = initialJoinState();
    const view = singleOutputView(input(stills, { join }))!;
    if (matching) join.combinedPreview = { key: combinedPreviewKey(view), blob: new Blob(), bytes: 2_000 };
    const size = combinedSize(singleOutputView(input(stills, { join }))!, join);
    const { note, ...shown } = expected;
    expect(size.note).toBe(note);
    // The images' own bytes are the original, not the record's empty placeholder file.
    expect(texts(size)).toMatchObject({ scope: "2 images → 1 GIF file", original: "4000 B", ...shown });
  });
});
