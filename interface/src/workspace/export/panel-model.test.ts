import { describe, expect, it } from "vitest";
import { defaultSettings } from "../../model/defaults";
import type { ItemSettings, MediaItem } from "../../model/media-item";
import { patchSettings } from "../settings-patch";
import {
  audioBitratePatch,
  audioPresetPatch,
  audioTab,
  editorTabs,
  originalText,
  panelModel,
  qualityPatch,
  resizeNote,
} from "./panel-model";

type Fields = Partial<Omit<MediaItem, "settings">> & { settings?: Partial<ItemSettings> };

function item(kind: MediaItem["kind"], fields: Fields = {}): MediaItem {
  const picture = kind !== "audio";
  const format = kind === "audio" ? "wav" : kind === "image" ? "png" : "mp4";
  return {
    id: "i",
    name: "f",
    file: new File([], "f"),
    kind,
    inputFormat: kind === "image" ? "PNG" : "MP4",
    width: picture ? 1280 : 0,
    height: picture ? 720 : 0,
    duration: kind === "image" ? 0 : 4,
    audio: kind !== "image",
    cursor: 0,
    status: "Ready",
    progress: 0,
    ...fields,
    settings: { ...defaultSettings(4, 1280), format, ...fields.settings },
  } as MediaItem;
}

const video = (fields: Fields = {}) => item("video", fields);
const batch = { batchMode: true };
const editor = { batchMode: false };

describe("original texts", () => {
  it.each<[string, Partial<MediaItem>[], Parameters<typeof originalText>[1], string]>([
    [
      "frame rates that differ",
      [{ frameRate: 30 }, { frameRate: 30 }, { frameRate: 25 }],
      "frameRate",
      "Original · varies by file",
    ],
    ["two of 29.97 fps", [{ frameRate: 29.97 }, { frameRate: 29.97 }], "frameRate", "Original · 29.97 fps"],
    [
      "29.97 and 29.970029 read as one rate",
      [{ frameRate: 29.97 }, { frameRate: 29.970029 }],
      "frameRate",
      "Original · 29.97 fps",
    ],
    ["a missing fact", [{ audioBitrate: 128_000 }, {}], "audioBitrate", "Original · unavailable"],
    [
      "a bitrate in kb/s with two decimals at most",
      [{ audioBitrate: 128_456 }],
      "audioBitrate",
      "Original · 128.46 kb/s",
    ],
    ["a round bitrate has no decimals", [{ videoBitrate: 2_500_000 }], "videoBitrate", "Original · 2500 kb/s"],
    ["a sample rate without separators", [{ audioRate: 44_100 }], "audioRate", "Original · 44100 Hz"],
    ["mono", [{ audioChannels: 1 }], "audioChannels", "Original · Mono (1 channel)"],
    ["stereo", [{ audioChannels: 2 }], "audioChannels", "Original · Stereo (2 channels)"],
    ["surround", [{ audioChannels: 6 }], "audioChannels", "Original · 6 channels"],
  ])("%s", (_name, targets, fact, text) => {
    expect(originalText(targets as MediaItem[], fact)).toBe(text);
  });
});

