import { AUDIO_SAMPLE_RATES } from "../model/defaults";
import { isFit } from "../model/formats";
import { NATIVE_MEDIA_MESSAGES as M } from "./messages";
import type { NativeExportJob } from "./plugin-records";

// A job as it may arrive: any field may hold any value.
export type NativeExportJobInput = { [K in keyof NativeExportJob]?: unknown };

const FORMATS = ["mp4", "m4a"];

const present = (v: unknown): boolean => v !== undefined && v !== null;
const integerIn = (v: unknown, min: number, max: number): boolean =>
  typeof v === "number" && Number.isInteger(v) && v >= min && v <= max;
const evenIn = (v: unknown, min: number, max: number): boolean => integerIn(v, min, max) && (v as number) % 2 === 0;
const finite = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);

// Fails with the first problem of a clip export job, in a fixed order; returns when it is sound.
export function validateNativeExportJob(job: NativeExportJobInput): void {
  const problem = firstProblem(job);
  if (problem) throw new Error(problem);
}

function firstProblem(job: NativeExportJobInput): string | undefined {
  if (present(job.format) && !FORMATS.includes(job.format as string)) return M.unsupportedFormat;
  if (present(job.audioBitrate) && !integerIn(job.audioBitrate, 16_000, 320_000)) return M.audioBitrate;
  if (present(job.audioChannels) && job.audioChannels !== 1 && job.audioChannels !== 2) return M.audioChannels;
  if (present(job.audioSampleRate) && !(AUDIO_SAMPLE_RATES as readonly unknown[]).includes(job.audioSampleRate))
    return M.audioSampleRate;
  if (present(job.height) && !evenIn(job.height, 2, 3_840)) return M.height;
  if (present(job.fit) && !isFit(job.fit)) return M.fit;
  if (present(job.videoBitrate) && !integerIn(job.videoBitrate, 40_000, 20_000_000)) return M.videoBitrate;
  if (typeof job.sourceId !== "string" || job.sourceId === "") return M.noSource;
  if (!finite(job.start) || job.start < 0) return M.start;
  if (present(job.end) && (!finite(job.end) || job.end <= job.start)) return M.end;
  if (job.format !== "m4a" && !evenIn(job.width, 16, 1_920)) return M.width;
  return undefined;
}
