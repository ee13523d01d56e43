// The output formats, what each is made of, and the format groups every part of the interface
// tests against.

export const OUTPUT_FORMATS = [
  "mp4",
  "webm",
  "gif",
  "png",
  "jpg",
  "webp",
  "avif",
  "ico",
  "wav",
  "mp3",
  "m4a",
  "ogg",
] as const;
export type OutputFormat = (typeof OUTPUT_FORMATS)[number];

/** How a picture fills an output frame of another shape. */
export const FITS = ["contain", "cover", "fill"] as const;
export type Fit = (typeof FITS)[number];
/** Icons are never stretched. */
export type IconFit = Exclude<Fit, "fill">;

export function isFit(value: unknown): value is Fit {
  return typeof value === "string" && (FITS as readonly string[]).includes(value);
}

/** Formats of audio alone. */
export const AUDIO_FORMATS = ["wav", "m4a", "ogg", "mp3"] as const;

export function isAudioFormat(format: string): boolean {
  return (AUDIO_FORMATS as readonly string[]).includes(format);
}

/** Image outputs: one still, a sequence of stills, or an icon file. */
export const IMAGE_FORMATS = ["png", "jpg", "webp", "avif", "ico"] as const;
export type ImageFormat = (typeof IMAGE_FORMATS)[number];

export function isImageFormat(format: unknown): format is ImageFormat {
  return typeof format === "string" && (IMAGE_FORMATS as readonly string[]).includes(format);
}

/** Formats a canvas is encoded to, each still of an image sequence among them ("ico" is built from PNGs). */
export const CANVAS_FORMATS = ["png", "jpg", "webp", "avif"] as const;
export type CanvasFormat = (typeof CANVAS_FORMATS)[number];

export function isCanvasFormat(format: unknown): format is CanvasFormat {
  return typeof format === "string" && (CANVAS_FORMATS as readonly string[]).includes(format);
}

/** Formats a still image can be sniffed as. */
export type StillFormat = "jpg" | "png" | "webp" | "avif" | "heic";

/** The MIME type of a still format ("jpg" is "image/jpeg"). */
export function stillMimeType(format: StillFormat): string {
  return format === "jpg" ? "image/jpeg" : `image/${format}`;
}

export const PNG_MIME = "image/png";
export const ICO_MIME = "image/vnd.microsoft.icon";
export const ZIP_MIME = "application/zip";

/** Formats that the toolkit conversion produces. */
export type ConversionFormat = "mp4" | "webm" | "m4a" | "ogg" | "wav";

export function isConversionFormat(format: unknown): format is ConversionFormat {
  return typeof format === "string" && Object.hasOwn(CONVERSION_FORMATS, format);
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
