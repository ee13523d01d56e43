import { describe, expect, it, vi } from "vitest";
import type { ItemSettings, MediaItem } from "../../model/media-item.ts";
import {
  estimateFromSections,
  estimateOutputSize,
  formatByteSize,
  measuredSections,
  ESTIMATE_METHODS,
} from "./index.ts";

const item = (patch: Partial<MediaItem> = {}) =>
  ({ kind: "video", width: 1920, height: 1080, duration: 10, audio: true, ...patch }) as MediaItem;
const settings = (patch: Partial<ItemSettings> = {}) =>
  ({ format: "mp4", start: 0, end: 10, ...patch }) as ItemSettings;

describe("estimateOutputSize", () => {
  const wav48 = { kind: "audio", width: 0, height: 0, audioRate: 48_000, audioChannels: 2 } as const;
  const cases: Array<[string, Partial<MediaItem>, Partial<ItemSettings>, object | undefined]> = [
    [
      "10 s WAV at 48 kHz stereo",
      wav48,
      { format: "wav" },
      { low: 1_920_044, high: 1_921_024, method: ESTIMATE_METHODS.wav },
    ],
    [
      "WAV takes the settings' rate and channels",
      wav48,
      { format: "wav", audioSampleRate: 16_000, audioChannels: 1 },
      { low: 320_044, high: 321_024, method: ESTIMATE_METHODS.wav },
    ],
    ["WAV without a known source rate", { ...wav48, audioRate: undefined }, { format: "wav" }, undefined],
    [
      "10 s MP3 at 128 kb/s",
      { kind: "audio", width: 0, height: 0 },
      { format: "mp3", audioBitrate: 128_000 },
      { low: 161_024, high: 161_024, method: ESTIMATE_METHODS.audioBitrate },
    ],
    [
      "10 s 1280 × 720 MP4 at quality 75, no usable source bitrate",
      { videoBitrate: 25_000_000 },
      { width: 1280, resizeMode: "width", quality: 75, audioBitrate: 128_000 },
      { low: 3_221_904, high: 6_693_616, method: ESTIMATE_METHODS.videoBitrate },
    ],
    [
      "muted video counts no audio",
      { videoBitrate: 8_000_000 },
      { format: "webm", resizeMode: "original", mute: true },
      { low: 6_501_024, high: 13_504_096, method: ESTIMATE_METHODS.videoBitrate },
    ],
    ["a failing video bitrate gives no estimate", {}, { videoBitrateMode: "custom", videoBitrate: 1 }, undefined],
    [
      "odd dimensions give no estimate",
      { width: 1921 },
      { resizeMode: "original", videoBitrateMode: "quality" },
      undefined,
    ],
    ["a native source", { sourceId: "n1" }, { resizeMode: "original" }, undefined],
    ["GIF output", {}, { format: "gif" }, undefined],
    ["PNG output", {}, { format: "png" }, undefined],
    ["end before start", {}, { start: 5, end: 5 }, undefined],
    ["end past the duration", {}, { end: 10.06 }, undefined],
    ["negative start", {}, { start: -1 }, undefined],
    ["start not finite", {}, { start: Number.NaN }, undefined],
  ];
  it.each(cases)("%s", (_name, itemPatch, settingsPatch, expected) => {
    expect(estimateOutputSize(item(itemPatch), settings(settingsPatch))).toEqual(expected);
  });
});

describe("estimateFromSections", () => {
  const encoder = (bytesPerSecond: number) =>
    vi.fn(async (_item: MediaItem, s: ItemSettings) => ({ bytes: (s.end - s.start) * bytesPerSecond }));

  it("takes a short selection's preview bytes as both bounds without encoding", async () => {
    const encode = encoder(1);
    const estimate = await estimateFromSections(
      item(),
      settings({ end: 3 }),
      { start: 0, end: 3, bytes: 777 },
      undefined,
      encode,
    );
    expect(estimate).toEqual({ low: 777, high: 777, method: ESTIMATE_METHODS.shortClip });
    expect(encode).not.toHaveBeenCalled();
  });

  it("skips candidates near a held section and scales the rate to the selection", async () => {
    const encode = encoder(1_000);
    // The preview's 2 s section at 0 s, 2,000 bytes per second; the first candidate (0 s) is skipped.
    const estimate = await estimateFromSections(
      item({ duration: 30 }),
      settings({ end: 30 }),
      { start: 0, end: 2, bytes: 4_000 },
      undefined,
      encode,
    );
    expect(encode.mock.calls.map(([, s]) => [s.start, s.end])).toEqual([
      [14.625, 15.375],
      [29.25, 30],
    ]);
    const rate = (4_000 + 750 + 750) / 3.5;
    expect(estimate).toEqual({ low: rate * 30, high: rate * 30, method: measuredSections(3) });
  });

  it("measures a 10 s GIF in 1 s sections", async () => {
    const encode = encoder(500);
    await estimateFromSections(
      item(),
      settings({ format: "gif" }),
      { start: 4, end: 5, bytes: 500 },
      undefined,
      encode,
    );
    expect(encode.mock.calls.map(([, s]) => [s.start, s.end])).toEqual([
      [0, 1],
      [4.5, 5.5],
    ]);
  });

  it("ends with a failing or cancelled section export", async () => {
    const preview = { start: 0, end: 1, bytes: 10 };
    const failing = vi.fn(async () => {
      throw new Error("boom");
    });
    await expect(estimateFromSections(item(), settings(), preview, undefined, failing)).rejects.toThrow("boom");
    const controller = new AbortController();
    const aborting = vi.fn(async () => {
      controller.abort();
      return { bytes: 1 };
    });
    await expect(estimateFromSections(item(), settings(), preview, controller.signal, aborting)).rejects.toMatchObject({
      name: "AbortError",
      message: "Cancelled",
    });
    expect(aborting).toHaveBeenCalledTimes(1);
  });

  it("encodes its sections at the same time and reports the first failing one in order", async () => {
    const started: number[] = [];
    let release = () => {};
    const bothStarted = new Promise<void>((resolve) => (release = resolve));
    const encode = vi.fn(async (_item: MediaItem, s: ItemSettings) => {
      started.push(s.start);
      if (started.length === 2) release();
      await bothStarted;
      // The later section fails first.
      await new Promise((resolve) => setTimeout(resolve, s.start === 0 ? 20 : 0));
      throw new Error(`section at ${s.start}`);
    });
    await expect(
      estimateFromSections(item(), settings(), { start: 4, end: 6, bytes: 10 }, undefined, encode),
    ).rejects.toThrow("section at 0");
    expect(started).toEqual([0, 4.625]);
  });
});

describe("formatByteSize", () => {
  it.each([
    [0, "0.0 KB"],
    [1_000, "1.0 KB"],
    [1_048_575, "1024.0 KB"],
    [1_048_576, "1.00 MB"],
    [157_286_400, "150.00 MB"],
  ])("%d bytes → %s", (bytes, text) => expect(formatByteSize(bytes)).toBe(text));
});
