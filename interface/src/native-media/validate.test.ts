import { describe, expect, it } from "vitest";

import { NATIVE_MEDIA_MESSAGES as M } from "./messages";
import { validateNativeExportJob, type NativeExportJobInput } from "./validate";

const mp4: NativeExportJobInput = {
  sourceId: "src-1",
  start: 0,
  end: 4,
  format: "mp4",
  audioBitrate: 128_000,
  audioSampleRate: 48_000,
  audioChannels: 2,
  width: 1280,
  height: 720,
  fit: "contain",
  videoBitrate: 2_500_000,
  mute: false,
};
const m4a: NativeExportJobInput = {
  sourceId: "src-1",
  start: 1.5,
  format: "m4a",
  audioBitrate: 96_000,
  audioSampleRate: 44_100,
  audioChannels: 1,
};

function problemOf(job: NativeExportJobInput): string | undefined {
  try {
    validateNativeExportJob(job);
    return undefined;
  } catch (e) {
    return (e as Error).message;
  }
}

describe("validateNativeExportJob", () => {
  it.each<[string, NativeExportJobInput, string | undefined]>([
    ["a full MP4 job", mp4, undefined],
    ["an M4A job without width, height or fit", m4a, undefined],
    ["an M4A job with the 640 it carries", { ...m4a, width: 640 }, undefined],
    ["no format, valid width", { sourceId: "a", start: 0, width: 16 }, undefined],
    ["the widest and tallest sizes", { ...mp4, width: 1920, height: 3840 }, undefined],
    [
      "the smallest sizes and rates",
      { ...mp4, width: 16, height: 2, audioBitrate: 16_000, videoBitrate: 40_000 },
      undefined,
    ],
    ["the largest rates", { ...mp4, audioBitrate: 320_000, videoBitrate: 20_000_000 }, undefined],
    ["no end", { ...mp4, end: undefined }, undefined],

    ["format webm", { ...mp4, format: "webm" }, M.unsupportedFormat],
    ["format in capitals", { ...mp4, format: "MP4" }, M.unsupportedFormat],
    ["audio bitrate too low", { ...mp4, audioBitrate: 15_999 }, M.audioBitrate],
    ["audio bitrate too high", { ...mp4, audioBitrate: 320_001 }, M.audioBitrate],
    ["audio bitrate not an integer", { ...mp4, audioBitrate: 128_000.5 }, M.audioBitrate],
    ["audio bitrate as text", { ...mp4, audioBitrate: "128000" }, M.audioBitrate],
    ["three channels", { ...mp4, audioChannels: 3 }, M.audioChannels],
    ["no channels", { ...mp4, audioChannels: 0 }, M.audioChannels],
    ["8,000 Hz", { ...mp4, audioSampleRate: 8_000 }, M.audioSampleRate],
    ["96,000 Hz", { ...m4a, audioSampleRate: 96_000 }, M.audioSampleRate],
    ["odd height", { ...mp4, height: 721 }, M.height],
    ["height too tall", { ...mp4, height: 3842 }, M.height],
    ["height zero", { ...mp4, height: 0 }, M.height],
    ["unknown fit", { ...mp4, fit: "stretch" }, M.fit],
    ["video bitrate too low", { ...mp4, videoBitrate: 39_999 }, M.videoBitrate],
    ["video bitrate too high", { ...mp4, videoBitrate: 20_000_001 }, M.videoBitrate],
    ["no source", { ...mp4, sourceId: undefined }, M.noSource],
    ["empty source", { ...mp4, sourceId: "" }, M.noSource],
    ["negative start", { ...mp4, start: -0.1 }, M.start],
    ["no start", { ...mp4, start: undefined }, M.start],
    ["start not a number", { ...mp4, start: Number.NaN }, M.start],
    ["end equal to start", { ...mp4, start: 2, end: 2 }, M.end],
    ["end before start", { ...mp4, start: 2, end: 1 }, M.end],
    ["end infinite", { ...mp4, end: Number.POSITIVE_INFINITY }, M.end],
    ["MP4 without width", { ...m4a, format: "mp4" }, M.width],
    ["no format and no width", { ...m4a, format: undefined }, M.width],
    ["width 1,922", { ...mp4, width: 1922 }, M.width],
    ["width 17", { ...mp4, width: 17 }, M.width],
    ["width 14", { ...mp4, width: 14 }, M.width],

    // The first failing check wins.
    ["a bad fit and no source", { ...mp4, fit: "zoom", sourceId: undefined }, M.fit],
    [
      "a bad format and everything else bad",
      { format: "mov", audioBitrate: 1, audioChannels: 9, fit: "x" },
      M.unsupportedFormat,
    ],
    ["a bad sample rate and a bad height", { ...mp4, audioSampleRate: 8_000, height: 3 }, M.audioSampleRate],
    ["a bad video bitrate and a bad start", { ...mp4, videoBitrate: 1, start: -1 }, M.videoBitrate],
    ["no source and a bad width", { ...mp4, sourceId: undefined, width: 17 }, M.noSource],
    ["a bad end and a bad width", { ...mp4, end: -1, width: 17 }, M.end],
  ])("%s", (_name, job, expected) => {
    expect(problemOf(job)).toBe(expected);
  });

  it("fails with a plain error", () => {
    expect(() => validateNativeExportJob({ ...mp4, fit: "zoom" })).toThrow(new Error(M.fit));
  });
});
