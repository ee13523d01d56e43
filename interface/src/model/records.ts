// The records the media engine hands to the workspace, the panels and the assistant.

import type { ConversionFormat, Fit } from "./formats";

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
