import { describe, expect, it } from "vitest";
import type { ConversionJob } from "../../model/records.ts";
import { validateConversionJob } from "./job.ts";
import { CONVERSION_MESSAGES as MSG, durationMismatch } from "./messages.ts";

const base: ConversionJob = { format: "mp4", start: 0, rotate: 0, mute: false };

describe("validateConversionJob", () => {
  const cases: Array<[string, Partial<ConversionJob>, string | null]> = [
    ["format and start only", {}, null],
    ["absent end", { start: 3 }, null],
    ["end equal to start", { start: 2, end: 2 }, MSG.endAfterStart],
    ["end before start", { start: 2, end: 1 }, MSG.endAfterStart],
    ["infinite end", { end: Infinity }, MSG.endAfterStart],
    ["negative start", { start: -0.1 }, MSG.startNonNegative],
    ["NaN start", { start: Number.NaN }, MSG.startNonNegative],
    ["bitrate 16,000.5", { audioBitrate: 16000.5 }, MSG.audioBitrateRange],
    ["bitrate 320,000", { audioBitrate: 320000 }, null],
    ["bitrate 320,001", { audioBitrate: 320001 }, MSG.audioBitrateRange],
    ["bitrate 15,999", { audioBitrate: 15999 }, MSG.audioBitrateRange],
    ["rate 11,025", { audioSampleRate: 11025 }, MSG.unsupportedSampleRate],
    ["rate 8,000", { audioSampleRate: 8000 }, null],
    ["three channels", { audioChannels: 3 }, MSG.monoOrStereo],
    ["mono", { audioChannels: 1 }, null],
    ["height 7,680", { height: 7680 }, null],
    ["height 7,682", { height: 7682 }, MSG.heightRange],
    ["height odd", { height: 361 }, MSG.heightRange],
    ["width 3", { width: 3 }, MSG.widthRange],
    ["width 0", { width: 0 }, MSG.widthRange],
    ["width 2", { width: 2 }, null],
    ["bad fit", { fit: "stretch" as never }, MSG.invalidFit],
    // a job breaking two rules reports the one checked first
    ["rate and width", { audioSampleRate: 44000, width: 3 }, MSG.unsupportedSampleRate],
    ["bitrate and rate", { audioBitrate: 1, audioSampleRate: 1 }, MSG.audioBitrateRange],
    ["channels and start", { audioChannels: 0, start: -1 }, MSG.monoOrStereo],
    ["start and end", { start: -1, end: -2 }, MSG.startNonNegative],
    ["end and height", { start: 1, end: 1, height: 1 }, MSG.endAfterStart],
    ["height and fit", { height: 1, fit: "x" as never }, MSG.heightRange],
    ["fit and width", { fit: "x" as never, width: 1 }, MSG.invalidFit],
  ];
  it.each(cases)("%s", (_name, patch, message) => {
    const run = () => validateConversionJob({ ...base, ...patch });
    if (message === null) expect(run).not.toThrow();
    else expect(run).toThrow(new Error(message));
  });
});

describe("durationMismatch", () => {
  it("writes both numbers in their shortest plain form", () => {
    expect(durationMismatch(2, 2.16)).toBe("Duration mismatch: expected 2, received 2.16");
    expect(durationMismatch(1e-7, 1.5)).toBe("Duration mismatch: expected 0.0000001, received 1.5");
  });
});
