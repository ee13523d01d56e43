import { describe, expect, it } from "vitest";
import { checkOutput, expectedDuration } from "./convert.ts";
import { CONVERSION_MESSAGES as MSG, durationMismatch } from "./messages.ts";
import type { ConversionJob, ProbeResult } from "../../model/records.ts";

const job: ConversionJob = {
  format: "webm",
  start: 1,
  end: 3,
  rotate: 0,
  mute: false,
  width: 640,
  height: 360,
  audioChannels: 1,
  audioSampleRate: 48000,
};
const probe = (
  duration: number,
  patch: { channels?: number; sampleRate?: number; width?: number; height?: number } = {},
): ProbeResult => ({
  inputFormat: "WebM",
  duration,
  tracks: [
    { type: "video", codec: "vp9", decodable: true, width: patch.width ?? 640, height: patch.height ?? 360 },
    {
      type: "audio",
      codec: "opus",
      decodable: true,
      sampleRate: patch.sampleRate ?? 48000,
      channels: patch.channels ?? 1,
    },
  ],
});

describe("output verification", () => {
  it("accepts 0.15 s off the kept range and refuses 0.16 s", () => {
    expect(() => checkOutput(job, probe(2.15), 2)).not.toThrow();
    expect(() => checkOutput(job, probe(1.85), 2)).not.toThrow();
    expect(() => checkOutput(job, probe(2.16), 2)).toThrow(new Error(durationMismatch(2, 2.16)));
    expect(durationMismatch(2, 2.16)).toBe("Duration mismatch: expected 2, received 2.16");
  });

  it("checks channels, rate, width and height before the duration, in that order", () => {
    const wrongEverything = probe(9, { channels: 2, sampleRate: 44100, width: 320, height: 180 });
    expect(() => checkOutput(job, wrongEverything, 2)).toThrow(MSG.channelMismatch);
    expect(() => checkOutput(job, probe(9, { sampleRate: 44100, width: 320, height: 180 }), 2)).toThrow(
      MSG.sampleRateMismatch,
    );
    expect(() => checkOutput(job, probe(9, { width: 320, height: 180 }), 2)).toThrow(MSG.widthMismatch);
    expect(() => checkOutput(job, probe(9, { height: 180 }), 2)).toThrow(MSG.heightMismatch);
    // a mono job whose encoder wrote stereo fails even with the right duration
    expect(() => checkOutput(job, probe(2, { channels: 2 }), 2)).toThrow(MSG.channelMismatch);
  });

  it("ignores sizes for audio-only outputs and what the job leaves open", () => {
    const wav: ConversionJob = { format: "wav", start: 0, rotate: 0, mute: false, width: 640, height: 360 };
    expect(() => checkOutput(wav, probe(2, { channels: 2, width: 2, height: 2 }), 2)).not.toThrow();
  });

  it("cuts the expected duration at the source's end", () => {
    expect(expectedDuration({ start: 0.5, end: 10.04 }, 10)).toBeCloseTo(9.5, 9);
    expect(expectedDuration({ start: 2 }, 10)).toBe(8);
    expect(expectedDuration({ start: 2, end: 4 }, 10)).toBe(2);
  });
});
