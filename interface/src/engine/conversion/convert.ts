// One trim-resize-transcode conversion through the toolkit, then the output is opened again and
// verified before it counts as done.
import {
  BufferTarget,
  Conversion,
  Mp4OutputFormat,
  OggOutputFormat,
  Output,
  Quality,
  WavOutputFormat,
  WebMOutputFormat,
  type ConversionAudioOptions,
  type ConversionVideoOptions,
  type InputVideoTrack,
  type OutputFormat,
} from "../media-toolkit.ts";
import { SETTING_LIMITS } from "../../model/defaults.ts";
import { CONVERSION_FORMATS } from "../../model/formats.ts";
import type { ConversionJob, ConversionReport, ProbeResult } from "../../model/records.ts";
import { CONVERSION_MESSAGES as MSG, cannotExportTracks, durationMismatch } from "./messages.ts";
import { validateConversionJob } from "./job.ts";
import { infoList, withInfoList } from "./wav-info.ts";
import { openInput, probeMedia, verifyDecodes } from "../probe.ts";
import { mediaDuration } from "../media-duration.ts";
import { SCALED_ENCODER_MARK, encodersScaleFrames, isPureScale, scaleNextEncoder } from "../webkit-fixes/index.ts";
import { bitrateIn, checkPicture, pictureDifference, thumbnailOf, type Thumbnail } from "./picture-check.ts";
import { alignedTrimStart } from "./trim-start.ts";
import { together } from "../together.ts";

export type Progress = (fraction: number) => void;
/** Called once with the running conversion; the caller may cancel it through it. */
export type ConversionHook = (conversion: Conversion) => void;

export interface ConversionOutcome {
  blob: Blob;
  report: ConversionReport;
}

/** Extra length that `end` may reach past the source before the trim counts as beyond it. */
export const END_SLACK_SECONDS = SETTING_LIMITS.endTolerance;
/** How far an output's duration may stray from the kept range. */
export const DURATION_TOLERANCE_SECONDS = 0.15;

function outputFormatFor(format: ConversionJob["format"]): OutputFormat {
  switch (CONVERSION_FORMATS[format].container) {
    case "MP4":
      return new Mp4OutputFormat();
    case "WebM":
      return new WebMOutputFormat();
    case "Ogg":
      return new OggOutputFormat();
    default:
      return new WavOutputFormat();
  }
}

function videoOptions(job: ConversionJob, audioOnly: boolean): ConversionVideoOptions {
  if (audioOnly) return { discard: true };
  const codec = CONVERSION_FORMATS[job.format].videoCodec!;
  const options: ConversionVideoOptions = { codec, forceTranscode: true };
  if (job.width !== undefined) options.width = job.width;
  if (job.height !== undefined) options.height = job.height;
  if (job.width !== undefined && job.height !== undefined) options.fit = job.fit ?? "contain";
  else if (job.fit !== undefined) options.fit = job.fit;
  if (job.videoBitrate !== undefined) options.quality = new Quality({ bitrate: job.videoBitrate });
  if (job.rotate) options.rotate = job.rotate as 0 | 90 | 180 | 270;
  return options;
}

function audioOptions(job: ConversionJob, audioOnly: boolean): ConversionAudioOptions {
  if (job.mute && !audioOnly) return { discard: true };
  const codec = CONVERSION_FORMATS[job.format].audioCodec;
  const options: ConversionAudioOptions = { codec, forceTranscode: true };
  if (codec !== "pcm-s16" && job.audioBitrate !== undefined)
    options.quality = new Quality({ bitrate: job.audioBitrate });
  if (job.audioSampleRate !== undefined) options.sampleRate = job.audioSampleRate;
  if (job.audioChannels !== undefined) options.numberOfChannels = job.audioChannels;
  return options;
}

