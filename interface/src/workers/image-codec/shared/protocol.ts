// Messages between the page and the image-codec worker. Binary buffers are transferred, not copied.

export type CodecFormat = "webp" | "avif";

export interface EncodeRequest {
  op: "encode";
  /** Anything other than "webp" is handled as AVIF. */
  format: CodecFormat;
  width: number;
  height: number;
  /** RGBA, 4 bytes per pixel, rows top to bottom, no padding. */
  pixels: ArrayBuffer;
  /** Integer 1 to 100. */
  quality: number;
  /** WebP only. */
  lossless: boolean;
}

export interface DecodeRequest {
  op: "decode";
  format: CodecFormat;
  bytes: ArrayBuffer;
}

/**
 * The byte count of the engine's own JPEG encode of a picture, made on an OffscreenCanvas so
 * that several qualities of one picture can be measured at once in separate workers.
 */
export interface JpegSizeRequest {
  op: "jpeg-size";
  /** Opaque (laid on its background); transferred, and closed by the worker. */
  picture: ImageBitmap;
  /** The engine's JPEG quality, 0 to 1. */
  quality: number;
}

export type ImageCodecRequest = EncodeRequest | DecodeRequest | JpegSizeRequest;

export type ImageCodecReply =
  | { bytes: ArrayBuffer }
  | { width: number; height: number; pixels: ArrayBuffer }
  | { size: number }
  | { error: string };

export const CODEC_LIMITS = {
  /** Pixels of an encode, checked before any codec module is fetched. */
  maxEncodePixels: 16_000_000,
  /** Pixels of a decoded image. */
  maxDecodePixels: 24_000_000,
  /** How long the page waits for a worker's answer. */
  timeoutMs: 90_000,
} as const;

export { codecFailureText } from "../../failure-text";