describe("the panel's audio and video controls", () => {
  it("sets 64 kb/s for the small preset and shows the Custom preset after a bitrate of its own", () => {
    const clip = video({ audioBitrate: 128_000 });
    clip.settings = patchSettings(clip, audioPresetPatch("small"));
    expect(clip.settings).toMatchObject({ audioPreset: "small", audioBitrate: 64_000 });
    expect(panelModel([clip], editor).audio?.presets.map((p) => p.value)).toEqual([
      "original",
      "small",
      "balanced",
      "high",
    ]);
    clip.settings = patchSettings(clip, audioBitratePatch(96));
    const audio = panelModel([clip], editor).audio!;
    expect(clip.settings).toMatchObject({ audioPreset: "custom", audioBitrate: 96_000 });
    expect(audio.presets.at(-1)).toEqual({ value: "custom", label: "Custom", disabled: true });
    expect(audio.bitrate).toBe(96);
  });

  it.each<[string, ReturnType<typeof audioPresetPatch>]>([
    ["original", { audioPreset: "original", audioBitrate: undefined }],
    ["balanced", { audioPreset: "balanced", audioBitrate: 128_000 }],
    ["high", { audioPreset: "high", audioBitrate: 256_000 }],
  ])("the %s preset patches its bitrate", (preset, patch) => {
    expect(audioPresetPatch(preset as never)).toEqual(patch);
  });

  it.each<[string, string, boolean, string]>([
    ["ogg", "ogg", true, "Original · 44100 Hz → Opus output: 48000 Hz"],
    ["webm", "webm", true, "Original · 44100 Hz → Opus output: 48000 Hz"],
    ["m4a", "m4a", false, "Original · 44100 Hz"],
  ])("for %s output the sample rate is fixed: %s", (_name, format, fixed, first) => {
    const audio = panelModel(
      [item("audio", { audioRate: 44_100, settings: { format: format as never } })],
      editor,
    ).audio!;
    expect(audio.sampleRateFixed).toBe(fixed);
    expect(audio.sampleRates[0]!.label).toBe(first);
    expect(audio.sampleRates.slice(1).map((r) => r.label)).toContain("22050 Hz");
  });

  it.each<[string, string, number | undefined, number, boolean]>([
    ["a 5.1 source kept as it is for MP3", "mp3", undefined, 6, true],
    ["a 5.1 source mixed to stereo for MP3", "mp3", 2, 6, false],
    ["a stereo source for MP3", "mp3", undefined, 2, false],
    ["a 5.1 source for M4A, which mixes it down itself", "m4a", undefined, 6, false],
  ])("warns before exporting %s: %s", (_name, format, channels, source, warned) => {
    const sound = item("audio", {
      audioChannels: source,
      settings: { format: format as never, audioChannels: channels },
    });
    const audio = panelModel(
      [item("audio", { audioChannels: 2, settings: { format: format as never } }), sound],
      batch,
    ).audio!;
    expect(audio.channelsProblem).toBe(warned ? "Choose mono or stereo for MP3 output." : undefined);
  });

  it("has no bitrate choice and a fixed preset for WAV", () => {
    const audio = panelModel([item("audio")], editor).audio!;
    expect(audio.presetDisabled).toBe(true);
    expect(audio.bitrates).toBeUndefined();
  });

  it("moving the quality slider on a custom bitrate switches to the slider's bitrate", () => {
    const clip = video({ settings: { videoBitrateMode: "custom", videoBitrate: 3_000_000 } });
    expect(panelModel([clip], editor).video).toMatchObject({ mode: "custom", customKbps: 3000 });
    const settings = patchSettings(clip, qualityPatch(40));
    expect(settings).toMatchObject({ quality: 40, videoBitrateMode: "quality" });
    expect(settings.videoBitrate).toBeUndefined();
  });

  it("describes the source of the batch's videos", () => {
    const targets = [
      video({ videoBitrate: 2_000_000, frameRate: 30 }),
      video({ videoBitrate: 1_000_000, frameRate: 30, inputFormat: "QuickTime / MOV" }),
    ];
    const model = panelModel(targets, batch);
    expect(model.video?.hint).toBe(
      "Source bitrate: Original · varies by file. Source frame rate: Original · 30 fps. Source dimensions: 1280 × 720 (Original).",
    );
    expect(model.containerHint).toMatch(/displayed output codec\. Some original containers cannot be exported here\./);
  });

  it.each([
    ["mp4", ["Original QuickTime File Format output is unavailable here; MP4 was selected instead."]],
    ["gif", []],
    ["png", []],
  ])("shows the container notice of a QuickTime source only while the output is a video (%s)", (format, notices) => {
    const mov = video({
      inputFormat: "QuickTime File Format",
      videoFormatNotice: "Original QuickTime File Format output is unavailable here; MP4 was selected instead.",
      settings: { format: format as ItemSettings["format"] },
    });
    expect(panelModel([mov], editor).notices).toEqual(notices);
  });
});

