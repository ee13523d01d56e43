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

export type ImageCodecRequest = EncodeRequest | DecodeRequest;

/**
 * An encode the engine broke off with a memory trap: the request's pixels come back untouched, so
 * the page can run the encode once more in a new worker.
 */
export interface TrappedEncodeReply {
  error: string;
  pixels: ArrayBuffer;
}

export type ImageCodecReply =
  | { bytes: ArrayBuffer }
  | { width: number; height: number; pixels: ArrayBuffer }
  | TrappedEncodeReply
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
