import { beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import type { VideoSample } from "mediabunny";
import { openEnginePage, type EngineWindow } from "./testing/engine-page.ts";
import { ENGINE_MESSAGES as MSG } from "./messages.ts";

let page: Page;
beforeAll(async () => {
  page = await openEnginePage();
});

type Expect = {
  inputFormat: string;
  duration: [number, number];
  tracks: Array<Record<string, unknown>>;
};
const avc160 = { type: "video", codec: "avc", decodable: true, width: 160, height: 90, frameRate: 25 };
const aac48 = { type: "audio", codec: "aac", decodable: true, sampleRate: 48000, channels: 2 };

// The fixtures come from tools/make-fixtures.sh.
const fixtures: Array<[string, Expect]> = [
  ["h264-aac.mp4", { inputFormat: "MP4", duration: [2, 2], tracks: [{ ...avc160, width: 320, height: 180 }, aac48] }],
  [
    "vp9-opus.webm",
    {
      inputFormat: "WebM",
      duration: [1, 1.02],
      tracks: [
        { ...avc160, codec: "vp9" },
        { ...aac48, codec: "opus" },
      ],
    },
  ],
  [
    "h264-aac.mov",
    {
      inputFormat: "QuickTime File Format",
      duration: [1, 1],
      tracks: [
        { ...avc160, frameRate: 24 },
        { ...aac48, sampleRate: 44100 },
      ],
    },
  ],
  ["h264-opus.mkv", { inputFormat: "Matroska", duration: [1, 1.02], tracks: [avc160, { ...aac48, codec: "opus" }] }],
  // ffmpeg's transport streams start at 1.4 s: the duration counts from time 0
  ["h264-aac.m2t", { inputFormat: "MPEG Transport Stream", duration: [2.4, 2.5], tracks: [avc160, aac48] }],
  ["video-only.mp4", { inputFormat: "MP4", duration: [1, 1], tracks: [avc160] }],
  ["rotated-90.mp4", { inputFormat: "MP4", duration: [1, 1], tracks: [{ ...avc160, width: 90, height: 160 }] }],
  [
    "two-audio.mp4",
    { inputFormat: "MP4", duration: [1, 1], tracks: [avc160, { ...aac48, channels: 1 }, { ...aac48, channels: 1 }] },
  ],
  [
    "h264-ac3.mp4",
    { inputFormat: "MP4", duration: [1, 1.03], tracks: [avc160, { ...aac48, codec: "ac3", decodable: false }] },
  ],
  [
    "mono-44100.wav",
    {
      inputFormat: "WAVE",
      duration: [1, 1],
      tracks: [{ type: "audio", codec: "pcm-s16", decodable: true, sampleRate: 44100, channels: 1, bitrate: 705600 }],
    },
  ],
  [
    "stereo-48000.wav",
    {
      inputFormat: "WAVE",
      duration: [1, 1],
      tracks: [{ type: "audio", codec: "pcm-s16", sampleRate: 48000, channels: 2, bitrate: 1536000 }],
    },
  ],
  [
    "opus.ogg",
    {
      inputFormat: "Ogg",
      duration: [1, 1.02],
      tracks: [{ type: "audio", codec: "opus", sampleRate: 48000, channels: 2 }],
    },
  ],
  [
    "audio.flac",
    {
      inputFormat: "FLAC",
      duration: [1, 1],
      tracks: [{ type: "audio", codec: "flac", sampleRate: 44100, channels: 2 }],
    },
  ],
  [
    "audio.mp3",
    {
      inputFormat: "MP3",
      // ffmpeg's LAME tag states the encoder's delay and end padding: neither counts.
      duration: [1, 1],
      tracks: [{ type: "audio", codec: "mp3", sampleRate: 44100, channels: 2 }],
    },
  ],
  [
    "audio.aac",
    {
      inputFormat: "ADTS",
      duration: [1, 1.05],
      tracks: [{ type: "audio", codec: "aac", sampleRate: 44100, channels: 2 }],
    },
  ],
];

describe("probeMedia", () => {
  it("reads every fixture's container, duration and tracks", async () => {
    const names = fixtures.map(([name]) => name);
    const probed = await page.evaluate(async (names) => {
      const w = window as unknown as EngineWindow;
      const { probeMedia } = await w.load("/src/engine/probe.ts");
      const out: Record<string, unknown> = {};
      for (const name of names) out[name] = await probeMedia(await w.fixture(name));
      return out;
    }, names);
    for (const [name, expected] of fixtures) {
      const result = probed[name] as { inputFormat: string; duration: number; tracks: Array<Record<string, unknown>> };
      expect(result.inputFormat, name).toBe(expected.inputFormat);
      expect(result.duration, name).toBeGreaterThanOrEqual(expected.duration[0]);
      expect(result.duration, name).toBeLessThanOrEqual(expected.duration[1]);
      expect(result.tracks, name).toHaveLength(expected.tracks.length);
      expected.tracks.forEach((track, i) => expect(result.tracks[i], `${name} track ${i}`).toMatchObject(track));
      for (const track of result.tracks) {
        expect(Number.isInteger(track.bitrate), name).toBe(true);
        if (track.type === "audio") expect(track).not.toHaveProperty("frameRate");
      }
    }
  });

  it("refuses what is not media in plain sentences, and checks the first samples decode", async () => {
    const outcome = await page.evaluate(async () => {
      const w = window as unknown as EngineWindow;
      const { probeMedia, verifyDecodes } = await w.load("/src/engine/probe.ts");
      const failure = async (run: () => Promise<unknown>) =>
        run().then(
          () => "passed",
          (e: Error) => `${e.name}: ${e.message}`,
        );
      const mp4 = await w.fixture("h264-aac.mp4");
      const unreadable = {
        empty: new Blob([]),
        text: new Blob(["hello, not media"]),
        svg: new Blob(['<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"/>']),
        program: new Blob([Uint8Array.of(0x7f, 0x45, 0x4c, 0x46, 2, 1, 1, 0), new Uint8Array(4_096)]),
        // Its "moov" box stands after the media data: the first half has none.
        truncated: mp4.slice(0, mp4.size / 2),
      };
      const refused: Record<string, string> = {};
      for (const [name, blob] of Object.entries(unreadable)) refused[name] = await failure(() => probeMedia(blob));
      // The first video frame is handed over open: it can still be drawn.
      const handed: Record<string, Array<{ timestamp: number; width: number; red: number }>> = {};
      const receive = (name: string) => (frame: VideoSample) => {
        const canvas = new OffscreenCanvas(8, 8);
        const context = canvas.getContext("2d")!;
        frame.draw(context, 0, 0, 8, 8);
        (handed[name] ??= []).push({
          timestamp: frame.timestamp,
          width: frame.displayWidth,
          red: context.getImageData(0, 0, 8, 8).data[0]!,
        });
      };
      return {
        refused,
        mp4: await verifyDecodes(mp4, receive("mp4")),
        silentVideo: await verifyDecodes(await w.fixture("video-only.mp4")),
        wav: await verifyDecodes(await w.fixture("mono-44100.wav"), receive("wav")),
        ac3: await failure(async () => verifyDecodes(await w.fixture("h264-ac3.mp4"))),
        handed,
      };
    });
    const unknown = `Error: ${MSG.unsupportedInput}`;
    expect(outcome.refused).toEqual({
      empty: unknown,
      text: unknown,
      svg: unknown,
      program: unknown,
      truncated: `Error: ${MSG.damagedInput}`,
    });
    expect(outcome.mp4).toEqual({ videoDecoded: true, audioDecoded: true });
    expect(outcome.silentVideo).toEqual({ videoDecoded: true, audioDecoded: false });
    expect(outcome.wav).toEqual({ videoDecoded: false, audioDecoded: true });
    expect(outcome.ac3).toBe(`Error: ${MSG.audioNotDecoded}`);
    expect(Object.keys(outcome.handed)).toEqual(["mp4"]);
    expect(outcome.handed.mp4).toHaveLength(1);
    expect(outcome.handed.mp4![0]).toMatchObject({ timestamp: 0, width: 320 });
    // testsrc2 begins with a coloured picture, not an empty canvas.
    expect(outcome.handed.mp4![0]!.red).toBeGreaterThan(0);
  });
});

describe("makeSyntheticClip", () => {
  it("makes a 3 s WebM with one video and one audio track", async () => {
    const result = await page.evaluate(async () => {
      const w = window as unknown as EngineWindow;
      const { makeSyntheticClip } = await w.load("/src/engine/synthetic-clip.ts");
      const { probeMedia, verifyDecodes } = await w.load("/src/engine/probe.ts");
      const clip: File = await makeSyntheticClip();
      return { name: clip.name, type: clip.type, probe: await probeMedia(clip), decoded: await verifyDecodes(clip) };
    });
    expect(result.name).toBe("synthetic-av.webm");
    expect(result.type).toBe("video/webm");
    expect(result.probe.inputFormat).toBe("WebM");
    // video ends at 3 s; the Opus track's last packet carries the encoder's padding (≈ 13 ms)
    expect(result.probe.duration).toBeGreaterThanOrEqual(3);
    expect(result.probe.duration).toBeLessThan(3.02);
    expect(result.probe.tracks).toMatchObject([
      { type: "video", codec: "vp8", width: 640, height: 360 },
      { type: "audio", codec: "opus", channels: 1, sampleRate: 48000 },
    ]);
    expect(result.decoded).toEqual({ videoDecoded: true, audioDecoded: true });
  });
});
