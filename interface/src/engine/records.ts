// Plain records that the media engine hands to the workspace, the panels and the assistant,
// the conversion job with its validation, and the identifier used across the interface.
import { MSG } from "./messages.ts";

/** Formats that the toolkit conversion produces. */
export type ConversionFormat = "mp4" | "webm" | "m4a" | "ogg" | "wav";

export type Fit = "contain" | "cover" | "fill";

/** One request to the toolkit conversion. Fields a case does not fill are absent. */
export interface ConversionJob {
  format: ConversionFormat;
  /** Start of the kept range in the source, seconds, at least 0. */
  start: number;
  /** End of the kept range; absent means the end of the source. */
  end?: number;
  width?: number;
  height?: number;
  fit?: Fit;
  /** Clockwise rotation of the video: 0, 90, 180 or 270. The dispatcher always sends 0. */
  rotate: number;
  /** Drop the audio track of a video output. */
  mute: boolean;
  videoBitrate?: number;
  audioBitrate?: number;
  audioSampleRate?: number;
  audioChannels?: number;
}

export interface FormatInfo {
  container: "MP4" | "WebM" | "Ogg" | "WAVE";
  videoCodec: "avc" | "vp9" | null;
  audioCodec: "aac" | "opus" | "pcm-s16";
  mime: string;
  audioOnly: boolean;
}

/** What each conversion format is made of. */
export const CONVERSION_FORMATS: Record<ConversionFormat, FormatInfo> = {
  mp4: { container: "MP4", videoCodec: "avc", audioCodec: "aac", mime: "video/mp4", audioOnly: false },
  webm: { container: "WebM", videoCodec: "vp9", audioCodec: "opus", mime: "video/webm", audioOnly: false },
  m4a: { container: "MP4", videoCodec: null, audioCodec: "aac", mime: "audio/mp4", audioOnly: true },
  ogg: { container: "Ogg", videoCodec: null, audioCodec: "opus", mime: "audio/ogg", audioOnly: true },
  wav: { container: "WAVE", videoCodec: null, audioCodec: "pcm-s16", mime: "audio/wav", audioOnly: true },
};

export function isAudioOnlyFormat(format: string): boolean {
  return format === "wav" || format === "m4a" || format === "ogg";
}

/** Container display names that probing reports. */
export type ContainerName =
  | "MP4"
  | "QuickTime File Format"
  | "Matroska"
  | "WebM"
  | "MP3"
  | "WAVE"
  | "Ogg"
  | "FLAC"
  | "ADTS"
  | "MPEG Transport Stream";

/** One track of a probed file. */
export interface ProbeTrack {
  type: "video" | "audio";
  /** Codec identifier ("avc", "vp9", "aac", "opus", "pcm-s16", …); null when unknown. */
  codec: string | null;
  decodable: boolean;
  /** Average bitrate over all packets; absent when the packet statistics failed. */
  bitrate?: number;
  /** Video only: average packets per second. */
  frameRate?: number;
  /** Video only: display size after rotation and pixel aspect ratio. */
  width?: number;
  height?: number;
  /** Audio only. */
  sampleRate?: number;
  channels?: number;
}

/** What probing a file finds. */
export interface ProbeResult {
  inputFormat: string;
  /** Seconds from 0 to the latest end of the last packet of any track. */
  duration: number;
  tracks: ProbeTrack[];
}

/** Whether the first sample of the primary video and audio track decoded (absent track: false). */
export interface DecodeCheck {
  videoDecoded: boolean;
  audioDecoded: boolean;
}

/** What a conversion returns beside its file. */
export interface ConversionReport {
  job: ConversionJob;
  sourceDuration: number;
  expectedDuration: number;
  output: ProbeResult;
  decoded: DecodeCheck;
  bytes: number;
  elapsedMs: number;
}

/** One finished output. */
export interface ExportResult {
  blob?: Blob;
  bytes: number;
  /** Only for an output held by the native media engine, in place of `blob`. */
  exportId?: string;
  /** Added by the workspace when it keeps a result. */
  url?: string;
  /** Added by a slideshow. */
  duration?: number;
}