describe("the format's own options", () => {
  it.each<[string, MediaItem[], string, string?]>([
    [
      "lossless WebP hides the slider",
      [item("image", { settings: { format: "webp", webpLossless: true } })],
      "edit-a-file",
    ],
    [
      "lossy WebP offers it for images",
      [item("image", { settings: { format: "webp" } })],
      "quality",
      "Controls image compression. Preview and size estimate update automatically. ",
    ],
    [
      "MP4 videos offer it for the bitrate",
      [video(), video()],
      "quality",
      "Controls the video encoder bitrate. Preview and size estimate update automatically. Moving this slider overrides the original video bitrate target.",
    ],
    [
      "a mix of JPEG and MP4",
      [item("image", { settings: { format: "jpg" } }), video()],
      "quality",
      "Controls JPEG compression and video bitrate. Preview and size estimate update automatically. ",
    ],
    [
      "PNG, WAV and ICO are lossless",
      [item("image"), item("audio"), item("image", { settings: { format: "ico" } })],
      "lossless",
    ],
    ["GIF", [video({ settings: { format: "gif" } })], "gif"],
    ["a mix of GIF and PNG", [video({ settings: { format: "gif" } }), item("image")], "edit-a-file"],
  ])("%s", (_name, targets, kind, hint) => {
    const options = panelModel(targets, batch).formatOptions;
    expect(options.kind).toBe(kind);
    if (hint !== undefined) expect(options).toMatchObject({ hint });
  });

  it.each<[string, { batchMode: boolean; combined?: boolean }, boolean]>([
    ["one GIF", editor, true],
    ["a batch of GIFs", batch, true],
    ["a combined GIF", { ...batch, combined: true }, false],
  ])("offers %s its colours, looping and dithering", (_name, context, fpsShown) => {
    const still = (gifColors: number) =>
      item("image", { settings: { format: "gif", gifColors, gifLoop: "repeat", gifRepeat: 2, gifDither: false } });
    expect(panelModel([still(16), still(64)], context).formatOptions).toEqual({
      kind: "gif",
      fpsShown,
      fps: 10,
      colors: 16,
      loop: "repeat",
      repeat: 2,
      dither: false,
    });
  });

  it("states the GIF limits with the shown rate and colours", () => {
    expect(panelModel([video({ settings: { format: "gif", gifFps: 12, gifColors: 64 } })], editor).gifHint).toBe(
      "GIF has no audio. Up to 15 seconds, 640px wide, 960px high, 12 fps and 64 colors per frame. Up to 300 frames total.",
    );
  });

  it.each<[string, MediaItem[], { batchMode: boolean }, boolean]>([
    ["pictures in the batch", [video(), item("image")], batch, true],
    ["outside the batch", [video()], editor, false],
    ["with a sound format", [video({ settings: { format: "mp3" } }), video()], batch, false],
    ["with an icon", [item("image", { settings: { format: "ico" } })], batch, false],
    ["with an audio file", [video(), item("audio")], batch, false],
  ])("offers the batch resize for %s: %s", (_name, targets, context, shown) => {
    expect(panelModel(targets, context).resize !== undefined).toBe(shown);
  });
});

describe("the estimate note", () => {
  const measured = { low: 1, high: 2, method: "Measured 3 encoded sections · approximate; scene complexity varies" };
  it.each<[string, MediaItem[], string | undefined]>([
    ["an item with its estimate names its method", [video({ estimate: measured })], measured.method],
    ["a video before its estimate", [video()], "Target bitrate · approximate, not a size guarantee"],
    [
      "an audio file before its estimate",
      [item("audio", { settings: { format: "mp3" } })],
      "Target bitrate · approximate, not a size guarantee",
    ],
    ["a still, which no bitrate describes", [item("image")], undefined],
    ["a trim past the end, which no estimate fits", [video({ settings: { end: 9 } })], undefined],
    ["several targets", [video(), video()], undefined],
  ])("%s", (_name, targets, note) => {
    expect(panelModel(targets, editor).estimateNote).toBe(note);
  });
});

describe("the file editor's tabs", () => {
  it.each<[string, MediaItem, string[]]>([
    ["a still image to PNG", item("image"), ["resize", "background"]],
    ["a still image to MP4", item("image", { settings: { format: "mp4" } }), ["resize", "background"]],
    ["an audio file", item("audio"), ["trim"]],
    ["a video to a sound format", video({ settings: { format: "mp3" } }), ["trim"]],
    ["a video with sound to MP4", video(), ["trim", "resize", "audio"]],
    ["a silent video to MP4", video({ audio: false }), ["trim", "resize"]],
    ["a video to GIF", video({ settings: { format: "gif" } }), ["trim", "resize", "background"]],
    ["a video to PNG", video({ settings: { format: "png" } }), ["trim", "resize", "background"]],
    [
      "an animated GIF to WebM",
      video({ inputFormat: "GIF", audio: false, settings: { format: "webm" } }),
      ["trim", "resize", "background"],
    ],
  ])("%s", (_name, source, tabs) => {
    expect(editorTabs(source)).toEqual(tabs);
  });

  it.each<[string, MediaItem, boolean, string]>([
    ["a video with sound", video(), false, "Original audio is preserved unless you choose to remove it."],
    ["a silent video", video({ audio: false }), true, "This file has no audio track."],
    ["a GIF output", video({ settings: { format: "gif" } }), true, "This output format has no audio."],
  ])("the Audio tab for %s", (_name, source, disabled, note) => {
    expect(audioTab(source)).toEqual({ disabled, note });
  });

  it.each([
    ["original", "contain", "Original dimensions are kept. Choose width, height, or both to resize."],
    ["width", "cover", "The other dimension follows the original proportions."],
    ["both", "cover", "Centered crop fills your exact dimensions."],
    ["both", "fill", "Stretch changes the original proportions."],
    ["both", "contain", "Fit preserves proportions and adds padding where needed."],
  ])("the resize note for %s with %s", (mode, fit, note) => {
    expect(resizeNote(mode, fit)).toBe(note);
  });
});