/** Whether the encoder can do the job's resizing itself: a plain scale of an unrotated source. */
async function scalesInEncoder(track: InputVideoTrack, job: ConversionJob): Promise<boolean> {
  if (!encodersScaleFrames() || job.width === undefined || job.height === undefined || job.rotate) return false;
  const [codedWidth, codedHeight, displayWidth, displayHeight, rotation] = await Promise.all([
    track.getCodedWidth(),
    track.getCodedHeight(),
    track.getDisplayWidth(),
    track.getDisplayHeight(),
    track.getRotation(),
  ]);
  if (rotation !== 0 || displayWidth !== codedWidth || displayHeight !== codedHeight) return false;
  if (codedWidth === job.width && codedHeight === job.height) return false;
  return isPureScale({ width: codedWidth, height: codedHeight }, { width: job.width, height: job.height });
}

/** The length an output must have: the kept range, cut at the source's end. */
export function expectedDuration(job: Pick<ConversionJob, "start" | "end">, sourceDuration: number): number {
  return (job.end === undefined ? sourceDuration : Math.min(job.end, sourceDuration)) - job.start;
}

/** Checks an output's probe against the job, in a fixed order; fails with the first mismatch. */
export function checkOutput(job: ConversionJob, output: ProbeResult, expected: number): void {
  const audioOnly = CONVERSION_FORMATS[job.format].audioOnly;
  const audio = output.tracks.find((t) => t.type === "audio");
  const video = output.tracks.find((t) => t.type === "video");
  if (audio && job.audioChannels !== undefined && audio.channels !== job.audioChannels) {
    throw new Error(MSG.channelMismatch);
  }
  if (audio && job.audioSampleRate !== undefined && audio.sampleRate !== job.audioSampleRate) {
    throw new Error(MSG.sampleRateMismatch);
  }
  if (!audioOnly && video && job.width !== undefined && video.width !== job.width) {
    throw new Error(MSG.widthMismatch);
  }
  if (!audioOnly && video && job.height !== undefined && video.height !== job.height) {
    throw new Error(MSG.heightMismatch);
  }
  // A small epsilon keeps 0.15 s itself inside the tolerance despite binary rounding.
  if (Math.abs(output.duration - expected) > DURATION_TOLERANCE_SECONDS + 1e-9) {
    throw new Error(durationMismatch(expected, output.duration));
  }
}