/** The `method` lines of the engine's estimates; consumers test their first words. */
export const ESTIMATE_METHOD = {
  pcm: "PCM 16-bit audio · calculated samples plus WAV header overhead",
  audioBitrate: "Target audio bitrate · approximate; encoder and container affect size",
  videoBitrate: "Target bitrate · approximate; content and encoder affect size",
  shortClip: "Measured full short-clip preview · approximate until exported",
  stillVideo: "Encoded still-image video · exact",
  icon: "Encoded icon bundle · exact",
  nativePhoto: "Native full-resolution encode · exact",
  image: "Encoded image · exact",
  frame: "Encoded selected frame · exact for this frame",
  sequence: "Sampled frame × frame count · estimated image sequence, excluding ZIP overhead",
} as const;

/** "Measured N encoded sections · …" for 1 to 3 sections. */
export function measuredSectionsMethod(count: number): string {
  return `Measured ${count} encoded sections · approximate; scene complexity varies`;
}

/** The expected size of an output. */
export interface SizeEstimate {
  low: number;
  high: number;
  method: string;
}

/** What a preview returns. */
export interface PreviewResult {
  original: string;
  output?: string;
  clip?: Blob;
  start?: number;
  end?: number;
  note?: string;
  estimate?: SizeEstimate;
  error?: string;
}

/** What loading a still image yields. */
export interface ImageInfo {
  width: number;
  height: number;
  thumbnail: string;
  preview: string;
}

const SAMPLE_RATES = new Set([8000, 16000, 22050, 24000, 32000, 44100, 48000]);

function isEvenDimension(value: number): boolean {
  return Number.isInteger(value) && value >= 2 && value <= 7680 && value % 2 === 0;
}

/** Fails with the first rule the job breaks, in the fixed order below. */
export function validateConversionJob(job: ConversionJob): void {
  const { audioBitrate, audioSampleRate, audioChannels, start, end, height, fit, width } = job;
  if (audioBitrate !== undefined && !(Number.isInteger(audioBitrate) && audioBitrate >= 16000 && audioBitrate <= 320000)) {
    throw new Error(MSG.audioBitrateRange);
  }
  if (audioSampleRate !== undefined && !SAMPLE_RATES.has(audioSampleRate)) {
    throw new Error(MSG.unsupportedSampleRate);
  }
  if (audioChannels !== undefined && audioChannels !== 1 && audioChannels !== 2) {
    throw new Error(MSG.monoOrStereo);
  }
  if (typeof start !== "number" || !Number.isFinite(start) || start < 0) {
    throw new Error(MSG.startNonNegative);
  }
  if (end !== undefined && !(typeof end === "number" && Number.isFinite(end) && end > start)) {
    throw new Error(MSG.endAfterStart);
  }
  if (height !== undefined && !isEvenDimension(height)) throw new Error(MSG.heightRange);
  if (fit !== undefined && fit !== "contain" && fit !== "cover" && fit !== "fill") {
    throw new Error(MSG.invalidFit);
  }
  if (width !== undefined && !isEvenDimension(width)) throw new Error(MSG.widthRange);
}

type RandomSource = {
  randomUUID?: () => string;
  getRandomValues: <T extends ArrayBufferView>(array: T) => T;
};

/** UUID v4 from 16 random bytes, without the engine's own generator. */
export function uuidFromRandomBytes(source: Pick<RandomSource, "getRandomValues">): string {
  const bytes = source.getRandomValues(new Uint8Array(16));
  bytes[6] = (bytes[6]! & 0x0f) | 0x40;
  bytes[8] = (bytes[8]! & 0x3f) | 0x80;
  const hex = Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

/** A new random identifier: a version 4 UUID in its 36-character lower-case form. */
export function newId(source: RandomSource = globalThis.crypto): string {
  if (typeof source.randomUUID === "function") return source.randomUUID().toLowerCase();
  return uuidFromRandomBytes(source);
}
