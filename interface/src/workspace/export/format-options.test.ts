import { describe, expect, it } from "vitest";
import { formatChoices, formatHint, offeredFormat } from "./format-options";
import type { MediaItem } from "../../model/media-item";

const video = (audio = true, inputFormat = "MP4") =>
  ({ kind: "video", width: 640, audio, inputFormat, settings: { format: "mp4" } }) as MediaItem;
const sound = () =>
  ({ kind: "audio", width: 0, audio: true, inputFormat: "WAVE", settings: { format: "wav" } }) as MediaItem;
const still = () =>
  ({ kind: "image", width: 300, audio: false, inputFormat: "PNG", settings: { format: "png" } }) as MediaItem;

const summary = (targets: MediaItem[], encoders = { aac: true, opus: true }) => {
  const choices = formatChoices(targets, encoders);
  return {
    perFile: choices.perFile,
    common: choices.common,
    values: choices.groups.map((group) => [group.label, group.options.map((o) => o.value).join(",")]),
  };
};

describe("formatChoices", () => {
  it.each([
    [
      "a video with sound and an audio file",
      [video(), sound()],
      { perFile: true, common: "", values: [["Audio", "mp3,wav,m4a,ogg"]] },
    ],
    ["a silent video and an audio file", [video(false), sound()], { perFile: true, common: "", values: [] }],
    [
      "one still image",
      [still()],
      {
        perFile: false,
        common: "png",
        values: [
          ["Video", "mp4,webm"],
          ["Image", "png,jpg,webp,avif,ico"],
        ],
      },
    ],
    [
      "two still images",
      [still(), still()],
      {
        perFile: false,
        common: "png",
        values: [
          ["Video", "mp4,webm,gif"],
          ["Image", "png,jpg,webp,avif,ico"],
        ],
      },
    ],
    [
      "a video with sound",
      [video()],
      {
        perFile: false,
        common: "mp4",
        values: [
          ["Video", "mp4,webm,gif"],
          ["Image", "png,jpg,webp,avif,ico"],
          ["Audio", "mp3,wav,m4a,ogg"],
        ],
      },
    ],
  ])("%s", (_, targets, expected) => {
    expect(summary(targets)).toEqual(expected);
  });

  it("offers M4A and Ogg only when their encoders passed, and marks the original container", () => {
    const choices = formatChoices([video()], { aac: false, opus: true });
    expect(choices.groups[2]!.options.map((o) => o.value)).toEqual(["mp3", "wav", "ogg"]);
    expect(choices.groups[0]!.options[0]!.label).toBe("MP4 video · H.264 (Original)");
    expect(choices.groups[0]!.options[1]!.label).toBe("WebM video");
  });
});

describe("formatHint", () => {
  it.each([
    [[still()], "PNG, JPEG, WebP, AVIF and ICO export locally."],
    [[sound()], "Audio formats depend on the available encoders. WAV is uncompressed."],
    [[video(), still()], "Available exports depend on this browser’s codecs."],
  ])("%#", (targets, hint) => {
    expect(formatHint(targets)).toBe(hint);
  });
});

describe("offeredFormat", () => {
  // A value the select does not list (its "Per-file formats" placeholder, or one set from
  // outside) must not become a format of the targets.
  it.each<[string, MediaItem[], string, string | undefined]>([
    ["a listed video format", [video(), still()], "mp4", "mp4"],
    ["the placeholder of a mixed batch", [still(), sound()], "", undefined],
    ["MP4 for a batch with a sound file", [still(), video(), sound()], "mp4", undefined],
    ["PNG for a batch with a sound file", [still(), sound()], "png", undefined],
    ["MP3 for pictures with and without sound", [still(), video()], "mp3", undefined],
  ])("%s", (_name, targets, value, expected) => {
    expect(offeredFormat(formatChoices(targets, { aac: true, opus: true }), value)).toBe(expected);
  });
});