export async function convertWithToolkit(
  file: Blob,
  job: ConversionJob,
  progress: Progress = () => {},
  hook?: ConversionHook,
): Promise<ConversionOutcome> {
  validateConversionJob(job);
  const info = CONVERSION_FORMATS[job.format];
  const audioOnly = info.audioOnly;
  const startedAt = performance.now();

  const input = openInput(file);
  let withdrawScale = () => {};
  let bytes: ArrayBuffer | null;
  let sourceDuration: number;
  let sourceVideo: { bitrate?: number; width: number; height: number } | undefined;
  let firstFrame: Thumbnail | undefined;
  try {
    const videoTracks = await input.getVideoTracks();
    const audioTracks = await input.getAudioTracks();
    if (videoTracks.length > 1 || audioTracks.length > 1) throw new Error(MSG.multipleTracks);
    if (!audioOnly && videoTracks.length === 0) throw new Error(MSG.needsVideoTrack);
    if (audioOnly && audioTracks.length === 0) throw new Error(MSG.needsAudioTrack);

    sourceDuration = await mediaDuration(input, file);
    if (job.start >= sourceDuration || (job.end !== undefined && job.end > sourceDuration + END_SLACK_SECONDS)) {
      throw new Error(MSG.trimBeyondSource);
    }

    const target = new BufferTarget();
    const output = new Output({ format: outputFormatFor(job.format), target });
    // Always cut at the source's end: an encoder's end padding lies beyond it (see mediaDuration).
    const trim = { start: job.start, end: Math.min(job.end ?? sourceDuration, sourceDuration) };
    const video = videoOptions(job, audioOnly);
    const sourceTrack = audioOnly ? undefined : videoTracks[0];
    if (sourceTrack) {
      const aligned = await alignedTrimStart(sourceTrack, job.start);
      if (aligned < (trim.end ?? sourceDuration)) trim.start = aligned;
      if (job.videoBitrate !== undefined) {
        const [bitrate, width, height] = await Promise.all([
          bitrateIn(sourceTrack, trim.start, trim.end ?? sourceDuration).catch(() => undefined),
          sourceTrack.getDisplayWidth(),
          sourceTrack.getDisplayHeight(),
        ]);
        sourceVideo = { width, height };
        if (bitrate !== undefined && Number.isFinite(bitrate)) sourceVideo.bitrate = bitrate;
      }
      // The first frame the encoder is given, to compare the output's first frame with.
      video.process = (sample) => {
        if (!firstFrame) {
          try {
            firstFrame = thumbnailOf(sample);
          } catch {
            // Not drawable here: the picture is then not compared.
          }
        }
        return sample;
      };
    }
    if (!audioOnly && videoTracks[0] && (await scalesInEncoder(videoTracks[0], job))) {
      // The encoder scales the decoded frames itself (see encoder-scaling.ts).
      const source = { width: await videoTracks[0].getCodedWidth(), height: await videoTracks[0].getCodedHeight() };
      const withdraw = scaleNextEncoder({
        fromWidth: source.width,
        fromHeight: source.height,
        width: job.width!,
        height: job.height!,
      });
      if (withdraw) {
        withdrawScale = withdraw;
        delete video.width;
        delete video.height;
        delete video.fit;
        video.hardwareAcceleration = SCALED_ENCODER_MARK;
      }
    }
    // A WAVE output's tags are written after the conversion, in UTF-8 (see wav-info.ts).
    const wave = info.container === "WAVE";
    const waveTags = wave ? infoList(await input.getMetadataTags()) : null;
    const conversion = await Conversion.init({
      input,
      output,
      tracks: "primary",
      trim,
      copy: false,
      video,
      audio: audioOptions(job, audioOnly),
      showWarnings: false,
      ...(wave ? { tags: {} } : {}),
    });

    hook?.(conversion);

    const jobDiscards = (track: { type: string }) =>
      (audioOnly && track.type === "video") || (job.mute && !audioOnly && track.type === "audio");
    const unexpected = conversion.discardedTracks.filter((d) => !jobDiscards(d.track));
    if (!conversion.isValid || unexpected.length > 0) {
      if (conversion.state !== "canceled") await conversion.cancel();
      throw new Error(cannotExportTracks(conversion.discardedTracks.map((d) => d.reason)));
    }

    conversion.onProgress = (fraction) => progress(fraction);
    await conversion.execute();
    bytes = target.buffer;
    if (bytes && waveTags) bytes = withInfoList(new Uint8Array(bytes), waveTags).buffer as ArrayBuffer;
  } finally {
    withdrawScale();
    input.dispose();
  }
  if (!bytes || bytes.byteLength === 0) throw new Error(MSG.noOutput);

  const blob = new Blob([bytes], { type: info.mime });
  // The probe and the decode check each open the output on their own and run at once (a 10 s
  // 720p WebM: 40 ms against 50 ms one after another); their answers are still taken, and their
  // failures reported, in order. The output's first frame for the picture check comes from the
  // decode check's own decoder.
  let outputFirst: Thumbnail | undefined;
  let unreadFirst: { error: unknown } | undefined;
  const [probed, decodes] = together([
    probeMedia(blob),
    verifyDecodes(
      blob,
      firstFrame
        ? (frame) => {
            try {
              outputFirst = thumbnailOf(frame);
            } catch (error) {
              unreadFirst = { error };
            }
          }
        : undefined,
    ),
  ]);
  const output = await probed;
  const decoded = await decodes;
  const expected = expectedDuration(job, sourceDuration);
  checkOutput(job, output, expected);
  const outputVideo = output.tracks.find((t) => t.type === "video");
  if (outputVideo?.width && outputVideo.height) {
    if (unreadFirst) throw unreadFirst.error;
    checkPicture({
      requested: job.videoBitrate ?? Infinity,
      source: sourceVideo,
      output: { width: outputVideo.width, height: outputVideo.height },
      measured: job.videoBitrate !== undefined ? outputVideo.bitrate : undefined,
      difference: firstFrame && outputFirst ? pictureDifference(firstFrame, outputFirst) : undefined,
    });
  }

  return {
    blob,
    report: {
      job,
      sourceDuration,
      expectedDuration: expected,
      output,
      decoded,
      bytes: blob.size,
      elapsedMs: Math.round(performance.now() - startedAt),
    },
  };
}
