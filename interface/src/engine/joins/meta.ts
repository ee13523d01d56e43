// Limits, codecs and containers of joins.
import { gifLimits } from "../gif";

/** Items per join and seconds of joined output; GIF joins use the GIF limits. */
export const joinLimits = { files: 30, video: 60, audio: 120 } as const;

export const JOIN_DEFAULTS = {
  /** 100 MiB. */
  maxBytes: 104_857_600,
  maxSide: 1_920,
  imageSeconds: 1,
  fps: 30,
  background: "#000",
  /** Sound of every join. */
  sampleRate: 48_000,
  channels: 2,
  audioBitrate: 128_000,
  /** Pixels of a video canvas. */
  maxPixels: 2_097_152,
} as const;

/** Slack of the checks. */
export const JOIN_TOLERANCE = {
  /** A trim may end this far past the item's duration. */
  trimEnd: 0.02,
  /** The window may end this far past the total. */
  windowEnd: 1e-8,
  /** A part of a segment this short is skipped; frame counts are rounded with this slack. */
  part: 1e-8,
  /** Joined video and sound outputs must last the window within this. */
  duration: 0.15,
  /** A joined GIF within this. */
  gifDuration: 0.02,
} as const;

/** Seconds of a join's output for its format. */
export function joinLengthLimit(format: string): number {
  if (format === "gif") return gifLimits.seconds;
  if (format === "mp4" || format === "webm") return joinLimits.video;
  return joinLimits.audio;
}

export interface JoinContainer {
  mime: string;
  video?: "avc" | "vp9";
  audio: "aac" | "opus" | "pcm-s16";
}

export const JOIN_CONTAINERS: Record<string, JoinContainer> = {
  mp4: { mime: "video/mp4", video: "avc", audio: "aac" },
  webm: { mime: "video/webm", video: "vp9", audio: "opus" },
  m4a: { mime: "audio/mp4", audio: "aac" },
  ogg: { mime: "audio/ogg", audio: "opus" },
  wav: { mime: "audio/wav", audio: "pcm-s16" },
};

/** An MP4 whose default codec string is refused retries with this one. */
export const AVC_FALLBACK_CODEC = "avc1.420028";

/** Bytes per second of GIF output per pixel per frame, for estimates. */
export const GIF_BYTES_PER_PIXEL_FRAME = 0.32;
