// The checks every conversion job passes before the toolkit is called.
import { isFit } from "../../model/formats";
import type { ConversionJob } from "../../model/records";
import { CONVERSION_MESSAGES as M } from "./messages";
import { CONVERSION_LIMITS } from "./meta";

function isEvenDimension(value: number): boolean {
  const { min, max } = CONVERSION_LIMITS.side;
  return Number.isInteger(value) && value >= min && value <= max && value % 2 === 0;
}

/** Fails with the first rule the job breaks, in the fixed order below. */
export function validateConversionJob(job: ConversionJob): void {
  const { audioBitrate, audioSampleRate, audioChannels, start, end, height, fit, width } = job;
  const bitrate = CONVERSION_LIMITS.audioBitrate;
  if (
    audioBitrate !== undefined &&
    !(Number.isInteger(audioBitrate) && audioBitrate >= bitrate.min && audioBitrate <= bitrate.max)
  ) {
    throw new Error(M.audioBitrateRange);
  }
  if (audioSampleRate !== undefined && !CONVERSION_LIMITS.sampleRates.includes(audioSampleRate)) {
    throw new Error(M.unsupportedSampleRate);
  }
  if (audioChannels !== undefined && audioChannels !== 1 && audioChannels !== 2) {
    throw new Error(M.monoOrStereo);
  }
  if (typeof start !== "number" || !Number.isFinite(start) || start < 0) {
    throw new Error(M.startNonNegative);
  }
  if (end !== undefined && !(typeof end === "number" && Number.isFinite(end) && end > start)) {
    throw new Error(M.endAfterStart);
  }
  if (height !== undefined && !isEvenDimension(height)) throw new Error(M.heightRange);
  if (fit !== undefined && !isFit(fit)) throw new Error(M.invalidFit);
  if (width !== undefined && !isEvenDimension(width)) throw new Error(M.widthRange);
}
