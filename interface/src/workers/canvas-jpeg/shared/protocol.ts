// Messages between the page and the canvas JPEG worker. Binary buffers are transferred, not copied.

export interface JpegEncodeRequest {
  width: number;
  height: number;
  /** RGBA, 4 bytes per pixel, rows top to bottom, no padding; opaque (a JPEG has no alpha). */
  pixels: ArrayBuffer;
  /** The engine's encoder quality, 0 to 1. */
  quality: number;
}

export type JpegEncodeReply = { bytes: ArrayBuffer } | { error: string };

export const JPEG_WORKER_LIMITS = {
  /** How long the page waits for a worker's answer. */
  timeoutMs: 90_000,
} as const;
