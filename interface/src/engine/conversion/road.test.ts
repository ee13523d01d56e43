import { describe, expect, it, vi } from "vitest";
import { cancelOnAbort, conversionJobFor, makeConversionRoad } from "./road.ts";
import { CONVERSION_MESSAGES as MSG } from "./messages.ts";
import type { ItemSettings, MediaItem } from "../../model/media-item.ts";

const video: MediaItem = {
  id: "v",
  name: "clip.mp4",
  file: new File(["x"], "clip.mp4"),
  kind: "video",
  inputFormat: "MP4",
  width: 1920,
  height: 1080,
  duration: 10,
  audio: true,
  videoBitrate: 8_000_000,
  audioBitrate: 96_000,
  cursor: 0,
  settings: { format: "mp4", start: 0, end: 10, resizeMode: "width", width: 1280 },
  status: "Ready",
  progress: 0,
};
const sound: MediaItem = { ...video, kind: "audio", inputFormat: "WAVE", width: 0, height: 0, videoBitrate: undefined };

describe("conversionJobFor", () => {
  it("builds a video job from the size and bitrate rules", () => {
    expect(conversionJobFor(video, { ...video.settings, start: 1, end: 4, mute: true, audioChannels: 1 })).toEqual({
      format: "mp4",
      start: 1,
      end: 4,
      rotate: 0,
      mute: true,
      width: 1280,
      height: 720,
      fit: "contain",
      videoBitrate: 8_000_000,
      audioBitrate: 96_000,
      audioChannels: 1,
    });
  });
  it.each([
    ["webm", 22_050, 48_000],
    ["ogg", 22_050, 48_000],
    ["mp4", 22_050, 22_050],
    ["wav", 22_050, 22_050],
    ["m4a", undefined, undefined],
  ] as const)("%s with %s Hz asked gets %s Hz", (format, asked, expected) => {
    const job = conversionJobFor(video, { ...video.settings, format, audioSampleRate: asked } as ItemSettings);
    expect(job.audioSampleRate).toBe(expected);
  });
  it("gives audio-only formats and sources no frame size", () => {
    const wav = conversionJobFor(video, { ...video.settings, format: "wav" });
    expect(wav.width).toBeUndefined();
    expect(wav.videoBitrate).toBe(8_000_000);
    const fromSound = conversionJobFor(sound, { ...sound.settings, format: "ogg" });
    expect(fromSound).toEqual({
      format: "ogg",
      start: 0,
      end: 10,
      rotate: 0,
      mute: false,
      audioBitrate: 96_000,
      audioSampleRate: 48_000,
    });
  });
});

describe("the channels a job asks for", () => {
  // The web engine's AAC and Opus encoders take at most two channels; WAVE takes the source's.
  it.each<[string, number | undefined, number | undefined]>([
    ["m4a", undefined, 2],
    ["ogg", undefined, 2],
    ["mp4", undefined, 2],
    ["webm", undefined, 2],
    ["wav", undefined, undefined],
    ["m4a", 1, 1],
  ])("%s from 5.1 with channels %s asks for %s", (format, asked, expected) => {
    const surround = { ...sound, audioChannels: 6 };
    const job = conversionJobFor(surround, { ...sound.settings, format, audioChannels: asked } as ItemSettings);
    expect(job.audioChannels).toBe(expected);
  });
  it("keeps the layout of a source the encoders take", () => {
    expect(conversionJobFor({ ...sound, audioChannels: 2 }, { ...sound.settings, format: "m4a" }).audioChannels).toBe(
      undefined,
    );
  });
});

describe("conversion road", () => {
  it("validates the job before converting", async () => {
    const convert = vi.fn();
    const road = makeConversionRoad(convert);
    await expect(road(video, { ...video.settings, audioChannels: 3 }, () => {})).rejects.toThrow(MSG.monoOrStereo);
    expect(convert).not.toHaveBeenCalled();
  });
  it("answers a format no output type stands for with a sentence", async () => {
    const convert = vi.fn();
    const road = makeConversionRoad(convert);
    await expect(road(video, { ...video.settings, format: "" as never }, () => {})).rejects.toThrow(
      new Error(MSG.chooseFormat),
    );
    expect(convert).not.toHaveBeenCalled();
  });
  it("cancels a conversion when the signal aborts, also when it already had", () => {
    const make = () => ({ state: "idle" as const, cancel: vi.fn(async () => {}) });
    const early = make();
    cancelOnAbort(AbortSignal.abort(), early);
    expect(early.cancel).toHaveBeenCalledOnce();
    const later = make();
    const controller = new AbortController();
    cancelOnAbort(controller.signal, later);
    expect(later.cancel).not.toHaveBeenCalled();
    controller.abort();
    expect(later.cancel).toHaveBeenCalledOnce();
    const detached = make();
    const other = new AbortController();
    cancelOnAbort(other.signal, detached)();
    other.abort();
    expect(detached.cancel).not.toHaveBeenCalled();
  });
});
